/*
 * Runs the system's open-file dialog on one file-wide buffer, which holds the starting path going
 * in and the picked path coming out.
 */
#include "dialog/choose_image_file.h"

#include <commdlg.h>
#include <cstddef>

#include "dialog/path_copy.h"

namespace {

// The size of the structure before its extension fields, which every version of comdlg32 takes.
constexpr DWORD kOpenFileNameSize = 76;
static_assert(offsetof(OPENFILENAMEA, pvReserved) == kOpenFileNameSize,
              "OPENFILENAMEA up to lpTemplateName");

constexpr DWORD kFlags =
    OFN_ENABLESIZING | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
static_assert(kFlags == 0x00881804, "open-file dialog flags");

char chosenPath[kPathCapacity];

} // namespace

const char *chooseImageFile(HWND owner, const char *currentPath) {
    copyPath(chosenPath, currentPath);
    char fileTitle[kPathCapacity] = "";

    OPENFILENAMEA ofn = {};
    ofn.lStructSize = kOpenFileNameSize;
    ofn.hwndOwner = owner;
    // Label and pattern pairs, each ended by a null; the literal's own terminator adds the second
    // null that closes the list.
    ofn.lpstrFilter = "Bitmap file (*.bmp)\0*.bmp\0All files (*.*)\0*.*\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = chosenPath;
    ofn.nMaxFile = kPathCapacity;
    ofn.lpstrFileTitle = fileTitle;
    ofn.nMaxFileTitle = kPathCapacity;
    ofn.lpstrTitle = "Select image";
    ofn.Flags = kFlags;
    // Zero means cancelled or failed, and both reach the caller as null.
    return GetOpenFileNameA(&ofn) ? chosenPath : nullptr;
}
