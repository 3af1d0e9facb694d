#pragma once

#include "abi/host_abi.h"
#include "compositing/logo_state.h"

namespace tavrel {

// The whole state of one filter instance; the host allocates it as a raw block of its size.
struct LogoFilterData : LogoState {
    IFilterPreview *preview; // the configuration callback's, null without a preview
};

// Laid out by the rules of the host's width: 592 bytes in the 32-bit module, 608 in the 64-bit
// one, where the images' pointers align the fields after useMask to 8 bytes. The preview follows
// the compositing state directly.
#if defined(_WIN64)
static_assert(sizeof(LogoFilterData) == 608 && sizeof(LogoState) == 600,
              "LogoFilterData in the 64-bit module");
static_assert(offsetof(LogoState, useMask) == 560 && offsetof(LogoState, logo) == 568 &&
                  offsetof(LogoState, mask) == 584,
              "LogoFilterData's fields in the 64-bit module");
#elif defined(_WIN32)
static_assert(sizeof(LogoFilterData) == 592 && sizeof(LogoState) == 588,
              "LogoFilterData in the 32-bit module");
static_assert(offsetof(LogoState, useMask) == 560 && offsetof(LogoState, logo) == 564 &&
                  offsetof(LogoState, mask) == 576,
              "LogoFilterData's fields in the 32-bit module");
#endif

} // namespace tavrel
