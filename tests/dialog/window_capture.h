#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

// A window as it stands on the screen: width x height pixels, top row first, 0x00RRGGBB.
struct Capture {
    int width;
    int height;
    std::vector<uint32_t> pixels;
};

Capture captureWindow(HWND window);

// Writes the capture as a 24-bit BMP file; false when the file cannot be written.
bool writeBmp(const Capture &capture, const std::string &path);
