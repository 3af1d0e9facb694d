#pragma once

#include <cstdint>
#include <vector>

// A 32-bit frame held by the runner: width x height pixels (B, G, R and a fourth byte), the
// bottom row of the picture first, rows without gaps, as the host hands frames to a filter.
struct FrameImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;

    // Pixel at column c of row r counted from the top of the picture.
    uint32_t &at(int32_t c, int32_t r) {
        return pixels[static_cast<std::size_t>(height - 1 - r) * width + c];
    }
};
