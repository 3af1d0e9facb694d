#include "logo_alpha.h"

#include <cstddef>

namespace {

std::size_t pixelCount(const LogoImage &image) {
    if (image.width <= 0 || image.height <= 0 || !image.pixels)
        return 0;
    return static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
}

} // namespace

void setUniformAlpha(const RowKernels &kernels, LogoImage &image, uint32_t level) {
    kernels.uniformAlphaSpan(image.pixels, pixelCount(image), static_cast<uint8_t>(level));
}

void setMaskedAlpha(const RowKernels &kernels, LogoImage &image, const LogoImage &mask,
                    uint32_t level) {
    kernels.maskedAlphaSpan(image.pixels, mask.pixels, pixelCount(image),
                            static_cast<uint8_t>(level));
}

void setUniformAlpha(LogoImage &image, uint32_t level) {
    setUniformAlpha(selectRowKernels(), image, level);
}

void setMaskedAlpha(LogoImage &image, const LogoImage &mask, uint32_t level) {
    setMaskedAlpha(selectRowKernels(), image, mask, level);
}
