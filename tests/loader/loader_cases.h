#pragma once

#include "tests/loader/bmp_fixture.h"

#include <cstdint>
#include <vector>

namespace tavrel {

// A file handed to the loader and what must come of it.
struct LoaderCase {
    const char *name;
    Bytes file;
    int32_t width;       // of the loaded image in fixtureColour; 0 when the load must fail
    int32_t height;      // likewise
    const char *message; // shown to the user, or null for none
};

// The files the loader must take or refuse; also the fuzzer's seeds.
std::vector<LoaderCase> loaderCases();

} // namespace tavrel
