#include "tests/support/module_heap.h"

#include "tests/support/import_patch.h"

#include <mutex>
#include <set>

namespace tavrel {

namespace {

void *(__cdecl *realMalloc)(std::size_t) = nullptr;
void(__cdecl *realFree)(void *) = nullptr;
std::mutex counts; // instances of the module may allocate on several threads at once
std::set<void *> live;
std::set<void *> liveAtMark;
int strays = 0;

void *__cdecl countingMalloc(std::size_t size) {
    void *block = realMalloc(size);
    if (block) {
        const std::lock_guard<std::mutex> lock(counts);
        live.insert(block);
    }
    return block;
}

void __cdecl countingFree(void *block) {
    if (block) {
        // The block leaves the set before it is really freed. The other way round, another thread
        // could be given the same address in between, and its new entry would be erased.
        const std::lock_guard<std::mutex> lock(counts);
        if (live.erase(block) == 0)
            ++strays;
    }
    realFree(block);
}

} // namespace

bool watchModuleHeap(HMODULE module) {
    HMODULE crt = GetModuleHandleA("msvcrt.dll");
    realMalloc = reinterpret_cast<void *(__cdecl *)(std::size_t)>(
        reinterpret_cast<void (*)()>(GetProcAddress(crt, "malloc")));
    realFree = reinterpret_cast<void(__cdecl *)(void *)>(
        reinterpret_cast<void (*)()>(GetProcAddress(crt, "free")));
    {
        // The inner scope releases the mutex before markModuleHeap locks it again; std::mutex
        // cannot be locked twice by one thread.
        const std::lock_guard<std::mutex> lock(counts);
        live.clear();
    }
    markModuleHeap();
    return realMalloc && realFree &&
           patchImport(module, "msvcrt.dll", "malloc", reinterpret_cast<void *>(countingMalloc)) &&
           patchImport(module, "msvcrt.dll", "free", reinterpret_cast<void *>(countingFree));
}

void markModuleHeap() {
    const std::lock_guard<std::mutex> lock(counts);
    liveAtMark = live;
    strays = 0;
}

std::size_t moduleBlocksSinceMark() {
    const std::lock_guard<std::mutex> lock(counts);
    std::size_t count = 0;
    for (void *block : live)
        count += liveAtMark.count(block) == 0;
    return count;
}

int strayModuleFreesSinceMark() {
    const std::lock_guard<std::mutex> lock(counts);
    return strays;
}

} // namespace tavrel
