/*
 * Sets the alpha of a whole image in one kernel call, since rows without gaps make it a single run
 * of pixels.
 */
#include "compositing/logo_alpha.h"

#include <cstddef>

namespace tavrel {

std::size_t pixelCount(const LogoImage &image) {
    // Checked before the casts, where a negative size would turn into a huge count.
    if (image.width <= 0 || image.height <= 0 || !image.pixels)
        return 0;
    // Widened before multiplying: 50000 x 50000 is past int32_t but fits size_t.
    return static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
}

bool maskFits(const LogoImage &image, const LogoImage &mask) {
    // The image's own pointer goes untested here; pixelCount gives 0 for a null one.
    return mask.pixels && mask.width == image.width && mask.height == image.height;
}

void setUniformAlpha(const RowKernels &kernels, LogoImage &image, uint32_t level) {
    kernels.uniformAlphaSpan(image.pixels, pixelCount(image), static_cast<uint8_t>(level));
}

void setMaskedAlpha(const RowKernels &kernels, LogoImage &image, const LogoImage &mask,
                    uint32_t level) {
    // The mask is walked in step with the image: one of another size would be read past its end.
    if (!maskFits(image, mask))
        return;
    // At level 200, mask blue 255 gives alpha 200 and blue 90 gives 90.
    kernels.maskedAlphaSpan(image.pixels, mask.pixels, pixelCount(image),
                            static_cast<uint8_t>(level));
}

void setUniformAlpha(LogoImage &image, uint32_t level) {
    setUniformAlpha(selectRowKernels(), image, level);
}

void setMaskedAlpha(LogoImage &image, const LogoImage &mask, uint32_t level) {
    setMaskedAlpha(selectRowKernels(), image, mask, level);
}

} // namespace tavrel
