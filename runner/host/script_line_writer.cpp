/*
 * Joins the function name and the arguments in their order, leaving the escapes to
 * escapeScriptString; the name is written unchecked.
 */
#include "runner/host/script_line_writer.h"

#include "abi/script_strings.h"

#include <iterator>

namespace tavrel {

namespace {

void appendQuoted(std::string &line, const std::string &text) {
    line += '"';
    escapeScriptString(text.data(), text.data() + text.size(), std::back_inserter(line));
    line += '"';
}

} // namespace

std::string formatScriptLine(const ScriptCall &call) {
    std::string line = call.function + "(";
    for (std::size_t k = 0; k < call.arguments.size(); ++k) {
        if (k > 0)
            line += ',';
        const ScriptArgument &argument = call.arguments[k];
        // The cast makes -1 come out as 4294967295, which parseNumber turns back into the same 32
        // bits.
        if (argument.isString)
            appendQuoted(line, argument.text);
        else
            line += std::to_string(static_cast<uint32_t>(argument.number));
    }
    return line + ")";
}

} // namespace tavrel
