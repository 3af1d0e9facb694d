#pragma once

// Frames and BMP files that tests make, through the runner's own BMP writer.

#include "runner/host/frame_image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavrel {

constexpr uint32_t bgra(uint32_t b, uint32_t g, uint32_t r, uint32_t a) {
    return b | (g << 8) | (r << 16) | (a << 24);
}

// A frame of the given size filled with one pixel.
FrameImage filledFrame(int32_t width, int32_t height, uint32_t pixel);

// Writes a BMP of pixels listed top row first, left to right; 24 bits drop the fourth byte.
void writeTestBitmap(const std::string &path, int32_t width, int32_t height,
                     const std::vector<uint32_t> &topRowFirst, int bitsPerPixel = 24);
// Sets the compression field of a BMP file (1 is run-length, 8 bits).
void setBitmapCompression(const std::string &path, uint32_t compression);

} // namespace tavrel
