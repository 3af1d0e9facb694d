#include "runner/named_settings.h"

#include "runner/script_line_writer.h"

namespace {

constexpr std::size_t kLogoPath = 7;
constexpr std::size_t kUseMask = 8;
constexpr std::size_t kMaskPath = 9;
constexpr uint32_t kAnyNumber = 0xFFFFFFFFu;

const NamedSettingOption kOptions[] = {
    {"--x", 0, false, kAnyNumber},        {"--y", 1, false, kAnyNumber},
    {"--opacity", 2, false, 255},         {"--start", 3, false, kAnyNumber},
    {"--fade-in", 4, false, kAnyNumber},  {"--duration", 5, false, kAnyNumber},
    {"--fade-out", 6, false, kAnyNumber}, {"--logo", kLogoPath, true, 0},
    {"--mask", kMaskPath, true, 0},
};

} // namespace

const NamedSettingOption *findNamedSettingOption(const std::string &name) {
    for (const NamedSettingOption &option : kOptions)
        if (name == option.name)
            return &option;
    return nullptr;
}

bool applyNamedSettings(const std::string &currentLine, const std::vector<NamedSetting> &settings,
                        std::string &line, std::string &error) {
    ScriptCall call;
    if (!parseScriptLine(currentLine, call, error) || call.function != "Config" ||
        call.arguments.size() < kMaskPath || call.arguments.size() > kMaskPath + 1) {
        error = "named settings need the filter's Config line of nine or ten arguments; it wrote " +
                currentLine;
        return false;
    }
    for (const NamedSetting &setting : settings) {
        if (setting.position == kMaskPath) {
            call.arguments.resize(kMaskPath + 1);
            call.arguments[kUseMask] = ScriptArgument{false, 1, ""};
        }
        call.arguments[setting.position] = setting.value;
    }
    line = formatScriptLine(call);
    return true;
}
