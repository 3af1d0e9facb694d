#pragma once

#include "runner/cli/named_settings.h"
#include "runner/host/host_session.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace tavrel {

// What the runner adds to the filter's own messages, which stay as they are: why the files of
// the settings could not be used, and warnings of settings that will not show as meant. Each is
// one line for stderr, "runner: ..." without its newline, or empty when there is nothing to say.

// After the filter's start failed with message (one of its three), why, from the files.
std::string explainStartFailure(const std::string &message, const ConfigSettings &settings);

// When the logo does not fit frames of this size: where the filter draws it instead.
std::string placementWarning(const ConfigSettings &settings, int32_t frameWidth,
                             int32_t frameHeight);

// When none of frameCount frames numbered from firstFrame on shows the logo: none lies in its
// window, or the filter draws each one that does at level 0 (the first frame of a fade-in, the
// last of a fade-out, an opacity of 0); the line says which frames lie where.
std::string fadeWindowWarning(const ConfigSettings &settings, uint32_t firstFrame,
                              uint64_t frameCount);

// When the opacity is above 255: the filter draws its low 8 bits.
std::string opacityWarning(const ConfigSettings &settings);

// A pass watch that writes the placement and fade window warnings of a pass over frames
// numbered from firstFrame on to out: each as soon as the pass knows enough for it.
PassWatch settingsWarnings(const ConfigSettings &settings, uint32_t firstFrame, std::FILE *out);

} // namespace tavrel
