#pragma once

#include <windows.h>

#include "compositing/logo_filter_data.h"

// Handles WM_COMMAND: TRUE for the dialog's own controls, FALSE for any other id.
INT_PTR onLogoDialogCommand(HWND dialog, LogoFilterData &data, WPARAM wParam, LPARAM lParam);
