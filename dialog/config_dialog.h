#pragma once

#include "abi/host_abi.h"

namespace tavrel {

// The filter's configuration callback: runs the modal dialog on the instance's record and returns
// 0 when it was accepted, 1 when cancelled.
int __cdecl logoConfigProc(FilterActivation *fa, const FilterFunctions *ff, HWND parent);

} // namespace tavrel
