#pragma once

#include "runner/host/frame_image.h"

#include <windows.h>

namespace tavrel {

// What the screen shows, top row first, pixels 0x00RRGGBB: a window, frame and caption included,
// or its client area, or any rectangle of the screen.
FrameImage captureWindow(HWND window);
FrameImage captureClientArea(HWND window);
FrameImage captureScreen(const RECT &area);

} // namespace tavrel
