#pragma once

#include <windows.h>

#include <cstddef>

// Watches the heap blocks that a loaded module allocates itself: its imports of malloc and free
// from msvcrt.dll are pointed at counting wrappers, for as long as the module stays loaded.
bool watchModuleHeap(HMODULE module);
// Blocks the module has allocated since it was watched and not freed.
std::size_t liveModuleBlocks();
// Frees of blocks that were not live: double frees, or frees of what others allocated.
int strayModuleFrees();
