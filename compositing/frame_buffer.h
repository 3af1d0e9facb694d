#pragma once

#include <cstdint>

namespace tavrel {

// A borrowed view of one 32-bit frame. pixels is the first row in memory, the bottom row of the
// picture; pitch is the signed byte distance to the next row up.
struct FrameBuffer {
    uint32_t *pixels;
    int32_t width;
    int32_t height;
    int32_t pitch;
};

} // namespace tavrel
