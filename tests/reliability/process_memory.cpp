#include "tests/reliability/process_memory.h"

#include <windows.h>

#include <malloc.h>
#include <psapi.h>

namespace tavrel {

namespace {

std::size_t crtHeapBytes() {
    _HEAPINFO entry{};
    std::size_t used = 0;
    while (_heapwalk(&entry) == _HEAPOK)
        if (entry._useflag == _USEDENTRY)
            used += entry._size;
    return used;
}

// GetProcessHandleCount gives 0 under Wine; a handle leaked shows as a higher first free slot.
uintptr_t nextHandle() {
    const HANDLE probe = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    CloseHandle(probe);
    return reinterpret_cast<uintptr_t>(probe);
}

} // namespace

ProcessMemory processMemory() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return {crtHeapBytes(), counters.PagefileUsage, nextHandle()};
}

} // namespace tavrel
