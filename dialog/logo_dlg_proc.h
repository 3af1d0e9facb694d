#pragma once

#include <windows.h>

// The configuration dialog's procedure; its creation parameter is the instance's LogoFilterData.
INT_PTR CALLBACK logoDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
