#pragma once

#include "abi/host_abi.h"

namespace tavrel {

// An instance's life and its rendering passes, on the LogoFilterData in fa->filter_data.
int __cdecl logoInitProc(FilterActivation *fa, const FilterFunctions *ff);
int32_t __cdecl logoParamProc(FilterActivation *fa, const FilterFunctions *ff);
int __cdecl logoStartProc(FilterActivation *fa, const FilterFunctions *ff);
int __cdecl logoEndProc(FilterActivation *fa, const FilterFunctions *ff);
int __cdecl logoRunProc(const FilterActivation *fa, const FilterFunctions *ff);

} // namespace tavrel
