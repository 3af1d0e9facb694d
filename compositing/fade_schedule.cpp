#include "compositing/fade_schedule.h"

#include "compositing/logo_alpha.h"
#include "compositing/logo_draw.h"
#include "compositing/round_to_int.h"

namespace tavrel {

std::optional<uint32_t> fadeLevelAt(const LogoState &data, uint32_t sourceFrame) {
    // Sums and products wrap modulo 2^32, as the settings' unsigned arithmetic does.
    const uint32_t lastFrame =
        data.startFrame + data.fadeInLength + data.duration + data.fadeOutLength;
    if (sourceFrame < data.startFrame || sourceFrame > lastFrame)
        return std::nullopt;

    const uint32_t rel = sourceFrame - data.startFrame;
    uint32_t level;
    if (rel < data.fadeInLength) {
        level = static_cast<uint32_t>(roundToInt(static_cast<double>(data.opacity * rel) /
                                                 static_cast<double>(data.fadeInLength)));
    } else if (rel < data.fadeInLength + data.duration || data.fadeOutLength == 0) {
        // A fade-out of length 0 is a cut: its only frame still has the hold level.
        level = data.opacity;
    } else {
        const uint32_t into = rel - data.fadeInLength - data.duration;
        level = data.opacity -
                static_cast<uint32_t>(roundToInt(static_cast<double>(data.opacity * into) /
                                                 static_cast<double>(data.fadeOutLength)));
    }
    return level & 0xFFu;
}

void renderLogoFrame(const RowKernels &kernels, LogoState &data, uint32_t sourceFrame,
                     const FrameBuffer &frame) {
    const std::optional<uint32_t> level = fadeLevelAt(data, sourceFrame);
    if (!level)
        return;
    if (!data.logo.pixels || (data.useMask && !maskFits(data.logo, data.mask)))
        return;

    // The alpha is refreshed only when the level changed; the blend then does it on its way.
    const bool refresh = *level != data.appliedAlpha;
    data.appliedAlpha = *level;
    if (!data.useMask && *level == 255) {
        if (refresh)
            setUniformAlpha(kernels, data.logo, *level);
        copyLogoOpaque(kernels, frame, data.logo, data.x, data.y);
    } else if (refresh) {
        blendLogoWithAlpha(kernels, frame, data.logo, data.useMask ? &data.mask : nullptr, *level,
                           data.x, data.y);
    } else {
        blendLogo(kernels, frame, data.logo, data.x, data.y);
    }
}

void renderLogoFrame(LogoState &data, uint32_t sourceFrame, const FrameBuffer &frame) {
    renderLogoFrame(selectRowKernels(), data, sourceFrame, frame);
}

} // namespace tavrel
