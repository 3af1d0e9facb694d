#include "runner/module_library.h"

#include <commctrl.h>

#include <cstring>

// libgcc's unwinder, linked statically into the runner.
extern "C" void __register_frame(void *begin);
extern "C" void __deregister_frame(void *begin);

namespace {

// The host throws its exceptions through a module's frames. The module carries its own copy of
// the unwinder, which the runner's knows nothing of: the runner's must be given the module's
// frame table to do the same. A stripped image names it ".eh_fram" (eight characters at most).
void *findUnwindTable(HMODULE module) {
    auto *base = reinterpret_cast<unsigned char *>(module);
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const IMAGE_SECTION_HEADER *section = IMAGE_FIRST_SECTION(nt);
    for (WORD k = 0; k < nt->FileHeader.NumberOfSections; ++k, ++section)
        if (std::memcmp(section->Name, ".eh_fram", 8) == 0)
            return base + section->VirtualAddress;
    return nullptr;
}

} // namespace

bool loadModuleLibrary(const std::string &path, ModuleLibrary &library, std::string &error) {
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                        ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);

    library = ModuleLibrary{};
    library.handle = LoadLibraryA(path.c_str());
    if (!library.handle) {
        error = path + ": cannot load the module (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    library.entry.instance = library.handle;
    library.entry.init = reinterpret_cast<FilterModuleInitProc>(reinterpret_cast<void (*)()>(
        GetProcAddress(library.handle, "VirtualdubFilterModuleInit2")));
    library.entry.deinit = reinterpret_cast<FilterModuleDeinitProc>(reinterpret_cast<void (*)()>(
        GetProcAddress(library.handle, "VirtualdubFilterModuleDeinit")));
    if (!library.entry.init || !library.entry.deinit) {
        error = path + ": exports no VirtualdubFilterModuleInit2 and VirtualdubFilterModuleDeinit";
        unloadModuleLibrary(library);
        return false;
    }
    library.unwindTable = findUnwindTable(library.handle);
    if (library.unwindTable)
        __register_frame(library.unwindTable);
    library.entry.exceptionsPassThrough = library.unwindTable != nullptr;
    return true;
}

void unloadModuleLibrary(ModuleLibrary &library) {
    if (library.unwindTable)
        __deregister_frame(library.unwindTable);
    if (library.handle)
        FreeLibrary(library.handle);
    library = ModuleLibrary{};
}
