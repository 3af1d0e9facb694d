#pragma once

#include <windows.h>

#include "compositing/logo_filter_data.h"

// The dialog edits the host's record in place; its address lives in the window's user slot.

inline void attachDialogRecord(HWND dialog, LogoFilterData &data) {
    SetWindowLongA(dialog, DWL_USER, reinterpret_cast<LONG>(&data));
}

// Null until set-up has attached the record.
inline LogoFilterData *dialogRecord(HWND dialog) {
    return reinterpret_cast<LogoFilterData *>(GetWindowLongA(dialog, DWL_USER));
}
