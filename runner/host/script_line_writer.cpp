#include "runner/host/script_line_writer.h"

namespace tavrel {

namespace {

void appendQuoted(std::string &line, const std::string &text) {
    line += '"';
    for (char c : text) {
        if (c == '\\' || c == '"')
            line += '\\';
        line += c;
    }
    line += '"';
}

} // namespace

std::string formatScriptLine(const ScriptCall &call) {
    std::string line = call.function + "(";
    for (std::size_t k = 0; k < call.arguments.size(); ++k) {
        if (k > 0)
            line += ',';
        const ScriptArgument &argument = call.arguments[k];
        if (argument.isString)
            appendQuoted(line, argument.text);
        else
            line += std::to_string(static_cast<uint32_t>(argument.number));
    }
    return line + ")";
}

} // namespace tavrel
