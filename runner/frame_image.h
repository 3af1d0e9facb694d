#pragma once

#include <cstdint>
#include <vector>

// A 32-bit frame held by the runner: width x height pixels (B, G, R and a fourth byte), rows
// without gaps. Bottom row of the picture first, as the host hands frames to a filter, or top
// row first, as video tools write them; the filter then gets the last row and a negative pitch.
struct FrameImage {
    int32_t width = 0;
    int32_t height = 0;
    bool topRowFirst = false;
    std::vector<uint32_t> pixels;

    // Pixel at column c of row r counted from the top of the picture.
    uint32_t &at(int32_t c, int32_t r) {
        const int32_t row = topRowFirst ? r : height - 1 - r;
        return pixels[static_cast<std::size_t>(row) * width + c];
    }
};
