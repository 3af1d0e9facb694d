#pragma once

#include <functional>
#include <vector>

#include <windows.h>

#include "compositing/logo_filter_data.h"
#include "host/host_abi.h"

// Runs the configuration dialog through a filter's configProc and drives it from inside its own
// modal loop: a thread timer runs one step per tick once the dialog is up. A step that opens a
// nested modal window (the open-file dialog) keeps running while the following steps deal with
// that window. Nothing waits on a modal window: when the script stalls or runs out without
// closing the dialog, a safety timer or the last tick cancels every window of the thread and
// the test fails.

struct DialogRun {
    HWND dialog;
    LogoFilterData &record;
    bool again; // set by a step that is to run once more at the next tick

    HWND item(int id) const { return GetDlgItem(dialog, id); }
};

using Step = std::function<void(DialogRun &)>;

// The host's side of one configuration call.
struct ConfigCall {
    FilterDefinition *filter; // its module names the module holding the template
    IFilterPreview *preview;  // the activation's ifp, may be null
};

// Returns what configProc returned.
int runConfigDialog(const ConfigCall &call, LogoFilterData &record, std::vector<Step> steps);

// The open-file dialog the thread has open, or null.
HWND findFileDialog();
