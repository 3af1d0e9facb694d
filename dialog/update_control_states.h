#pragma once

#include <windows.h>

// Enables the mask and parameter controls from what the dialog's controls show: a logo path typed
// in, and the mask box ticked.
void updateControlStates(HWND dialog);
