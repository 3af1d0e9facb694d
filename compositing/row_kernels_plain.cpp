#include "compositing/row_kernels.h"

#include <algorithm>
#include <cstring>

namespace tavrel {

namespace {

uint32_t blendChannel(uint32_t logo, uint32_t frame, uint32_t alpha) {
    // Adding 127 rounds to nearest: logo 200 over frame 100 at alpha 128 gives (25600 + 12700 +
    // 127) / 255 = 150.
    return (logo * alpha + frame * (255 - alpha) + 127) / 255;
}

uint32_t blendPixel(uint32_t logo, uint32_t frame) {
    const uint32_t a = logo >> 24;
    const uint32_t blue = blendChannel(logo & 0xFF, frame & 0xFF, a);
    const uint32_t green = blendChannel((logo >> 8) & 0xFF, (frame >> 8) & 0xFF, a);
    const uint32_t red = blendChannel((logo >> 16) & 0xFF, (frame >> 16) & 0xFF, a);
    return blue | (green << 8) | (red << 16);
}

void blendRow(uint32_t *dst, const uint32_t *src, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        dst[i] = blendPixel(src[i], dst[i]);
}

void copyRow(uint32_t *dst, const uint32_t *src, std::size_t count) {
    std::memcpy(dst, src, count * sizeof(uint32_t));
}

void uniformAlphaSpan(uint32_t *pixels, std::size_t count, uint8_t alpha) {
    const uint32_t top = static_cast<uint32_t>(alpha) << 24;
    for (std::size_t i = 0; i < count; ++i)
        pixels[i] = (pixels[i] & 0x00FFFFFFu) | top;
}

void maskedAlphaSpan(uint32_t *pixels, const uint32_t *mask, std::size_t count, uint8_t cap) {
    for (std::size_t i = 0; i < count; ++i) {
        // With cap 200, a mask blue of 180 stays 180 and 230 becomes 200.
        const uint32_t alpha = std::min<uint32_t>(mask[i] & 0xFFu, cap);
        pixels[i] = (pixels[i] & 0x00FFFFFFu) | (alpha << 24);
    }
}

// Row by row, so that the logo's row is still in the cache for the blend.
void alphaBlendRow(uint32_t *dst, uint32_t *logo, const uint32_t *mask, std::size_t count,
                   uint8_t level) {
    // The alpha must be written first, because blendRow reads it back from the logo.
    if (mask)
        maskedAlphaSpan(logo, mask, count, level);
    else
        uniformAlphaSpan(logo, count, level);
    blendRow(dst, logo, count);
}

} // namespace

// Filled by position: blendRow and copyRow share a signature, so swapping them would still
// compile.
const RowKernels kPlainRowKernels = {"plain",          blendRow,        copyRow,
                                     uniformAlphaSpan, maskedAlphaSpan, alphaBlendRow};

} // namespace tavrel
