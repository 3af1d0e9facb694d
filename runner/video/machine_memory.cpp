/*
 * Takes the physical memory as a ceiling and lowers it to the process's own limits.
 */
#include "runner/video/machine_memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace tavrel {

uint64_t usableMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    // sysconf gives -1 for a value it cannot tell; the ceiling is then the largest number, which
    // only the limits below can lower.
    uint64_t usable = pages > 0 && pageSize > 0
                          ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize)
                          : UINT64_MAX;
    for (const int resource : {RLIMIT_DATA, RLIMIT_AS}) {
        rlimit limit{};
        if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            usable = std::min<uint64_t>(usable, limit.rlim_cur);
    }
    return usable;
}

std::string memoryText(uint64_t bytes) {
    char text[32];
    const double megabytes = static_cast<double>(bytes) / 1e6;
    // Units are decimal: 35,600,000,000 bytes are 35600 megabytes, shown as "35.6 GB".
    if (megabytes >= 1000)
        std::snprintf(text, sizeof text, "%.1f GB", megabytes / 1000);
    else
        std::snprintf(text, sizeof text, "%.0f MB", megabytes);
    return text;
}

} // namespace tavrel
