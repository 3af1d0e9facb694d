#pragma once

#include <cstdio>
#include <cstdlib>

namespace tavrel {

// A broken property: libFuzzer keeps the input that got here as a crash.
inline void check(bool holds, const char *property) {
    if (holds)
        return;
    std::fprintf(stderr, "broken: %s\n", property);
    std::abort();
}

} // namespace tavrel
