#pragma once

#include <windows.h>

namespace tavrel {

// Points a loaded module's import of function from dll at replacement, and returns what the
// slot held before; null when the module imports no such function by name.
void *patchImport(HMODULE module, const char *dll, const char *function, void *replacement);

} // namespace tavrel
