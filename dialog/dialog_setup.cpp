#include "dialog/dialog_setup.h"

#include <commctrl.h>

#include "dialog/dialog_ids.h"
#include "dialog/dialog_record.h"
#include "dialog/preview_requests.h"
#include "dialog/update_control_states.h"

namespace {

// Signed on purpose: a value of 2^31 or more shows with a minus sign, and then no longer reads.
void showSigned(HWND dialog, int id, uint32_t value) {
    SetDlgItemInt(dialog, id, value, TRUE);
}

} // namespace

INT_PTR setUpLogoDialog(HWND dialog, LogoFilterData &data) {
    attachDialogRecord(dialog, data);
    SetDlgItemTextA(dialog, IDC_LOGO_PATH, data.logoPath);
    CheckDlgButton(dialog, IDC_USE_MASK, data.useMask ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemTextA(dialog, IDC_MASK_PATH, data.maskPath);
    showSigned(dialog, IDC_X, data.x);
    showSigned(dialog, IDC_Y, data.y);

    // The low word is the up-down's upper end: the right arrow moves x towards the frame's
    // width, and the up arrow moves y towards 0, the top of the frame.
    SendDlgItemMessageA(dialog, IDC_X_SPIN, UDM_SETRANGE, 0,
                        MAKELPARAM(LOWORD(data.frameWidth), 0));
    SendDlgItemMessageA(dialog, IDC_Y_SPIN, UDM_SETRANGE, 0,
                        MAKELPARAM(0, LOWORD(data.frameHeight)));

    SendDlgItemMessageA(dialog, IDC_OPACITY, TBM_SETRANGE, TRUE, MAKELPARAM(0, 255));
    SendDlgItemMessageA(dialog, IDC_OPACITY, TBM_SETPOS, TRUE, data.opacity);
    SetDlgItemInt(dialog, IDC_OPACITY_VALUE, data.opacity, FALSE);

    showSigned(dialog, IDC_START_FRAME, data.startFrame);
    showSigned(dialog, IDC_FADE_IN, data.fadeInLength);
    showSigned(dialog, IDC_DURATION, data.duration);
    showSigned(dialog, IDC_FADE_OUT, data.fadeOutLength);

    previewInitButton(data, GetDlgItem(dialog, IDC_PREVIEW));
    updateControlStates(dialog);
    return TRUE;
}
