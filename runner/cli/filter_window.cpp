#include "runner/cli/filter_window.h"

#include "compositing/fade_schedule.h"
#include "runner/cli/named_settings.h"

namespace tavrel {

namespace {

bool drawsAt(const LogoState &data, uint32_t rel) {
    const std::optional<uint32_t> level = fadeLevelAt(data, data.startFrame + rel);
    return level && *level > 0;
}

// The first of the window's relative frames [low, high] the logo shows in, the levels rising
// from low and the logo showing at high.
uint32_t firstShowing(const LogoState &data, uint32_t low, uint32_t high) {
    while (low < high) {
        const uint32_t middle = low + (high - low) / 2;
        if (drawsAt(data, middle))
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

// The last of [low, high], the logo showing at low and the levels falling to high.
uint32_t lastShowing(const LogoState &data, uint32_t low, uint32_t high) {
    while (low < high) {
        const uint32_t middle = high - (high - low) / 2;
        if (drawsAt(data, middle))
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

} // namespace

ChangeableFrames changeableFrames(const std::string &scriptLine) {
    ConfigSettings settings;
    std::string notConfig;
    if (!readConfigLine(scriptLine, settings, notConfig))
        return {};
    // As the filter sums it, unsigned: a window that wraps past the last frame number holds none.
    const uint32_t last = settings.start + settings.fadeIn + settings.duration + settings.fadeOut;
    if (last < settings.start || settings.opacity > 255)
        return {false, settings.start, last};
    if (settings.opacity == 0)
        return {false, 1, 0};
    // A frame drawn at level 0 blends the logo in at nothing: its colours stay as they came, so
    // the first frame of a fade-in and the last of a fade-out change none.
    LogoState data{};
    data.opacity = settings.opacity;
    data.startFrame = settings.start;
    data.fadeInLength = settings.fadeIn;
    data.duration = settings.duration;
    data.fadeOutLength = settings.fadeOut;
    const uint32_t held = settings.fadeIn + settings.duration; // shows at the full opacity
    return {false, settings.start + firstShowing(data, 0, held),
            settings.start + lastShowing(data, held, last - settings.start)};
}

} // namespace tavrel
