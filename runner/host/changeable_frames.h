#pragma once

// The source frames a filter can change: every other frame leaves it as it came, so a job need
// not convert, filter or encode it again.

#include <cstdint>

namespace tavrel {

// Both ends included; none when first > last.
struct ChangeableFrames {
    bool all = true;
    uint32_t first = 0;
    uint32_t last = 0;
    bool holds(uint32_t sourceFrame) const {
        return all || (sourceFrame >= first && sourceFrame <= last);
    }
};

} // namespace tavrel
