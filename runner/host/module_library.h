#pragma once

// Windows only: a filter module loaded from its file.

#include "runner/host/host_session.h"

#include <string>

namespace tavrel {

struct ModuleLibrary {
    HMODULE handle = nullptr;
    // 32-bit: the module's .eh_frame, registered with the runner's unwinder. The 64-bit system
    // unwinder reads the module's own tables.
    void *unwindTable = nullptr;
    ModuleEntryPoints entry{};
};

// Loads the DLL and finds its two entry points. Also registers the common controls that a
// module's dialog relies on the host process for.
bool loadModuleLibrary(const std::string &path, ModuleLibrary &library, std::string &error);
void unloadModuleLibrary(ModuleLibrary &library);

} // namespace tavrel
