#include "runner/cli/filter_window.h"

#include "compositing/fade_schedule.h"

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

LogoState fadeStateOf(const ConfigSettings &settings) {
    LogoState state{};
    state.opacity = settings.opacity;
    state.startFrame = settings.start;
    state.fadeInLength = settings.fadeIn;
    state.duration = settings.duration;
    state.fadeOutLength = settings.fadeOut;
    return state;
}

ChangeableFrames changeableFrames(const ConfigSettings &settings) {
    // As the filter sums it, unsigned: a window that wraps past the last frame number holds none.
    const uint32_t last = settings.start + settings.fadeIn + settings.duration + settings.fadeOut;
    if (last < settings.start || settings.opacity > 255)
        return {false, settings.start, last};
    if (settings.opacity == 0)
        return {false, 1, 0};
    // A frame drawn at level 0 blends the logo in at nothing: its colours stay as they came, so
    // the first frame of a fade-in and the last of a fade-out change none.
    const LogoState data = fadeStateOf(settings);
    const uint32_t held = settings.fadeIn + settings.duration; // shows at the full opacity
    return {false, settings.start + firstShowing(data, 0, held),
            settings.start + lastShowing(data, held, last - settings.start)};
}

} // namespace tavrel
