#pragma once

#include "host/host_abi.h"

// Writes the instance's settings as a "Config(...)" line into buf, at most bufLength bytes with
// the terminator (always terminated when bufLength >= 1). Returns true.
bool __cdecl logoFssProc(FilterActivation *fa, const FilterFunctions *ff, char *buf, int bufLength);

// The script function "Config", nine or ten arguments: stores them into the instance.
void __cdecl logoScriptConfig(IScriptInterpreter *interpreter, void *activation, CScriptValue *argv,
                              int argc);
