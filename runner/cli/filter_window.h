#pragma once

// The source frames the filter can change, from its settings: those of its logo's window, from
// its start to the last frame of its fade-out.

#include "runner/host/changeable_frames.h"

#include <string>

namespace tavrel {

// The window of the filter's Config line; every frame when the line is none.
ChangeableFrames changeableFrames(const std::string &scriptLine);

} // namespace tavrel
