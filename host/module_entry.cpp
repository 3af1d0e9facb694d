#include "host/module_entry.h"

#include "host/filter_definition.h"

FilterDefinition *logoFilterHandle = nullptr;

namespace {
constexpr int kDefinitionVersion = 8;
constexpr int kOldestCompatibleVersion = 4;
} // namespace

int __cdecl VirtualdubFilterModuleInit2(FilterModule *fm, const FilterFunctions *ff, int &version,
                                        int &compatibleVersion) {
    logoFilterHandle = ff->addFilter(fm, &logoFilterDefinition, sizeof(FilterDefinition));
    if (!logoFilterHandle)
        return 1;
    version = kDefinitionVersion;
    compatibleVersion = kOldestCompatibleVersion;
    return 0;
}

void __cdecl VirtualdubFilterModuleDeinit(FilterModule *, const FilterFunctions *ff) {
    ff->removeFilter(logoFilterHandle);
}
