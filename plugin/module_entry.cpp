#include "plugin/module_entry.h"

namespace tavrel {

namespace {

constexpr int kDefinitionVersion = 8;
constexpr int kOldestCompatibleVersion = 4;

// The table's slot is typed for a function with a result; GCC lets void (*)() stand between.
ScriptFunctionPtr asScriptFunction(ScriptVoidFunctionPtr function) {
    return reinterpret_cast<ScriptFunctionPtr>(reinterpret_cast<void (*)()>(function));
}

} // namespace

// The nine-argument form first and the ten-argument one as its overload after it: a host that
// tries the entries last-first and lets a trailing string stand as a hint of its own (AviSynth+)
// would otherwise take a ten-argument call for the nine-argument form. VirtualDub matches the
// exact signature, whatever the order.
ScriptFunctionDef logoScriptFunctions[3] = {
    {asScriptFunction(logoScriptConfig), "Config", "0iiiiiiisi"},
    {asScriptFunction(logoScriptConfig), nullptr, "0iiiiiiisis"}, // "Config" with the mask path
    {nullptr, nullptr, nullptr},
};

CScriptObject logoScriptObject = {nullptr, logoScriptFunctions, nullptr};

FilterDefinition *logoFilterHandle = nullptr;

} // namespace tavrel

int __cdecl VirtualdubFilterModuleInit2(FilterModule *fm, const FilterFunctions *ff, int &version,
                                        int &compatibleVersion) {
    tavrel::logoFilterHandle =
        ff->addFilter(fm, &tavrel::logoFilterDefinition, sizeof(FilterDefinition));
    if (!tavrel::logoFilterHandle)
        return 1;
    version = tavrel::kDefinitionVersion;
    compatibleVersion = tavrel::kOldestCompatibleVersion;
    return 0;
}

void __cdecl VirtualdubFilterModuleDeinit(FilterModule *, const FilterFunctions *ff) {
    ff->removeFilter(tavrel::logoFilterHandle);
}
