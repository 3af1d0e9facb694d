#pragma once

#include <windows.h>

#include "compositing/logo_filter_data.h"

// Reads the position and the four fading values from their edits. All six are stored, with one
// RedoFrame, only when every edit reads as an unsigned number and one of them changed; the first
// edit that does not read gets the focus back, with the warning beep.
void readNumericFields(HWND dialog, LogoFilterData &data);
