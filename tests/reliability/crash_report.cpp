/*
 * Installs a process-wide handler that prints an uncaught exception and the context last set to
 * stderr, then ends the process with code 3.
 */
#include "tests/reliability/crash_report.h"

#include <windows.h>

#include <cstdio>

namespace tavrel {

namespace {

std::string crashContext;

LONG WINAPI reportAndExit(EXCEPTION_POINTERS *exception) {
    const EXCEPTION_RECORD &r = *exception->ExceptionRecord;
    std::fprintf(stderr, "crash: exception %#lx at %p", r.ExceptionCode, r.ExceptionAddress);
    // An access violation carries two extra values: the kind of access and the address it touched.
    if (r.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && r.NumberParameters >= 2)
        std::fprintf(stderr, ", %s of %p", r.ExceptionInformation[0] == 1 ? "write" : "read",
                     reinterpret_cast<void *>(r.ExceptionInformation[1]));
    std::fprintf(stderr, "\n  while: %s\n", crashContext.c_str());
    // TerminateProcess runs no C runtime cleanup, so buffered output must go out first.
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

void reportCrashesAndExit() {
    SetUnhandledExceptionFilter(reportAndExit);
}

void setCrashContext(const std::string &context) {
    crashContext = context;
}

} // namespace tavrel
