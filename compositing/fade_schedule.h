#pragma once

#include "compositing/frame_buffer.h"
#include "compositing/logo_state.h"
#include "compositing/row_kernels.h"

#include <cstdint>
#include <optional>

namespace tavrel {

// The logo's alpha level (0 to 255) in a source frame, or nothing when the frame lies outside the
// window startFrame .. startFrame + fadeInLength + duration + fadeOutLength.
std::optional<uint32_t> fadeLevelAt(const LogoState &data, uint32_t sourceFrame);

// The per-frame procedure: brings the logo's alpha in line with the frame's level (only when the
// level changed) and draws the logo into the frame. Frames outside the window stay untouched.
void renderLogoFrame(LogoState &data, uint32_t sourceFrame, const FrameBuffer &frame);

// The same with a given set of row kernels instead of the selected one.
void renderLogoFrame(const RowKernels &kernels, LogoState &data, uint32_t sourceFrame,
                     const FrameBuffer &frame);

} // namespace tavrel
