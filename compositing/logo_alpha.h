#pragma once

#include "compositing/logo_state.h"
#include "compositing/row_kernels.h"

namespace tavrel {

// Every alpha byte of the image becomes the low byte of level; colours stay.
void setUniformAlpha(LogoImage &image, uint32_t level);

// Alpha of pixel i becomes min(blue byte of mask pixel i, low byte of level). Nothing changes
// unless the mask fits the image.
void setMaskedAlpha(LogoImage &image, const LogoImage &mask, uint32_t level);

// The same with a given set of row kernels instead of the selected one.
void setUniformAlpha(const RowKernels &kernels, LogoImage &image, uint32_t level);
void setMaskedAlpha(const RowKernels &kernels, LogoImage &image, const LogoImage &mask,
                    uint32_t level);

// Pixels of a loaded image; 0 when it holds none.
std::size_t pixelCount(const LogoImage &image);

// The mask holds pixels, as many rows and columns as the loaded image.
bool maskFits(const LogoImage &image, const LogoImage &mask);

} // namespace tavrel
