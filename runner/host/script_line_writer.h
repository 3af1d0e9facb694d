#pragma once

#include "runner/host/script_line_parser.h"

#include <string>

namespace tavrel {

// Writes a call as the host's script reader reads it back, and as the plug-in writes its own line:
// no blanks, integers as unsigned 32-bit decimals, each string between double quotes with a
// backslash before every backslash and double quote in it.
std::string formatScriptLine(const ScriptCall &call);

} // namespace tavrel
