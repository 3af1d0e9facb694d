#pragma once

#include <cmath>
#include <cstdint>

namespace tavrel {

// floor(value + 0.5): a fraction of exactly one half goes up. Quotients here stay below 2^32, so
// the wide conversion is always defined; the result wraps to 32 bits like the host's integers.
inline int32_t roundToInt(double value) {
    return static_cast<int32_t>(
        static_cast<uint32_t>(static_cast<int64_t>(std::floor(value + 0.5))));
}

} // namespace tavrel
