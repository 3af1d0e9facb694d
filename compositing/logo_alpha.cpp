#include "logo_alpha.h"

#include <algorithm>
#include <cstddef>

namespace {

std::size_t pixelCount(const LogoImage &image) {
    if (image.width <= 0 || image.height <= 0 || !image.pixels)
        return 0;
    return static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
}

} // namespace

void setUniformAlpha(LogoImage &image, uint32_t level) {
    const uint32_t alpha = (level & 0xFFu) << 24;
    const std::size_t count = pixelCount(image);
    for (std::size_t i = 0; i < count; ++i)
        image.pixels[i] = (image.pixels[i] & 0x00FFFFFFu) | alpha;
}

void setMaskedAlpha(LogoImage &image, const LogoImage &mask, uint32_t level) {
    const uint32_t cap = level & 0xFFu;
    const std::size_t count = pixelCount(image);
    for (std::size_t i = 0; i < count; ++i) {
        const uint32_t alpha = std::min(mask.pixels[i] & 0xFFu, cap);
        image.pixels[i] = (image.pixels[i] & 0x00FFFFFFu) | (alpha << 24);
    }
}
