/*
 * Works out afresh which controls are enabled, from the dialog alone, so callers run it after the
 * logo edit or mask box has changed.
 */
#include "dialog/update_control_states.h"

#include "dialog/dialog_ids.h"

namespace {

const int kParameterControls[] = {
    IDC_X,           IDC_X_SPIN,  IDC_Y,        IDC_Y_SPIN,   IDC_OPACITY, IDC_OPACITY_VALUE,
    IDC_START_FRAME, IDC_FADE_IN, IDC_DURATION, IDC_FADE_OUT,
};

void enable(HWND dialog, int id, bool enabled) {
    EnableWindow(GetDlgItem(dialog, id), enabled);
}

} // namespace

void updateControlStates(HWND dialog) {
    char probe[2]; // one character tells whether there is any
    // The buffer holds one character and the terminator: "logo.bmp" gives 1, an empty edit 0.
    const bool logoGiven = GetDlgItemTextA(dialog, IDC_LOGO_PATH, probe, sizeof probe) > 0;
    const bool maskOn = IsDlgButtonChecked(dialog, IDC_USE_MASK) == BST_CHECKED;

    enable(dialog, IDC_USE_MASK, logoGiven);
    enable(dialog, IDC_MASK_PATH, logoGiven && maskOn);
    enable(dialog, IDC_MASK_BROWSE, logoGiven && maskOn);
    for (int id : kParameterControls)
        enable(dialog, id, logoGiven);
}
