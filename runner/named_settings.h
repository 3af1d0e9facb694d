#pragma once

#include "runner/script_line_parser.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Settings given by name on the command line, each one argument of the filter's script line
// Config(x, y, opacity, start, fade-in, duration, fade-out, "logo", use mask[, "mask"]).
constexpr std::size_t kLogoPathArgument = 7;
constexpr std::size_t kUseMaskArgument = 8;
constexpr std::size_t kMaskPathArgument = 9;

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

// The settings of a Config line as the filter's script function takes them: the nine-argument
// form has no mask path.
struct ConfigSettings {
    uint32_t x, y, opacity, start, fadeIn, duration, fadeOut;
    std::string logoPath;
    bool useMask;
    std::string maskPath;
};

bool readConfigLine(const std::string &line, ConfigSettings &settings, std::string &error);
