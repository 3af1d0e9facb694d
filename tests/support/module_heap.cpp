#include "module_heap.h"

#include <cstring>
#include <set>

namespace {

void *(__cdecl *realMalloc)(std::size_t) = nullptr;
void(__cdecl *realFree)(void *) = nullptr;
std::set<void *> live;
std::set<void *> liveAtMark;
int strays = 0;

void *__cdecl countingMalloc(std::size_t size) {
    void *block = realMalloc(size);
    if (block)
        live.insert(block);
    return block;
}

void __cdecl countingFree(void *block) {
    if (block && live.erase(block) == 0)
        ++strays;
    realFree(block);
}

bool patchImport(HMODULE module, const char *dll, const char *function, void *replacement) {
    auto *base = reinterpret_cast<unsigned char *>(module);
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(
        base + reinterpret_cast<const IMAGE_DOS_HEADER *>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY &imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto *d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress);
         d->Name; ++d) {
        if (_stricmp(reinterpret_cast<const char *>(base + d->Name), dll) != 0)
            continue;
        auto *names = reinterpret_cast<IMAGE_THUNK_DATA *>(base + d->OriginalFirstThunk);
        auto *slots = reinterpret_cast<IMAGE_THUNK_DATA *>(base + d->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto *byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char *>(byName->Name), function) != 0)
                continue;
            DWORD protection = 0;
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE,
                           &protection);
            slots->u1.Function = reinterpret_cast<DWORD_PTR>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
            return true;
        }
    }
    return false;
}

} // namespace

bool watchModuleHeap(HMODULE module) {
    HMODULE crt = GetModuleHandleA("msvcrt.dll");
    realMalloc = reinterpret_cast<void *(__cdecl *)(std::size_t)>(
        reinterpret_cast<void (*)()>(GetProcAddress(crt, "malloc")));
    realFree = reinterpret_cast<void(__cdecl *)(void *)>(
        reinterpret_cast<void (*)()>(GetProcAddress(crt, "free")));
    live.clear();
    markModuleHeap();
    return realMalloc && realFree &&
           patchImport(module, "msvcrt.dll", "malloc", reinterpret_cast<void *>(countingMalloc)) &&
           patchImport(module, "msvcrt.dll", "free", reinterpret_cast<void *>(countingFree));
}

void markModuleHeap() {
    liveAtMark = live;
    strays = 0;
}

std::size_t moduleBlocksSinceMark() {
    std::size_t count = 0;
    for (void *block : live)
        count += liveAtMark.count(block) == 0;
    return count;
}

int strayModuleFreesSinceMark() {
    return strays;
}
