#pragma once

#include "abi/host_abi.h"
#include "plugin/lifecycle_callbacks.h"
#include "plugin/logo_filter_data.h"
#include "plugin/script_and_description.h"

namespace tavrel {

// The module's two entry points and the static records they hand to the host, never changed
// after registration.

extern ScriptFunctionDef logoScriptFunctions[3];
extern CScriptObject logoScriptObject;

// The filter's definition with the configuration callback of the build. The record itself is
// defined where that callback is known: by the Windows module, with its dialog, and natively,
// where there is no dialog, without one.
extern FilterDefinition logoFilterDefinition;

constexpr FilterDefinition logoFilterDefinitionWith(FilterConfigProc configProc) {
    return FilterDefinition{
        nullptr, // next
        nullptr, // prev
        nullptr, // module: the host's copy carries it
        "Tavrel (1.1)",
        "Logo with alpha mask and fading",
        "Vaskorin",
        nullptr, // private_data
        sizeof(LogoFilterData),
        logoInitProc,
        nullptr, // deinitProc
        logoRunProc,
        logoParamProc,
        configProc,
        logoStringProc,
        logoStartProc,
        logoEndProc,
        &logoScriptObject,
        logoFssProc,
        nullptr, // stringProc2
        nullptr, // serializeProc
        nullptr, // deserializeProc
        nullptr, // copyProc
    };
}

// The handle the host returned when the filter was registered; null before, and after a refusal.
extern FilterDefinition *logoFilterHandle;

} // namespace tavrel

extern "C" {
// Registers the filter with the host: 0 when it took it (versions written back), 1 when not.
int __cdecl VirtualdubFilterModuleInit2(FilterModule *fm, const FilterFunctions *ff, int &version,
                                        int &compatibleVersion);
// Withdraws the registration.
void __cdecl VirtualdubFilterModuleDeinit(FilterModule *fm, const FilterFunctions *ff);
}
