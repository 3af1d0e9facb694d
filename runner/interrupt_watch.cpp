/*
 * Turns stop signals into a callback on an ordinary thread, where onSignal is not bound by the
 * limits of a signal handler; caught still tells after stopInterruptWatch whether a signal came.
 */
#include "runner/interrupt_watch.h"

#include <pthread.h>
#include <unistd.h>

void startInterruptWatch(InterruptWatch &watch, std::function<void(int signal)> onSignal) {
    sigemptyset(&watch.signals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&watch.signals, signal);
    // Blocked before the thread is made, which inherits the mask; sigwait needs the signals
    // blocked.
    pthread_sigmask(SIG_BLOCK, &watch.signals, &watch.previousMask);
    watch.watcher = std::thread([&watch, onSignal] {
        int signal = 0;
        if (sigwait(&watch.signals, &signal) != 0 || watch.ending)
            return;
        watch.caught = signal;
        onSignal(signal);
    });
}

void stopInterruptWatch(InterruptWatch &watch) {
    watch.ending = true;
    if (watch.caught == 0) // wakes the watcher, which now takes it for the end of the watch
        pthread_kill(watch.watcher.native_handle(), SIGINT);
    watch.watcher.join();
    pthread_sigmask(SIG_SETMASK, &watch.previousMask, nullptr);
}

void endBySignal(int signal) {
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    // raise acts on the calling thread; a signal still blocked there would just stay pending.
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal);
}
