#pragma once

#include "logo_filter_data.h"
#include "row_kernels.h"

// Every alpha byte of the image becomes the low byte of level; colours stay.
void setUniformAlpha(LogoImage &image, uint32_t level);

// Alpha of pixel i becomes min(blue byte of mask pixel i, low byte of level). The mask is walked
// in step with the image; the caller guarantees both have the same size.
void setMaskedAlpha(LogoImage &image, const LogoImage &mask, uint32_t level);

// The same with a given set of row kernels instead of the selected one.
void setUniformAlpha(const RowKernels &kernels, LogoImage &image, uint32_t level);
void setMaskedAlpha(const RowKernels &kernels, LogoImage &image, const LogoImage &mask,
                    uint32_t level);
