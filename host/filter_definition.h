#pragma once

#include "host/host_abi.h"

// The static records handed to the host at registration; never changed afterwards.
extern FilterDefinition logoFilterDefinition;
extern CScriptObject logoScriptObject;
extern ScriptFunctionDef logoScriptFunctions[3];
