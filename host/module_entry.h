#pragma once

#include "host/host_abi.h"

// The handle the host returned when the filter was registered; null before, and after a refusal.
extern FilterDefinition *logoFilterHandle;

extern "C" {
// Registers the filter with the host: 0 when it took it (versions written back), 1 when not.
int __cdecl VirtualdubFilterModuleInit2(FilterModule *fm, const FilterFunctions *ff, int &version,
                                        int &compatibleVersion);
// Withdraws the registration.
void __cdecl VirtualdubFilterModuleDeinit(FilterModule *fm, const FilterFunctions *ff);
}
