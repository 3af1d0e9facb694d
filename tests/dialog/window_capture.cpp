/*
 * Copies pixels off the screen with GDI: two functions work out a window's rectangle in screen
 * coordinates, and captureScreen copies that rectangle into an image. The source is the screen
 * itself, so whatever covers the window is captured too.
 */
#include "tests/dialog/window_capture.h"

namespace tavrel {

FrameImage captureWindow(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    return captureScreen(r);
}

FrameImage captureClientArea(HWND window) {
    RECT r;
    GetClientRect(window, &r);
    // The client rectangle starts at 0,0; mapping its two corners as points moves it to screen
    // coordinates.
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT *>(&r), 2);
    return captureScreen(r);
}

FrameImage captureScreen(const RECT &r) {
    FrameImage capture;
    capture.width = r.right - r.left;
    capture.height = r.bottom - r.top;
    capture.topRowFirst = true;
    capture.pixels.resize(static_cast<std::size_t>(capture.width) * capture.height);

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = capture.width;
    info.bmiHeader.biHeight = -capture.height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    void *bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, capture.width, capture.height, screen, r.left, r.top, SRCCOPY);
    // GDI may batch the copy, so it has to be flushed before the bitmap's memory is read directly.
    GdiFlush();
    const auto *source = static_cast<const uint32_t *>(bits);
    // Rows of 32-bit pixels have no padding, so one index runs through the whole bitmap.
    for (std::size_t i = 0; i < capture.pixels.size(); ++i)
        capture.pixels[i] = source[i] & 0x00FFFFFF;
    // A bitmap still selected into a device context cannot be deleted.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return capture;
}

} // namespace tavrel
