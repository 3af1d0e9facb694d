#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

// The line on stderr that tells a long run's progress: frames done and frames per second,
// rewritten in place (carriage return) at most every kProgressInterval. A run shorter than
// that shows nothing; a run that showed the line ends it with a final count and a newline.
using ProgressClock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kProgressInterval{250};

struct ProgressLine {
    std::FILE *out;
    ProgressClock::time_point start;
    ProgressClock::time_point lastShown;
    bool shown;
};

ProgressLine startProgress(std::FILE *out, ProgressClock::time_point now);
void noteFramesDone(ProgressLine &line, uint64_t frames, ProgressClock::time_point now);
void endProgress(ProgressLine &line, uint64_t frames, ProgressClock::time_point now);
