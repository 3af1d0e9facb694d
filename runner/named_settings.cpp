/*
 * Reads and edits the script line that holds a filter's settings. Option names map to argument
 * positions through a table; both the editing and the reading function first parse the line and
 * check its shape, then address arguments by fixed position. That check is what makes the indexing
 * valid, so a change to the argument layout has to be made in the table, the check and the reader
 * together.
 */
#include "runner/named_settings.h"

#include "runner/script_line_writer.h"

namespace {

constexpr uint32_t kAnyNumber = 0xFFFFFFFFu;

const NamedSettingOption kOptions[] = {
    {"--x", 0, false, kAnyNumber},          {"--y", 1, false, kAnyNumber},
    {"--opacity", 2, false, 255},           {"--start", 3, false, kAnyNumber},
    {"--fade-in", 4, false, kAnyNumber},    {"--duration", 5, false, kAnyNumber},
    {"--fade-out", 6, false, kAnyNumber},   {"--logo", kLogoPathArgument, true, 0},
    {"--mask", kMaskPathArgument, true, 0},
};

} // namespace

const NamedSettingOption *findNamedSettingOption(const std::string &name) {
    for (const NamedSettingOption &option : kOptions)
        if (name == option.name)
            return &option;
    return nullptr;
}

namespace {

// Strings where the paths go and numbers elsewhere: the line the filter's script function takes.
bool parseConfigLine(const std::string &line, ScriptCall &call) {
    std::string error;
    // The highest position is 9, so a size of 9 (no mask path) or 10 passes and anything else is
    // refused.
    if (!parseScriptLine(line, call, error) || call.function != "Config" ||
        call.arguments.size() < kMaskPathArgument || call.arguments.size() > kMaskPathArgument + 1)
        return false;
    // The types must match too: positions 7 and 9 hold strings, all others numbers.
    for (std::size_t k = 0; k < call.arguments.size(); ++k)
        if (call.arguments[k].isString != (k == kLogoPathArgument || k == kMaskPathArgument))
            return false;
    return true;
}

std::string notAConfigLine(const std::string &line) {
    return "named settings need the filter's Config line of nine or ten arguments; it wrote " +
           line;
}

} // namespace

bool applyNamedSettings(const std::string &currentLine, const std::vector<NamedSetting> &settings,
                        std::string &line, std::string &error) {
    ScriptCall call;
    if (!parseConfigLine(currentLine, call)) {
        error = notAConfigLine(currentLine);
        return false;
    }
    for (const NamedSetting &setting : settings) {
        // A nine-argument line has no position 9 yet, so it is grown to ten before the path is
        // stored there. Argument 8 becomes the number 1 to switch the mask on.
        if (setting.position == kMaskPathArgument) {
            call.arguments.resize(kMaskPathArgument + 1);
            call.arguments[kUseMaskArgument] = ScriptArgument{false, 1, ""};
        }
        // Positions 0 to 8 exist in every line that passed the check, and 9 after the resize
        // above. A position given twice keeps the later value.
        call.arguments[setting.position] = setting.value;
    }
    line = formatScriptLine(call);
    return true;
}

bool readConfigLine(const std::string &line, ConfigSettings &settings, std::string &error) {
    ScriptCall call;
    if (!parseConfigLine(line, call)) {
        error = notAConfigLine(line);
        return false;
    }
    const auto number = [&](std::size_t k) {
        return static_cast<uint32_t>(call.arguments[k].number);
    };
    // The order follows the fields of ConfigSettings, not names: swapping two numbers would still
    // compile.
    settings = {number(0),
                number(1),
                number(2),
                number(3),
                number(4),
                number(5),
                number(6),
                call.arguments[kLogoPathArgument].text,
                number(kUseMaskArgument) != 0,
                call.arguments.size() > kMaskPathArgument ? call.arguments[kMaskPathArgument].text
                                                          : ""};
    return true;
}
