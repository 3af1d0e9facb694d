#pragma once

#include "compositing/logo_state.h"

namespace tavrel {

// An image as a caller hands it in, with marks in all three fields, so that a failed load can be
// seen to leave it alone.
struct HeldImage {
    uint32_t pixel = 0;
    LogoImage image{-5, -6, &pixel};

    HeldImage() = default;
    HeldImage(const HeldImage &) = delete; // image points into pixel
    bool untouched() const {
        return image.width == -5 && image.height == -6 && image.pixels == &pixel;
    }
};

} // namespace tavrel
