#pragma once

// How much memory a job may count on, for refusing one that could not have it.

#include <cstdint>
#include <string>

namespace tavrel {

// The machine's memory, or less where the process's limits on its data or address space
// (ulimit -d, ulimit -v) are lower.
uint64_t usableMemory();

// Bytes in gigabytes or megabytes, for messages: "35.6 GB", "512 MB".
std::string memoryText(uint64_t bytes);

} // namespace tavrel
