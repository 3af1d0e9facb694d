/*
 * Hands the plug-in's static filter definition to the host in the init entry point and withdraws
 * it at deinit, through a global handle that links the two calls. Both rows of the script table
 * lead to one function, which tells the forms apart by argument count.
 */
#include "host/module_entry.h"

namespace {

constexpr int kDefinitionVersion = 8;
constexpr int kOldestCompatibleVersion = 4;

// The table's slot is typed for a function with a result; GCC lets void (*)() stand between.
ScriptFunctionPtr asScriptFunction(ScriptVoidFunctionPtr function) {
    return reinterpret_cast<ScriptFunctionPtr>(reinterpret_cast<void (*)()>(function));
}

} // namespace

// The null name marks the second row as an overload of the row before it, and the all-null row
// ends the table.
ScriptFunctionDef logoScriptFunctions[3] = {
    {asScriptFunction(logoScriptConfig), "Config", "0iiiiiiisis"},
    {asScriptFunction(logoScriptConfig), nullptr, "0iiiiiiisi"}, // "Config" without the mask path
    {nullptr, nullptr, nullptr},
};

CScriptObject logoScriptObject = {nullptr, logoScriptFunctions, nullptr};

FilterDefinition *logoFilterHandle = nullptr;

int __cdecl VirtualdubFilterModuleInit2(FilterModule *fm, const FilterFunctions *ff, int &version,
                                        int &compatibleVersion) {
    logoFilterHandle = ff->addFilter(fm, &logoFilterDefinition, sizeof(FilterDefinition));
    if (!logoFilterHandle)
        return 1;
    // Written only once the host has accepted the filter; after a refusal the caller's variables
    // stay as they were.
    version = kDefinitionVersion;
    compatibleVersion = kOldestCompatibleVersion;
    return 0;
}

void __cdecl VirtualdubFilterModuleDeinit(FilterModule *, const FilterFunctions *ff) {
    ff->removeFilter(logoFilterHandle);
}
