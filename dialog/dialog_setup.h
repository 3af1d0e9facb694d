#pragma once

#include <windows.h>

#include "compositing/logo_filter_data.h"

// Fills the dialog's controls from the record on WM_INITDIALOG; requests no rendering. Returns
// TRUE so that the focus goes to the first tab stop.
INT_PTR setUpLogoDialog(HWND dialog, LogoFilterData &data);
