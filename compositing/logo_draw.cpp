#include "logo_draw.h"

#include "logo_placement.h"

namespace {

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
        rowOp(dst, src, static_cast<std::size_t>(place->columns));
    }
}

} // namespace

void copyLogoOpaque(const RowKernels &kernels, const FrameBuffer &frame, const LogoImage &logo,
                    uint32_t x, uint32_t y) {
    forEachPlacedRow(frame, logo, x, y, kernels.copyRow);
}

void blendLogo(const RowKernels &kernels, const FrameBuffer &frame, const LogoImage &logo,
               uint32_t x, uint32_t y) {
    forEachPlacedRow(frame, logo, x, y, kernels.blendRow);
}

void copyLogoOpaque(const FrameBuffer &frame, const LogoImage &logo, uint32_t x, uint32_t y) {
    copyLogoOpaque(selectRowKernels(), frame, logo, x, y);
}

void blendLogo(const FrameBuffer &frame, const LogoImage &logo, uint32_t x, uint32_t y) {
    blendLogo(selectRowKernels(), frame, logo, x, y);
}
