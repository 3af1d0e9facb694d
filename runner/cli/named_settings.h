#pragma once

#include "runner/cli/filter_settings.h"
#include "runner/host/script_line_parser.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tavrel {

// Settings given by name on the command line, each one argument of the filter's Config line.
struct NamedSetting {
    std::size_t position;
    ScriptArgument value;
};

// The Config line that the instance's current one (as its script line callback writes it)
// becomes with the settings put in, later ones over earlier ones; a mask path turns the mask on.
bool applyNamedSettings(const std::string &currentLine, const std::vector<NamedSetting> &settings,
                        std::string &line, std::string &error);

// The settings of a Config line of either form; the short one has no mask path.
bool readConfigLine(const std::string &line, ConfigSettings &settings, std::string &error);

} // namespace tavrel
