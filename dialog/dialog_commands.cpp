/*
 * Routes each WM_COMMAND by control id to a small handler that edits the instance's record in
 * place. A changed path or mask box restarts the filter system, because the bitmaps load at its
 * start; numeric edits go to readNumericFields, which asks for one redrawn frame at most. OK and
 * Cancel both close the preview and differ only in the result given to EndDialog: nothing here
 * puts old values back.
 */
#include "dialog/dialog_commands.h"

#include "dialog/choose_image_file.h"
#include "dialog/dialog_ids.h"
#include "dialog/path_copy.h"
#include "dialog/preview_requests.h"
#include "dialog/read_numeric_fields.h"
#include "dialog/update_control_states.h"

namespace {

INT_PTR closeDialog(HWND dialog, const LogoFilterData &data, int result) {
    previewClose(data);
    EndDialog(dialog, result);
    return TRUE;
}

// The text of a path edit is taken only as it loses the focus, and then always restarts the
// filter system, changed or not. Only the logo path decides which other controls are enabled.
INT_PTR leavePathEdit(HWND dialog, LogoFilterData &data, int edit, char *path, WORD code) {
    // EN_CHANGE comes with each keystroke, and from the SetDlgItemTextA in browse; returning here
    // keeps those from restarting the filter system.
    if (code != EN_KILLFOCUS)
        return TRUE;
    GetDlgItemTextA(dialog, edit, path, kPathCapacity);
    if (edit == IDC_LOGO_PATH)
        updateControlStates(dialog);
    previewRestartSystem(data);
    return TRUE;
}

// Nothing chosen, nothing changed.
INT_PTR browse(HWND dialog, LogoFilterData &data, int edit, char *path) {
    const char *chosen = chooseImageFile(dialog, path);
    if (!chosen)
        return TRUE;
    // The edit is filled before updateControlStates, which looks at the edit and not the record;
    // the record is filled before the restart, which loads from it.
    SetDlgItemTextA(dialog, edit, chosen);
    copyPath(path, chosen);
    if (edit == IDC_LOGO_PATH)
        updateControlStates(dialog);
    previewRestartSystem(data);
    return TRUE;
}

INT_PTR toggleMask(HWND dialog, LogoFilterData &data, HWND checkBox) {
    data.useMask = SendMessageA(checkBox, BM_GETCHECK, 0, 0) != 0 ? 1 : 0;
    previewRestartSystem(data);
    updateControlStates(dialog);
    return TRUE;
}

} // namespace

INT_PTR onLogoDialogCommand(HWND dialog, LogoFilterData &data, WPARAM wParam, LPARAM lParam) {
    const WORD code = HIWORD(wParam);
    switch (LOWORD(wParam)) {
    case IDOK:
        return closeDialog(dialog, data, 0);
    case IDCANCEL:
        return closeDialog(dialog, data, 1);
    case IDC_PREVIEW:
        previewToggle(data, dialog);
        return TRUE;
    case IDC_X:
    case IDC_Y:
    case IDC_START_FRAME:
    case IDC_FADE_IN:
    case IDC_DURATION:
    case IDC_FADE_OUT:
        // Waiting for the focus to leave spares the user a beep over a half-typed number.
        if (code == EN_KILLFOCUS)
            readNumericFields(dialog, data);
        return TRUE;
    case IDC_LOGO_PATH:
        return leavePathEdit(dialog, data, IDC_LOGO_PATH, data.logoPath, code);
    case IDC_MASK_PATH:
        return leavePathEdit(dialog, data, IDC_MASK_PATH, data.maskPath, code);
    case IDC_LOGO_BROWSE:
        return browse(dialog, data, IDC_LOGO_PATH, data.logoPath);
    case IDC_MASK_BROWSE:
        return browse(dialog, data, IDC_MASK_PATH, data.maskPath);
    case IDC_USE_MASK:
        return toggleMask(dialog, data, reinterpret_cast<HWND>(lParam));
    default:
        return FALSE;
    }
}
