#pragma once

#include "abi/host_abi.h"
#include "runner/host/script_line_parser.h"

namespace tavrel {

// The entry the host calls for a script call: among the entries named like the call (an entry
// without a name continues the name before it), the first whose argument list has the call's
// count and kinds of arguments ('i' integer, 's' string). Null when none has.
const ScriptFunctionDef *findScriptFunction(const CScriptObject &object, const ScriptCall &call);

// Calls a function without result ("0" list) with the call's arguments laid out as the host
// lays out CScriptValues: an integer in u.i, a string as the address of a pointer to its text.
void callScriptFunction(const ScriptFunctionDef &entry, FilterActivation &activation,
                        ScriptCall &call);

} // namespace tavrel
