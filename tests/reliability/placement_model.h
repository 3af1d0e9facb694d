#pragma once

#include <cstdint>

// Where the logo's top-left corner lands, in picture coordinates counted from the frame's top-left
// corner: (x, y) read as signed and pulled back so that the logo ends at the right and bottom
// edges when it would pass them. The corner may lie outside the frame; what does is not drawn.
struct LogoOrigin {
    int64_t left, top;
};

inline LogoOrigin placedOrigin(int32_t frameWidth, int32_t frameHeight, int32_t logoWidth,
                               int32_t logoHeight, uint32_t x, uint32_t y) {
    int64_t left = static_cast<int32_t>(x), top = static_cast<int32_t>(y);
    if (left + logoWidth > frameWidth)
        left = frameWidth - logoWidth;
    if (top + logoHeight > frameHeight)
        top = frameHeight - logoHeight;
    return {left, top};
}
