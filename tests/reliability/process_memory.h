#pragma once

// Windows only: what a process holds, as far as Wine tells it.

#include <cstddef>
#include <cstdint>

namespace tavrel {

struct ProcessMemory {
    std::size_t crtHeapBytes; // in blocks of the C runtime's heap, which the module's malloc uses
    std::size_t
        committedPrivate; // private bytes committed (PagefileUsage: Wine gives no PrivateUsage)
    uintptr_t nextHandle; // the value a new handle gets: the lowest free slot of the table
};

ProcessMemory processMemory();

} // namespace tavrel
