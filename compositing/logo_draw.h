#pragma once

#include "compositing/frame_buffer.h"
#include "compositing/logo_state.h"
#include "compositing/row_kernels.h"

#include <cstdint>

namespace tavrel {

// Copies the logo's pixels, all four bytes, over the frame at the placed position.
void copyLogoOpaque(const FrameBuffer &frame, const LogoImage &logo, uint32_t x, uint32_t y);

// Mixes each logo pixel into the frame by its alpha byte, rounding half up; the frame pixel's
// fourth byte becomes 0.
void blendLogo(const FrameBuffer &frame, const LogoImage &logo, uint32_t x, uint32_t y);

// The same with a given set of row kernels instead of the selected one.
void copyLogoOpaque(const RowKernels &kernels, const FrameBuffer &frame, const LogoImage &logo,
                    uint32_t x, uint32_t y);
void blendLogo(const RowKernels &kernels, const FrameBuffer &frame, const LogoImage &logo,
               uint32_t x, uint32_t y);

// In one pass over the logo: its alpha set as setMaskedAlpha (mask given) or setUniformAlpha (mask
// null) sets it, and the logo blended as blendLogo blends it, each row while it is in the cache.
// Nothing changes when the mask does not fit the logo.
void blendLogoWithAlpha(const RowKernels &kernels, const FrameBuffer &frame, LogoImage &logo,
                        const LogoImage *mask, uint32_t level, uint32_t x, uint32_t y);

} // namespace tavrel
