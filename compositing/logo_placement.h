#pragma once

#include "compositing/frame_buffer.h"
#include "compositing/logo_state.h"

#include <cstdint>
#include <optional>

namespace tavrel {

// The part of the logo that lands inside the frame. Rows count in memory order (bottom row
// first) for both images; columns from the left.
struct LogoPlacement {
    int32_t logoColumn;
    int32_t logoRow;
    int32_t frameColumn;
    int32_t frameRow;
    int32_t columns;
    int32_t rows;
};

// The logo's top-left corner goes to (x, y), read as signed values and pulled back so that the
// logo ends at the frame's right and bottom edges when it would pass them. Whatever then lies
// outside the frame is clipped; nothing when no pixel overlaps.
std::optional<LogoPlacement> placeLogo(const FrameBuffer &frame, const LogoImage &logo, uint32_t x,
                                       uint32_t y);

// Address of the first pixel of frame row `row` (memory order) at `column`.
inline uint32_t *frameRowAt(const FrameBuffer &frame, int32_t row, int32_t column) {
    return reinterpret_cast<uint32_t *>(reinterpret_cast<uint8_t *>(frame.pixels) +
                                        static_cast<std::ptrdiff_t>(row) * frame.pitch) +
           column;
}

} // namespace tavrel
