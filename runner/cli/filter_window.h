#pragma once

// The source frames the filter can change, from its settings: those of its logo's window that
// it draws at a level above 0.

#include "runner/host/changeable_frames.h"

#include <string>

namespace tavrel {

// The window of the filter's Config line; every frame when the line is none.
ChangeableFrames changeableFrames(const std::string &scriptLine);

} // namespace tavrel
