/*
 * Prints frame counts and the average rate since the start, with the caller passing in the time.
 * Start the line, note progress as often as wanted, then end it once.
 */
#include "runner/progress_line.h"

namespace {

void show(ProgressLine &line, uint64_t frames, ProgressClock::time_point now, char end) {
    const double seconds = std::chrono::duration<double>(now - line.start).count();
    // No time may have passed yet; the rate is then 0 rather than a division by zero.
    const double rate = seconds > 0 ? static_cast<double>(frames) / seconds : 0.0;
    // Fixed widths, so that each line covers the one before it.
    std::fprintf(line.out, "runner: %8llu frames, %8.1f frames/s%c",
                 static_cast<unsigned long long>(frames), rate, end);
    std::fflush(line.out);
    line.lastShown = now;
    line.shown = true;
}

} // namespace

ProgressLine startProgress(std::FILE *out, ProgressClock::time_point now) {
    return ProgressLine{out, now, now, false};
}

void noteFramesDone(ProgressLine &line, uint64_t frames, ProgressClock::time_point now) {
    // The last showing is initially the start time, so the first line also waits a full interval.
    if (now - line.lastShown >= kProgressInterval)
        show(line, frames, now, '\r');
}

void endProgress(ProgressLine &line, uint64_t frames, ProgressClock::time_point now) {
    if (line.shown)
        show(line, frames, now, '\n');
}
