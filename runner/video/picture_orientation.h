#pragma once

// How a stream's display matrix turns its stored pictures for showing, in quarter turns and
// flips, and the copies between a stored picture and the filter's upright frame.

#include "runner/host/frame_image.h"

#include <cstddef>
#include <cstdint>

namespace tavrel {

// Stored pixel (p, q) is shown at (q, p) when transposed, then mirrored left to right and top to
// bottom as flipped; the shown picture is height x width when transposed.
struct Orientation {
    bool transpose = false;
    bool flipX = false;
    bool flipY = false;
    bool upright() const { return !transpose && !flipX && !flipY; }
};

// The orientation a display matrix (nine 32-bit values, as FFmpeg keeps it) shows pictures in.
// false when it turns them by other than quarter turns; orientation is then upright.
bool orientationOf(const int32_t matrix[9], Orientation &orientation);

void uprightSize(const Orientation &orientation, int32_t storedWidth, int32_t storedHeight,
                 int32_t &width, int32_t &height);

// Rows first to first + rows - 1 of a stored picture storedWidth x storedHeight into the upright
// frame (top row first, of the upright size), from pixels whose rows lie pitch pixels apart.
void turnRowsUpright(const Orientation &orientation, int32_t storedWidth, int32_t storedHeight,
                     int32_t first, int32_t rows, const uint32_t *pixels, std::ptrdiff_t pitch,
                     FrameImage &upright);

// The same rows of the stored picture taken back from the upright frame into stored (top row
// first, storedWidth x storedHeight, its pixels allocated).
void turnRowsBack(const Orientation &orientation, const FrameImage &upright, int32_t first,
                  int32_t rows, FrameImage &stored);

} // namespace tavrel
