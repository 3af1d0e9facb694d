#pragma once

#include "runner/script_line_parser.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Settings given by name on the command line, each one argument of the filter's script line
// Config(x, y, opacity, start, fade-in, duration, fade-out, "logo", use mask[, "mask"]).
struct NamedSettingOption {
    const char *name; // "--x"
    std::size_t position;
    bool isPath;
    uint32_t maximum; // for numbers
};

// The option of this name; null when there is none.
const NamedSettingOption *findNamedSettingOption(const std::string &name);

struct NamedSetting {
    std::size_t position;
    ScriptArgument value;
};

// The Config line that the instance's current one (as its script line callback writes it)
// becomes with the settings put in, later ones over earlier ones; a mask path turns the mask on.
bool applyNamedSettings(const std::string &currentLine, const std::vector<NamedSetting> &settings,
                        std::string &line, std::string &error);
