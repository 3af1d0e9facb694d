#pragma once

#include "abi/host_abi.h"

namespace tavrel {

// The instance's settings as text: the "Config" script line the host stores in its jobs, the
// script function that replays it, and the description in the host's filter list.

// Writes the instance's settings as a "Config(...)" line into buf, at most bufLength bytes with
// the terminator (always terminated when bufLength >= 1). Returns true.
bool __cdecl logoFssProc(FilterActivation *fa, const FilterFunctions *ff, char *buf, int bufLength);

// The script function "Config", nine or ten arguments: stores them into the instance.
void __cdecl logoScriptConfig(IScriptInterpreter *interpreter, void *activation, CScriptValue *argv,
                              int argc);

// The longest description, seven ten-digit numbers and a 259-character name, with its terminator.
constexpr int kDescriptionCapacity = 358;

// Writes the line the host shows for the instance in its filter list, at most
// kDescriptionCapacity bytes: the host passes no length, and its buffer is larger.
void __cdecl logoStringProc(const FilterActivation *fa, const FilterFunctions *ff, char *buf);

// Copies source into destination with a backslash before every backslash and double quote, so
// it can stand inside a quoted script string. destination holds 2 * strlen(source) + 1 bytes.
void escapeScriptString(char *destination, const char *source);

// The file name within path: what follows its last colon or backslash, or the whole path.
const char *fileNamePart(const char *path);

} // namespace tavrel
