#pragma once

#include <algorithm>
#include <cstdint>

namespace tavrel {

// Where the logo's top-left corner lands, in picture coordinates counted from the frame's top-left
// corner, said another way than the compositing says it: the logo keeps its size, and its right
// and bottom edges stay where (x, y) read as signed puts them, but no further than the frame's.
// The corner may lie outside the frame; what does is not drawn.
struct LogoOrigin {
    int64_t left, top;
};

inline LogoOrigin placedOrigin(int32_t frameWidth, int32_t frameHeight, int32_t logoWidth,
                               int32_t logoHeight, uint32_t x, uint32_t y) {
    const int64_t right =
        std::min<int64_t>(int64_t{static_cast<int32_t>(x)} + logoWidth, frameWidth);
    const int64_t bottom =
        std::min<int64_t>(int64_t{static_cast<int32_t>(y)} + logoHeight, frameHeight);
    return {right - logoWidth, bottom - logoHeight};
}

} // namespace tavrel
