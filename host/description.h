#pragma once

#include "host/host_abi.h"

// The longest description, seven ten-digit numbers and a 259-character name, with its terminator.
constexpr int kDescriptionCapacity = 358;

// Writes the line the host shows for the instance in its filter list, at most
// kDescriptionCapacity bytes: the host passes no length, and its buffer is larger.
void __cdecl logoStringProc(const FilterActivation *fa, const FilterFunctions *ff, char *buf);
