#include "logo_draw.h"

#include "logo_placement.h"

#include <cstring>

namespace {

uint32_t blendChannel(uint32_t logo, uint32_t frame, uint32_t alpha) {
    return (logo * alpha + frame * (255 - alpha) + 127) / 255;
}

uint32_t blendPixel(uint32_t logo, uint32_t frame) {
    const uint32_t a = logo >> 24;
    const uint32_t blue = blendChannel(logo & 0xFF, frame & 0xFF, a);
    const uint32_t green = blendChannel((logo >> 8) & 0xFF, (frame >> 8) & 0xFF, a);
    const uint32_t red = blendChannel((logo >> 16) & 0xFF, (frame >> 16) & 0xFF, a);
    return blue | (green << 8) | (red << 16);
}

template <typename RowOp>
void forEachPlacedRow(const FrameBuffer &frame, const LogoImage &logo, uint32_t x, uint32_t y,
                      RowOp rowOp) {
    const std::optional<LogoPlacement> place = placeLogo(frame, logo, x, y);
    if (!place)
        return;
    for (int32_t r = 0; r < place->rows; ++r) {
        uint32_t *dst = frameRowAt(frame, place->frameRow + r, place->frameColumn);
        const uint32_t *src = logo.pixels +
                              static_cast<std::ptrdiff_t>(place->logoRow + r) * logo.width +
                              place->logoColumn;
        rowOp(dst, src, place->columns);
    }
}

} // namespace

void copyLogoOpaque(const FrameBuffer &frame, const LogoImage &logo, uint32_t x, uint32_t y) {
    forEachPlacedRow(frame, logo, x, y, [](uint32_t *dst, const uint32_t *src, int32_t count) {
        std::memcpy(dst, src, static_cast<std::size_t>(count) * sizeof(uint32_t));
    });
}

void blendLogo(const FrameBuffer &frame, const LogoImage &logo, uint32_t x, uint32_t y) {
    forEachPlacedRow(frame, logo, x, y, [](uint32_t *dst, const uint32_t *src, int32_t count) {
        for (int32_t i = 0; i < count; ++i)
            dst[i] = blendPixel(src[i], dst[i]);
    });
}
