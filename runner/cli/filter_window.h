#pragma once

// The source frames the filter can change, from its settings: those of its logo's window that
// it draws at a level above 0.

#include "compositing/logo_state.h"
#include "runner/cli/filter_settings.h"
#include "runner/host/changeable_frames.h"

namespace tavrel {

// The filter's state for its fade schedule, from the settings of its Config line.
LogoState fadeStateOf(const ConfigSettings &settings);

// The frames of the window of the filter's Config line that it draws above level 0.
ChangeableFrames changeableFrames(const ConfigSettings &settings);

} // namespace tavrel
