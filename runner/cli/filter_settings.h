#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace tavrel {

// The filter's settings as the runner knows them, declared once: each is one argument of the
// filter's script line, Config(x, y, opacity, start, fade-in, duration, fade-out, "logo",
// use mask[, "mask"]). The named options, the usage, the reading of Config lines and the warnings
// come from this table. The plug-in keeps its own record and defaults, as a module the runner may
// load from a file; a test holds the two together, and the README's table of settings too.

enum class SettingKind { Number, Switch, Path };

// The settings of one Config line, as the filter's script function takes them.
struct ConfigSettings {
    uint32_t x, y, opacity, start, fadeIn, duration, fadeOut;
    std::string logoPath;
    uint32_t useMask; // on when not 0
    std::string maskPath;
};

struct FilterSetting {
    const char *name;      // a number's or a path's option is --name; the switch has none
    SettingKind kind;      // a number or the switch is a number in the line, a path a string
    uint32_t defaultValue; // a new instance's; a path's default is none
    uint32_t maximum;      // the largest number the option takes, from 0
    const char *help;      // the usage's text, its range and default added
    uint32_t ConfigSettings::*number; // where ConfigSettings keeps it, by kind
    std::string ConfigSettings::*path;
};

constexpr uint32_t kAnyNumber = UINT32_MAX;

// In the order of the line: a setting's index is its argument's position.
inline constexpr FilterSetting kFilterSettings[] = {
    {"x", SettingKind::Number, 630, kAnyNumber,
     "the logo's left edge, in pixels from the frame's left edge", &ConfigSettings::x, nullptr},
    {"y", SettingKind::Number, 485, kAnyNumber,
     "the logo's top edge, in pixels from the frame's top edge", &ConfigSettings::y, nullptr},
    {"opacity", SettingKind::Number, 200, 255, "the logo's opacity while it is held",
     &ConfigSettings::opacity, nullptr},
    {"start", SettingKind::Number, 25, kAnyNumber, "the source frame where the fade-in begins",
     &ConfigSettings::start, nullptr},
    {"fade-in", SettingKind::Number, 50, kAnyNumber, "frames over which the logo fades in",
     &ConfigSettings::fadeIn, nullptr},
    {"duration", SettingKind::Number, 125, kAnyNumber, "frames the logo is held at its opacity",
     &ConfigSettings::duration, nullptr},
    {"fade-out", SettingKind::Number, 50, kAnyNumber, "frames over which the logo fades out",
     &ConfigSettings::fadeOut, nullptr},
    {"logo", SettingKind::Path, 0, 0,
     "the logo image: a 24-bit BMP as the filter reads it, or a PNG, JPEG, GIF, TGA or other "
     "BMP, which the runner converts; an alpha channel becomes the mask",
     nullptr, &ConfigSettings::logoPath},
    {"use-mask", SettingKind::Switch, 0, 1, "whether the mask caps the logo's alpha",
     &ConfigSettings::useMask, nullptr},
    {"mask", SettingKind::Path, 0, 0,
     "a mask image of the logo's size, its blue channel capping the logo's alpha; turns the "
     "mask on",
     nullptr, &ConfigSettings::maskPath},
};

constexpr std::size_t kSettingCount = std::size(kFilterSettings);
// The line's short form, of nine arguments, ends before the mask path.
constexpr std::size_t kShortLineLength = kSettingCount - 1;

// The position of the setting of this name; kSettingCount for none.
constexpr std::size_t settingPosition(std::string_view name) {
    std::size_t k = 0;
    while (k < kSettingCount && name != kFilterSettings[k].name)
        ++k;
    return k;
}

constexpr std::size_t kLogoPathArgument = settingPosition("logo");
constexpr std::size_t kUseMaskArgument = settingPosition("use-mask");
constexpr std::size_t kMaskPathArgument = settingPosition("mask");
static_assert(kLogoPathArgument < kSettingCount && kUseMaskArgument < kSettingCount,
              "the logo and the switch are settings");
static_assert(kMaskPathArgument == kShortLineLength, "the short form ends before the mask path");

// The switch is set through its path: --mask turns the mask on.
constexpr bool hasOption(const FilterSetting &setting) {
    return setting.kind != SettingKind::Switch;
}

inline std::string optionName(const FilterSetting &setting) {
    return std::string("--") + setting.name;
}

// What its option's value is called, and its default, as the usage and the README show them:
// "N" and "630", "PATH" and "none".
inline const char *valueName(const FilterSetting &setting) {
    return setting.kind == SettingKind::Path ? "PATH" : "N";
}

inline std::string defaultText(const FilterSetting &setting) {
    return setting.kind == SettingKind::Path ? "none" : std::to_string(setting.defaultValue);
}

} // namespace tavrel
