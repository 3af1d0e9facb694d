#pragma once

#include <functional>
#include <vector>

#include <windows.h>

namespace tavrel {

// Runs the configuration dialog and drives it from inside its own modal loop: a thread timer
// runs one step per tick once the dialog is up. A step that opens a nested modal window (the
// open-file dialog) keeps running while the following steps deal with that window. Nothing waits on
// a modal window: when the script stalls or runs out without closing the dialog, a safety timer or
// the last tick cancels every window of the thread and the test fails.

struct DialogRun {
    HWND dialog;
    bool again; // set by a step that is to run once more at the next tick

    HWND item(int id) const { return GetDlgItem(dialog, id); }
};

using Step = std::function<void(DialogRun &)>;

// configure makes the host's configuration call, which opens the dialog; its result is returned.
int runConfigDialog(const std::function<int()> &configure, std::vector<Step> steps);

// The open-file dialog the thread has open, or null.
HWND findFileDialog();

} // namespace tavrel
