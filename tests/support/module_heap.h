#pragma once

#include <windows.h>

#include <cstddef>

namespace tavrel {

// Watches the heap blocks that a loaded module allocates itself: its imports of malloc and free
// from msvcrt.dll are pointed at counting wrappers, for as long as the module stays loaded.
bool watchModuleHeap(HMODULE module);
// Starts the counts below afresh.
void markModuleHeap();
// Blocks the module has allocated since the mark and not freed.
std::size_t moduleBlocksSinceMark();
// Frees since the mark of blocks that were not live: double frees, or frees of what the module
// did not allocate while watched.
int strayModuleFreesSinceMark();

} // namespace tavrel
