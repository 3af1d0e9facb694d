#pragma once

// The source frames the filter can change, from its settings: those of its logo's window, from
// its start to the last frame of its fade-out. The filter leaves every other frame as it came,
// so a video job need not convert, filter or encode them again.

#include <cstdint>
#include <string>

namespace tavrel {

// Both ends included; none when first > last.
struct ChangeableFrames {
    bool all = true;
    uint32_t first = 0;
    uint32_t last = 0;
    bool holds(uint64_t sourceFrame) const {
        return all || (sourceFrame >= first && sourceFrame <= last);
    }
};

// The window of the filter's Config line; every frame when the line is none.
ChangeableFrames changeableFrames(const std::string &scriptLine);

} // namespace tavrel
