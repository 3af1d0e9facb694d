#include "compositing/logo_draw.h"

#include "compositing/logo_alpha.h"
#include "compositing/logo_placement.h"

namespace tavrel {

namespace {

// rowOp(frame pixels, index of the first logo pixel, count) for each row of the logo that lands
// in the frame, in the logo's memory order.
template <typename RowOp>
void forEachPlacedRow(const FrameBuffer &frame, const LogoImage &logo, uint32_t x, uint32_t y,
                      RowOp rowOp) {
    const std::optional<LogoPlacement> place = placeLogo(frame, logo, x, y);
    if (!place)
        return;
    for (int32_t r = 0; r < place->rows; ++r) {
        uint32_t *dst = frameRowAt(frame, place->frameRow + r, place->frameColumn);
        const std::size_t at =
            static_cast<std::size_t>(place->logoRow + r) * static_cast<std::size_t>(logo.width) +
            static_cast<std::size_t>(place->logoColumn);
        rowOp(dst, at, static_cast<std::size_t>(place->columns));
    }
}

} // namespace

void copyLogoOpaque(const RowKernels &kernels, const FrameBuffer &frame, const LogoImage &logo,
                    uint32_t x, uint32_t y) {
    forEachPlacedRow(frame, logo, x, y, [&](uint32_t *dst, std::size_t at, std::size_t count) {
        kernels.copyRow(dst, logo.pixels + at, count);
    });
}

void blendLogo(const RowKernels &kernels, const FrameBuffer &frame, const LogoImage &logo,
               uint32_t x, uint32_t y) {
    forEachPlacedRow(frame, logo, x, y, [&](uint32_t *dst, std::size_t at, std::size_t count) {
        kernels.blendRow(dst, logo.pixels + at, count);
    });
}

void blendLogoWithAlpha(const RowKernels &kernels, const FrameBuffer &frame, LogoImage &logo,
                        const LogoImage *mask, uint32_t level, uint32_t x, uint32_t y) {
    if (mask && !maskFits(logo, *mask))
        return;
    const uint8_t alpha = static_cast<uint8_t>(level);
    // The logo's pixels that no frame pixel shows only get their alpha: those from `refreshed`
    // up to the next row placed in the frame, and after the last one.
    std::size_t refreshed = 0;
    const auto refreshUpTo = [&](std::size_t to) {
        if (mask)
            kernels.maskedAlphaSpan(logo.pixels + refreshed, mask->pixels + refreshed,
                                    to - refreshed, alpha);
        else
            kernels.uniformAlphaSpan(logo.pixels + refreshed, to - refreshed, alpha);
        refreshed = to;
    };
    forEachPlacedRow(frame, logo, x, y, [&](uint32_t *dst, std::size_t at, std::size_t count) {
        refreshUpTo(at);
        kernels.alphaBlendRow(dst, logo.pixels + at, mask ? mask->pixels + at : nullptr, count,
                              alpha);
        refreshed = at + count;
    });
    refreshUpTo(pixelCount(logo));
}

void copyLogoOpaque(const FrameBuffer &frame, const LogoImage &logo, uint32_t x, uint32_t y) {
    copyLogoOpaque(selectRowKernels(), frame, logo, x, y);
}

void blendLogo(const FrameBuffer &frame, const LogoImage &logo, uint32_t x, uint32_t y) {
    blendLogo(selectRowKernels(), frame, logo, x, y);
}

} // namespace tavrel
