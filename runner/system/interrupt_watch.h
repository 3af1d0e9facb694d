#pragma once

// The runner's one owner of the signals that tell a program to stop (Ctrl-C, SIGTERM, SIGHUP).
// Whatever the run is doing (opening a file, waiting on a pipe, decoding, encoding, writing), an
// interrupt removes the files the run would leave half made, says so in a line and ends the
// runner by the signal, as a program that does not catch it ends, so that whoever started it (a
// shell, a script) sees why it ended.

#include <string>

namespace tavrel {

// The watch over the whole run, made before any other thread: the signals are blocked in every
// thread and taken by one watching thread (on Windows, by the C runtime's handler), which ends
// with the watch, so that no thread outlives the run.
struct InterruptWatch {
    InterruptWatch();
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch &) = delete;
    InterruptWatch &operator=(const InterruptWatch &) = delete;
};

// A file, or a folder once its files are gone, that an interrupt removes, until forgotten. The
// last named is removed first.
void removeOnInterrupt(const std::string &path);
void forgetOnInterrupt(const std::string &path);

// What the interrupt's line says after "runner: interrupted", as "; out.mkv is left as it was";
// empty for nothing more.
void sayOnInterrupt(const std::string &text);

// While one lives, an interrupt waits: for a file made and named to the watch, or renamed and
// forgotten, in one step. Held for no longer than such a step.
struct InterruptsHeld {
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld &) = delete;
    InterruptsHeld &operator=(const InterruptsHeld &) = delete;
};

} // namespace tavrel
