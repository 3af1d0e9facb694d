#pragma once

#include "runner/frame_image.h"

#include <windows.h>

// A window as it stands on the screen, top row first, pixels 0x00RRGGBB.
FrameImage captureWindow(HWND window);
