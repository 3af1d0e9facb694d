#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tavrel {

// The line on stderr that tells a long run's progress. On a terminal it is rewritten in place
// (carriage return) at most every kProgressInterval: with a known total, a bar with the frames
// done of the total, frames per second and the time left; otherwise the frames done and frames
// per second. Elsewhere, as in a log file, it is a plain line at most every kLogInterval. A run
// shorter than its interval shows nothing; a run that showed the line ends it with a final count.
using ProgressClock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kProgressInterval{250};
constexpr std::chrono::seconds kLogInterval{5};

struct ProgressLine {
    std::FILE *out;
    ProgressClock::time_point start;
    ProgressClock::time_point lastShown;
    bool shown;
    uint64_t total; // 0 when unknown; an estimate serves
    bool terminal;
    std::size_t lastLength; // of the line on the terminal, which the next one must cover
    std::string note = "";  // said at the end of each line, after a semicolon
};

bool isTerminal(std::FILE *file);

ProgressLine startProgress(std::FILE *out, ProgressClock::time_point now, uint64_t total,
                           bool terminal);
void noteFramesDone(ProgressLine &line, uint64_t frames, ProgressClock::time_point now);
void endProgress(ProgressLine &line, uint64_t frames, ProgressClock::time_point now);
// Ends a run that failed: a bar on a terminal stays as it last stood, to say how far the run
// got, and the cursor goes below it for the message of the failure.
void abandonProgress(ProgressLine &line);

// A line of its own (a warning, say) printed where the progress line is, which the next update
// draws again below it.
void printAboveProgress(ProgressLine &line, const std::string &text);

} // namespace tavrel
