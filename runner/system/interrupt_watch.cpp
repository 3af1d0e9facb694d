#include "runner/system/interrupt_watch.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#else
#include <pthread.h>
#include <unistd.h>

#include <thread>
#endif

namespace tavrel {

namespace {

struct Watch {
    std::recursive_mutex mutex; // held by InterruptsHeld, and by the end for good
    std::vector<std::string> removed;
    std::string said;
#ifndef _WIN32
    std::thread watcher;
    std::atomic<bool> ending{false};
#endif
};

// Never destroyed: an interrupt may come while the program's statics are being destroyed.
Watch &watch() {
    static Watch *const only = new Watch;
    return *only;
}

void removePath(const std::string &path) {
    if (std::remove(path.c_str()) == 0)
        return;
#ifdef _WIN32
    _rmdir(path.c_str()); // remove takes files only there
#endif
}

void say(const std::string &line) {
#ifdef _WIN32
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
#else
    // Past stdio's lock, which a thread writing to stderr may hold.
    for (std::size_t at = 0; at < line.size();) {
        const ssize_t written = write(2, line.data() + at, line.size() - at);
        if (written <= 0)
            break;
        at += static_cast<std::size_t>(written);
    }
#endif
}

[[noreturn]] void endByInterrupt(int signal) {
    Watch &w = watch();
    w.mutex.lock(); // for good: nothing is made or renamed from now on
    for (auto path = w.removed.rbegin(); path != w.removed.rend(); ++path)
        removePath(*path);
#ifdef _WIN32
    const bool terminal = _isatty(2) != 0;
#else
    const bool terminal = isatty(2) != 0;
#endif
    // On a terminal the cursor may stand on a progress bar.
    say(std::string(terminal ? "\n" : "") + "runner: interrupted" + w.said + "\n");
    std::signal(signal, SIG_DFL);
#ifndef _WIN32
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
#endif
    std::raise(signal);
    std::_Exit(128 + signal);
}

} // namespace

#ifdef _WIN32
InterruptWatch::InterruptWatch() {
    watch();
    for (const int signal : {SIGINT, SIGTERM})
        std::signal(signal, endByInterrupt); // Ctrl-C's handler runs on a thread of its own
}

InterruptWatch::~InterruptWatch() {
    for (const int signal : {SIGINT, SIGTERM})
        std::signal(signal, SIG_DFL);
}
#else
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

InterruptWatch::InterruptWatch() {
    Watch &w = watch();
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : kSignals)
        sigaddset(&signals, signal);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    w.watcher = std::thread([&w, signals] {
        int signal = 0;
        while (sigwait(&signals, &signal) != 0) {
        }
        if (!w.ending)
            endByInterrupt(signal);
    });
}

// An interrupt from now on finds the run at its end, and ends it as it is.
InterruptWatch::~InterruptWatch() {
    Watch &w = watch();
    w.ending = true;
    pthread_kill(w.watcher.native_handle(), SIGHUP); // which the watcher takes for the end
    w.watcher.join();
}
#endif

void removeOnInterrupt(const std::string &path) {
    Watch &w = watch();
    std::lock_guard<std::recursive_mutex> lock(w.mutex);
    w.removed.push_back(path);
}

void forgetOnInterrupt(const std::string &path) {
    Watch &w = watch();
    std::lock_guard<std::recursive_mutex> lock(w.mutex);
    const auto found = std::find(w.removed.rbegin(), w.removed.rend(), path);
    if (found != w.removed.rend())
        w.removed.erase(std::next(found).base());
}

void sayOnInterrupt(const std::string &text) {
    Watch &w = watch();
    std::lock_guard<std::recursive_mutex> lock(w.mutex);
    w.said = text;
}

InterruptsHeld::InterruptsHeld() {
    watch().mutex.lock();
}

InterruptsHeld::~InterruptsHeld() {
    watch().mutex.unlock();
}

} // namespace tavrel
