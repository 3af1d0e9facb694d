#pragma once

// The soak: many rendering passes on one instance, each with other settings, another frame size,
// other logo and mask files and now and then a start that fails. The same passes run natively
// (under valgrind and ASan) and in tavrel.vdf under Wine.

#include "runner/host/host_session.h"

#include <cstdint>
#include <string>

namespace tavrel {

constexpr int kSoakPasses = 10000;

struct SoakPlan {
    std::string logoFile;
    std::string maskFile;
    bool useMask;
    uint32_t x, y, opacity, startFrame, fadeInLength, duration, fadeOutLength;
    int32_t frameWidth, frameHeight;
    bool exceptThrows;
    const char *startError; // what the start reports through Except; null when it succeeds
    bool formatBox;         // the loader shows its format message first
};

// The bitmaps the passes pick from, written into the current folder.
void writeSoakBitmaps();

// Pass k's plan; the same on every platform.
SoakPlan soakPlan(int k);

// Sets the plan into the instance, then param, start, a few frames across the window and end;
// takes the session's Except messages. Empty when all came out as planned, else what did not.
std::string runSoakPass(HostSession &session, const SoakPlan &plan);

} // namespace tavrel
