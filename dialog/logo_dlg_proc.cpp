#include "dialog/logo_dlg_proc.h"

#include "dialog/apply_opacity_slider.h"
#include "dialog/dialog_commands.h"
#include "dialog/dialog_ids.h"
#include "dialog/dialog_record.h"
#include "dialog/dialog_setup.h"
#include "dialog/read_numeric_fields.h"

namespace {

// The up-downs have already written their new position into the buddy edit; the trackbar reports
// every move, its thumb being dragged included.
INT_PTR onScroll(HWND dialog, LogoFilterData &data, LPARAM lParam) {
    const HWND sender = reinterpret_cast<HWND>(lParam);
    if (!sender)
        return TRUE;
    switch (GetWindowLongA(sender, GWL_ID)) {
    case IDC_X_SPIN:
    case IDC_Y_SPIN:
        readNumericFields(dialog, data);
        break;
    case IDC_OPACITY:
        applyOpacitySlider(dialog, data);
        break;
    }
    return TRUE;
}

} // namespace

INT_PTR CALLBACK logoDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG)
        return setUpLogoDialog(dialog, *reinterpret_cast<LogoFilterData *>(lParam));

    // Controls being created may notify before set-up has attached the record.
    LogoFilterData *data = dialogRecord(dialog);
    if (!data)
        return FALSE;
    switch (message) {
    case WM_COMMAND:
        return onLogoDialogCommand(dialog, *data, wParam, lParam);
    case WM_HSCROLL:
    case WM_VSCROLL:
        return onScroll(dialog, *data, lParam);
    default:
        return FALSE;
    }
}
