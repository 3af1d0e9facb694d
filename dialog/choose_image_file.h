#pragma once

#include <windows.h>

// Lets the user pick a bitmap with the open-file dialog, starting from the current path. Returns
// the chosen full path, held in a buffer shared by every call, or null when nothing was chosen.
const char *chooseImageFile(HWND owner, const char *currentPath);
