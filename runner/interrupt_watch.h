#pragma once

// Ctrl-C, and the other signals that tell a program to stop, end a media job cleanly instead of
// killing it with a partial file: they are blocked in every thread (so the watch starts before
// any thread is made) and taken by one watching thread, which calls onSignal.

#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

struct InterruptWatch {
    sigset_t signals;
    sigset_t previousMask;
    std::thread watcher;
    std::atomic<bool> ending{false};
    std::atomic<int> caught{0}; // the signal taken, 0 none
};

void startInterruptWatch(InterruptWatch &watch, std::function<void(int signal)> onSignal);
// Ends the watch and unblocks the signals again.
void stopInterruptWatch(InterruptWatch &watch);

// Ends the program by the signal as if it had not been caught, so that whoever started it (a
// shell, a script) sees why it ended.
[[noreturn]] void endBySignal(int signal);
