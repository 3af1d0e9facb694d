#include "runner/cli/filter_window.h"

#include "runner/cli/named_settings.h"

namespace tavrel {

ChangeableFrames changeableFrames(const std::string &scriptLine) {
    ConfigSettings settings;
    std::string notConfig;
    if (!readConfigLine(scriptLine, settings, notConfig))
        return {};
    // As the filter sums it, unsigned: a window that wraps past the last frame number holds none.
    const uint32_t last = settings.start + settings.fadeIn + settings.duration + settings.fadeOut;
    return {false, settings.start, last};
}

} // namespace tavrel
