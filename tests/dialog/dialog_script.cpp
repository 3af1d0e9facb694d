/*
 * Drives the configuration dialog with thread timers and finds dialog windows by class and title.
 * runConfigDialog publishes a Script from its own stack through the global pointer, starts both
 * timers and blocks in configure, whose modal loop dispatches the callbacks. onTick takes one step
 * per call; onSafety gives up after kSafetyMs. Either one sets stalled when it fails the test, and
 * from then on both do nothing.
 */
#include "tests/dialog/dialog_script.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace tavrel {

namespace {

constexpr UINT kTickMs = 10;
constexpr UINT kSafetyMs = 20000;

struct Script {
    DialogRun run;
    std::vector<Step> steps;
    std::size_t next = 0;
    bool stalled = false;
};

Script *script; // timer callbacks carry no context; one dialog runs at a time

struct FoundWindow {
    const char *title; // null: any dialog window but the configuration dialog
    HWND window = nullptr;
};

BOOL CALLBACK matchWindow(HWND window, LPARAM lParam) {
    auto &found = *reinterpret_cast<FoundWindow *>(lParam);
    char className[16] = "", title[64] = "";
    GetClassNameA(window, className, sizeof className);
    GetWindowTextA(window, title, sizeof title);
    if (std::strcmp(className, "#32770") != 0 || !IsWindowVisible(window))
        return TRUE;
    const bool isConfig = std::strcmp(title, "filter : tavrel") == 0;
    if (found.title ? std::strcmp(title, found.title) == 0 : !isConfig) {
        found.window = window;
        return FALSE;
    }
    return TRUE;
}

HWND findThreadDialog(const char *title) {
    FoundWindow found{title};
    EnumThreadWindows(GetCurrentThreadId(), matchWindow, reinterpret_cast<LPARAM>(&found));
    return found.window;
}

// Ends every nested dialog and then the configuration dialog, as Cancel would.
void cancelEverything(HWND dialog) {
    // Ends because matchWindow skips invisible windows: once hidden, an ended dialog is not found
    // again.
    while (HWND nested = findThreadDialog(nullptr)) {
        EndDialog(nested, IDCANCEL);
        ShowWindow(nested, SW_HIDE); // ended dialogs vanish only once their loop returns
    }
    if (dialog)
        EndDialog(dialog, IDCANCEL);
}

void CALLBACK onTick(HWND, UINT, UINT_PTR, DWORD) {
    if (!script || script->stalled)
        return;
    DialogRun &run = script->run;
    if (!run.dialog)
        run.dialog = findThreadDialog("filter : tavrel");
    if (!run.dialog)
        return;
    if (script->next == script->steps.size()) {
        ADD_FAILURE() << "the script ran out with the dialog still open";
        script->stalled = true;
        cancelEverything(run.dialog);
        return;
    }
    // next moves on before the call, so a tick inside a nested loop takes the following step:
    // while step 2 blocks, next is already 3.
    Step &step = script->steps[script->next++];
    run.again = false;
    step(run); // may open a nested modal loop, in which the following ticks go on
    if (run.again)
        --script->next;
}

void CALLBACK onSafety(HWND, UINT, UINT_PTR, DWORD) {
    if (!script || script->stalled)
        return;
    ADD_FAILURE() << "the script stalled at step " << script->next;
    script->stalled = true;
    cancelEverything(script->run.dialog);
}

} // namespace

HWND findFileDialog() {
    return findThreadDialog("Select image");
}

int runConfigDialog(const std::function<int()> &configure, std::vector<Step> steps) {
    Script current{{nullptr, false}, std::move(steps)};
    script = &current;
    // With a null window SetTimer ignores the id passed and returns a new one, which KillTimer
    // needs.
    const UINT_PTR tick = SetTimer(nullptr, 0, kTickMs, onTick);
    const UINT_PTR safety = SetTimer(nullptr, 0, kSafetyMs, onSafety);

    const int result = configure();

    KillTimer(nullptr, tick);
    KillTimer(nullptr, safety);
    // Cleared before current goes out of scope; a late callback then finds null and returns.
    script = nullptr;
    return result;
}

} // namespace tavrel
