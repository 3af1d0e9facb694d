#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavrel {

// One argument of a script call: an integer (32 bits, written signed or unsigned) or a string
// with its escapes undone.
struct ScriptArgument {
    bool isString;
    int32_t number;
    std::string text;
};

struct ScriptCall {
    std::string function; // the name after the last '.' of an object path, e.g. "Config"
    std::vector<ScriptArgument> arguments;
};

// Parses one script statement: `Config(630,485,"C:\\logo.bmp",0)`, optionally behind an object
// path (`VirtualDub.video.filters.instance[0].Config(...)`) and followed by ';'. Inside a string
// `\\` and `\"` stand for a backslash and a double quote; any other backslash is kept as it is.
// On failure, error says what was expected where.
bool parseScriptLine(const std::string &line, ScriptCall &call, std::string &error);

} // namespace tavrel
