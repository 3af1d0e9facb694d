#include "runner/host/module_library.h"

#include <commctrl.h>

#include <cstring>
#include <fstream>

#if !defined(_WIN64)
// libgcc's unwinder, linked statically into the runner.
extern "C" void __register_frame(void *begin);
extern "C" void __deregister_frame(void *begin);
#endif

namespace tavrel {

namespace {

#if defined(_WIN64)
// The x64 unwinder walks every module's frames by the function table of its exception
// directory, which the system takes from the image as it loads it: the host's exceptions pass
// through the module when that table covers its code, as it does the entry point.
bool unwindsThrough(HMODULE module, FilterModuleInitProc entry) {
    DWORD64 imageBase = 0;
    return RtlLookupFunctionEntry(reinterpret_cast<DWORD64>(entry), &imageBase, nullptr) &&
           imageBase == reinterpret_cast<DWORD64>(module);
}
#else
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
#endif

// The machine field of a PE file's header; 0 when the file is no PE image.
WORD imageMachine(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    unsigned char dos[64] = {};
    if (!file.read(reinterpret_cast<char *>(dos), sizeof dos) || dos[0] != 'M' || dos[1] != 'Z')
        return 0;
    const uint32_t peAt = dos[60] | dos[61] << 8 | dos[62] << 16 | uint32_t{dos[63]} << 24;
    unsigned char pe[6] = {};
    if (!file.seekg(peAt) || !file.read(reinterpret_cast<char *>(pe), sizeof pe) ||
        std::memcmp(pe, "PE\0\0", 4) != 0)
        return 0;
    return static_cast<WORD>(pe[4] | pe[5] << 8);
}

const char *widthOf(WORD machine) {
    switch (machine) {
    case IMAGE_FILE_MACHINE_I386:
        return "32-bit";
    case IMAGE_FILE_MACHINE_AMD64:
        return "64-bit";
    default:
        return nullptr;
    }
}

// Why a module did not load, in the user's terms when it is one of the other width.
std::string loadFailure(const std::string &path, DWORD error) {
#if defined(_WIN64)
    constexpr WORD kOwnMachine = IMAGE_FILE_MACHINE_AMD64, kOtherMachine = IMAGE_FILE_MACHINE_I386;
#else
    constexpr WORD kOwnMachine = IMAGE_FILE_MACHINE_I386, kOtherMachine = IMAGE_FILE_MACHINE_AMD64;
#endif
    if (error == ERROR_BAD_EXE_FORMAT && imageMachine(path) == kOtherMachine)
        return path + " is a " + widthOf(kOtherMachine) + " module; this runner.exe is " +
               widthOf(kOwnMachine) + ": use the " + widthOf(kOtherMachine) + " runner.exe";
    return path + ": cannot load the module (error " + std::to_string(error) + ")";
}

} // namespace

bool loadModuleLibrary(const std::string &path, ModuleLibrary &library, std::string &error) {
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                        ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);

    library = ModuleLibrary{};
    library.handle = LoadLibraryA(path.c_str());
    if (!library.handle) {
        error = loadFailure(path, GetLastError());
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
#if defined(_WIN64)
    library.entry.exceptionsPassThrough = unwindsThrough(library.handle, library.entry.init);
#else
    library.unwindTable = findUnwindTable(library.handle);
    if (library.unwindTable)
        __register_frame(library.unwindTable);
    library.entry.exceptionsPassThrough = library.unwindTable != nullptr;
#endif
    return true;
}

void unloadModuleLibrary(ModuleLibrary &library) {
#if !defined(_WIN64)
    if (library.unwindTable)
        __deregister_frame(library.unwindTable);
#endif
    if (library.handle)
        FreeLibrary(library.handle);
    library = ModuleLibrary{};
}

} // namespace tavrel
