// The configuration dialog: a modal dialog on the instance's own record, with no working copy.
// Every accepted change goes into the record at once and asks the host's preview to show it: a
// new position or timing renders the frame again, a new bitmap, mask switch or opacity restarts
// the filter system so that the start callback reloads the bitmaps.
#include "dialog/config_dialog.h"

#include <commctrl.h>
#include <commdlg.h>

#include <cstddef>
#include <cstring>

#include "dialog/dialog_ids.h"
#include "plugin/logo_filter_data.h"

namespace tavrel {

namespace {

// The record's address lives in the dialog window's user slot; null until set-up stored it.
void attachRecord(HWND dialog, LogoFilterData &data) {
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&data));
}

LogoFilterData *attachedRecord(HWND dialog) {
    return reinterpret_cast<LogoFilterData *>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// Every copy into a path field is cut to 259 characters.
void copyPath(char *destination, const char *source) {
    std::strncpy(destination, source, kPathCapacity - 1);
    destination[kPathCapacity - 1] = '\0';
}

// A host may configure without a preview (data.preview null): the dialog then works the same and
// asks for nothing.

void redoFrame(const LogoFilterData &data) {
    if (data.preview)
        data.preview->RedoFrame();
}

// Ends and starts the filter system again, so that the start callback reloads the bitmaps.
void restartSystem(const LogoFilterData &data) {
    if (data.preview) {
        data.preview->UndoSystem();
        data.preview->RedoSystem();
    }
}

// Signed on purpose: a value of 2^31 or more shows with a minus sign, and then no longer reads.
void showSigned(HWND dialog, int id, uint32_t value) {
    SetDlgItemInt(dialog, id, value, TRUE);
}

void enable(HWND dialog, int id, bool enabled) {
    EnableWindow(GetDlgItem(dialog, id), enabled);
}

// Decided by what the controls show, not by the record: a logo path typed in, the mask ticked.
void updateControlStates(HWND dialog) {
    static const int kParameterControls[] = {
        IDC_X,           IDC_X_SPIN,  IDC_Y,        IDC_Y_SPIN,   IDC_OPACITY, IDC_OPACITY_VALUE,
        IDC_START_FRAME, IDC_FADE_IN, IDC_DURATION, IDC_FADE_OUT,
    };
    char probe[2]; // one character tells whether there is any
    const bool logoGiven = GetDlgItemTextA(dialog, IDC_LOGO_PATH, probe, sizeof probe) > 0;
    const bool maskOn = IsDlgButtonChecked(dialog, IDC_USE_MASK) == BST_CHECKED;

    enable(dialog, IDC_USE_MASK, logoGiven);
    enable(dialog, IDC_MASK_PATH, logoGiven && maskOn);
    enable(dialog, IDC_MASK_BROWSE, logoGiven && maskOn);
    for (int id : kParameterControls)
        enable(dialog, id, logoGiven);
}

INT_PTR setUp(HWND dialog, LogoFilterData &data) {
    attachRecord(dialog, data);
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

    if (data.preview)
        data.preview->InitButton(GetDlgItem(dialog, IDC_PREVIEW));
    updateControlStates(dialog);
    return TRUE; // the focus goes to the first tab stop
}

// All six are stored, with one RedoFrame, only when every edit reads as an unsigned number and
// one of them changed; the first edit that does not read gets the focus back, with a beep.
void readNumericFields(HWND dialog, LogoFilterData &data) {
    static const int kEdits[] = {IDC_X,       IDC_Y,        IDC_START_FRAME,
                                 IDC_FADE_IN, IDC_DURATION, IDC_FADE_OUT};
    constexpr std::size_t kCount = sizeof kEdits / sizeof kEdits[0];
    uint32_t *const fields[kCount] = {&data.x,          &data.y,
                                      &data.startFrame, &data.fadeInLength,
                                      &data.duration,   &data.fadeOutLength};
    uint32_t values[kCount];
    for (std::size_t i = 0; i < kCount; ++i) {
        BOOL read = FALSE;
        values[i] = GetDlgItemInt(dialog, kEdits[i], &read, FALSE);
        if (!read) {
            SetFocus(GetDlgItem(dialog, kEdits[i]));
            MessageBeep(MB_ICONWARNING);
            return;
        }
    }

    bool changed = false;
    for (std::size_t i = 0; i < kCount; ++i)
        changed = changed || values[i] != *fields[i];
    if (!changed)
        return;
    for (std::size_t i = 0; i < kCount; ++i)
        *fields[i] = values[i];
    redoFrame(data);
}

// A new opacity restarts the filter system, which rewrites the logo's alpha.
void applyOpacitySlider(HWND dialog, LogoFilterData &data) {
    const auto position =
        static_cast<uint32_t>(SendDlgItemMessageA(dialog, IDC_OPACITY, TBM_GETPOS, 0, 0));
    if (position == data.opacity)
        return;
    data.opacity = position;
    restartSystem(data);
    SetDlgItemInt(dialog, IDC_OPACITY_VALUE, data.opacity, FALSE);
}

// Fills chosen with the full path of the file the user picks, starting from the record's current
// path; false when nothing was chosen. The buffer is the caller's, on its own thread's stack: two
// instances' dialogs share nothing.
bool chooseImageFile(HWND owner, const char *currentPath, char (&chosen)[kPathCapacity]) {
    // The size of the structure before its extension fields, which every comdlg32 takes.
    constexpr DWORD kOpenFileNameSize = offsetof(OPENFILENAMEA, pvReserved);
    static_assert(kOpenFileNameSize == (sizeof(void *) == 8 ? 136 : 76),
                  "OPENFILENAMEA up to lpTemplateName");
    constexpr DWORD kFlags =
        OFN_ENABLESIZING | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    static_assert(kFlags == 0x00881804, "open-file dialog flags");

    copyPath(chosen, currentPath);
    char fileTitle[kPathCapacity] = "";
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = kOpenFileNameSize;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = "Bitmap file (*.bmp)\0*.bmp\0All files (*.*)\0*.*\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = chosen;
    ofn.nMaxFile = kPathCapacity;
    ofn.lpstrFileTitle = fileTitle;
    ofn.nMaxFileTitle = kPathCapacity;
    ofn.lpstrTitle = "Select image";
    ofn.Flags = kFlags;
    return GetOpenFileNameA(&ofn) != FALSE;
}

INT_PTR closeDialog(HWND dialog, const LogoFilterData &data, int result) {
    if (data.preview)
        data.preview->Close();
    EndDialog(dialog, result);
    return TRUE;
}

// A path edit's text is taken only as it loses the focus, and then always restarts the filter
// system, changed or not. Only the logo path decides which other controls are enabled.
INT_PTR leavePathEdit(HWND dialog, LogoFilterData &data, int edit, char *path, WORD code) {
    if (code != EN_KILLFOCUS)
        return TRUE;
    GetDlgItemTextA(dialog, edit, path, kPathCapacity);
    if (edit == IDC_LOGO_PATH)
        updateControlStates(dialog);
    restartSystem(data);
    return TRUE;
}

// Nothing chosen, nothing changed.
INT_PTR browse(HWND dialog, LogoFilterData &data, int edit, char *path) {
    char chosen[kPathCapacity];
    if (!chooseImageFile(dialog, path, chosen))
        return TRUE;
    SetDlgItemTextA(dialog, edit, chosen);
    copyPath(path, chosen);
    if (edit == IDC_LOGO_PATH)
        updateControlStates(dialog);
    restartSystem(data);
    return TRUE;
}

INT_PTR toggleMask(HWND dialog, LogoFilterData &data, HWND checkBox) {
    data.useMask = SendMessageA(checkBox, BM_GETCHECK, 0, 0) != 0 ? 1 : 0;
    restartSystem(data);
    updateControlStates(dialog);
    return TRUE;
}

INT_PTR onCommand(HWND dialog, LogoFilterData &data, WPARAM wParam, LPARAM lParam) {
    const WORD code = HIWORD(wParam);
    switch (LOWORD(wParam)) {
    case IDOK:
        return closeDialog(dialog, data, 0);
    case IDCANCEL:
        return closeDialog(dialog, data, 1);
    case IDC_PREVIEW:
        if (data.preview)
            data.preview->Toggle(dialog);
        return TRUE;
    case IDC_X:
    case IDC_Y:
    case IDC_START_FRAME:
    case IDC_FADE_IN:
    case IDC_DURATION:
    case IDC_FADE_OUT:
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

// The up-downs have already written their new position into the buddy edit; the trackbar reports
// every move, its thumb being dragged included.
INT_PTR onScroll(HWND dialog, LogoFilterData &data, LPARAM lParam) {
    const HWND sender = reinterpret_cast<HWND>(lParam);
    if (!sender)
        return TRUE;
    switch (GetWindowLongPtrA(sender, GWLP_ID)) {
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

INT_PTR CALLBACK logoDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG)
        return setUp(dialog, *reinterpret_cast<LogoFilterData *>(lParam));

    // Controls being created may notify before set-up has attached the record.
    LogoFilterData *data = attachedRecord(dialog);
    if (!data)
        return FALSE;
    switch (message) {
    case WM_COMMAND:
        return onCommand(dialog, *data, wParam, lParam);
    case WM_HSCROLL:
    case WM_VSCROLL:
        return onScroll(dialog, *data, lParam);
    default:
        return FALSE;
    }
}

} // namespace

int __cdecl logoConfigProc(FilterActivation *fa, const FilterFunctions *, HWND parent) {
    auto &data = *static_cast<LogoFilterData *>(fa->filter_data);
    data.preview = fa->ifp;
    return static_cast<int>(DialogBoxParamA(fa->filter->module->hInstModule,
                                            MAKEINTRESOURCEA(IDD_LOGO_CONFIG), parent, logoDlgProc,
                                            reinterpret_cast<LPARAM>(&data)));
}

} // namespace tavrel
