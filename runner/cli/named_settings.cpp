/*
 * Edits and reads the filter's Config line by argument position. Both public functions go through
 * one parser, which accepts a line only when its length and the kind of each argument fit
 * kFilterSettings, so the code after it can index the arguments without checking again. One
 * function puts named settings into the line and formats it anew, the other spreads the arguments
 * over a ConfigSettings.
 */
#include "runner/cli/named_settings.h"

#include "runner/host/script_line_writer.h"

namespace tavrel {

namespace {

// Of either length, a string where each path goes and a number elsewhere: the line the
// filter's script function takes.
bool parseConfigLine(const std::string &line, ScriptCall &call) {
    std::string error;
    // The parser's own error is dropped, as callers report the whole line instead. The length is
    // checked before the loop, which indexes kFilterSettings by argument.
    if (!parseScriptLine(line, call, error) || call.function != "Config" ||
        call.arguments.size() < kShortLineLength || call.arguments.size() > kSettingCount)
        return false;
    for (std::size_t k = 0; k < call.arguments.size(); ++k)
        if (call.arguments[k].isString != (kFilterSettings[k].kind == SettingKind::Path))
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
        // A nine-argument line has no place for a mask path, so the list grows before the
        // assignment below indexes it.
        if (setting.position == kMaskPathArgument) {
            call.arguments.resize(kSettingCount);
            call.arguments[kUseMaskArgument] = ScriptArgument{false, 1, ""};
        }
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
    // Starting from defaults keeps a mask path of an earlier read from surviving a short line.
    settings = ConfigSettings{};
    for (std::size_t k = 0; k < call.arguments.size(); ++k) {
        const FilterSetting &setting = kFilterSettings[k];
        if (setting.kind == SettingKind::Path)
            settings.*setting.path = call.arguments[k].text;
        else
            settings.*setting.number = static_cast<uint32_t>(call.arguments[k].number);
    }
    return true;
}

} // namespace tavrel
