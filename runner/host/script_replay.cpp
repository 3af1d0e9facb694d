/*
 * Finds the table entry that fits a parsed call and calls it with the arguments converted.
 * callScriptFunction checks neither their count nor their kinds, so it needs an entry that
 * findScriptFunction returned for the same call.
 */
#include "runner/host/script_replay.h"

#include <cstring>
#include <vector>

namespace tavrel {

namespace {

bool argumentsMatch(const char *argList, const ScriptCall &call) {
    // The list "0iis" leaves "iis", which fits two integers followed by a string.
    const char *kinds = argList + 1; // after the result type
    if (std::strlen(kinds) != call.arguments.size())
        return false;
    for (std::size_t k = 0; k < call.arguments.size(); ++k)
        if (kinds[k] != (call.arguments[k].isString ? 's' : 'i'))
            return false;
    return true;
}

} // namespace

const ScriptFunctionDef *findScriptFunction(const CScriptObject &object, const ScriptCall &call) {
    const char *name = nullptr;
    // A null arg_list ends the table; a null name cannot, as it marks a further form of the same
    // function.
    for (const ScriptFunctionDef *entry = object.func_list; entry && entry->arg_list; ++entry) {
        if (entry->name)
            name = entry->name;
        if (name && call.function == name && argumentsMatch(entry->arg_list, call))
            return entry;
    }
    return nullptr;
}

void callScriptFunction(const ScriptFunctionDef &entry, FilterActivation &activation,
                        ScriptCall &call) {
    const std::size_t count = call.arguments.size();
    // Sized in full beforehand: values keeps addresses of these elements, which growing the vector
    // would invalidate.
    std::vector<char *> texts(count, nullptr);
    std::vector<CScriptValue> values(count, CScriptValue{});
    for (std::size_t k = 0; k < count; ++k) {
        ScriptArgument &argument = call.arguments[k];
        if (argument.isString) {
            // Points into the call's own text, not a copy, so the call must stay unchanged until
            // the function returns.
            texts[k] = argument.text.data();
            values[k].type = kScriptString;
            values[k].u.s = &texts[k];
        } else {
            values[k].type = kScriptInt;
            values[k].u.i = argument.number;
        }
    }
    const auto function = reinterpret_cast<ScriptVoidFunctionPtr>(
        reinterpret_cast<void (*)()>(entry.func_ptr)); // stored with a cast, taken back with one
    function(nullptr, &activation, values.data(), static_cast<int>(count));
}

} // namespace tavrel
