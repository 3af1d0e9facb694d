/*
 * Turns a frame count and a time given by the caller into a line of progress text and writes it to
 * the stream. startProgress makes the state, noteFramesDone draws once the interval since the last
 * drawing has passed, and endProgress or abandonProgress closes the run. They share lastLength,
 * the width of the text now on the terminal, which decides how much the next drawing has to cover.
 */
#include "runner/system/progress_line.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tavrel {

namespace {

std::string clockText(double seconds) {
    // Rounds to the nearest second: 59.6 gives "1:00" and 3725 gives "1:02:05"; zero or less gives
    // "0:00".
    const long long whole = seconds > 0 ? static_cast<long long>(seconds + 0.5) : 0;
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                      whole % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

std::string noted(const ProgressLine &line) {
    return line.note.empty() ? "" : "; " + line.note;
}

std::string lineText(const ProgressLine &line, uint64_t frames, double seconds, bool final) {
    const double rate = seconds > 0 ? static_cast<double>(frames) / seconds : 0.0;
    char text[160];
    if (line.total == 0) {
        // Fixed widths, so that each line covers the one before it.
        std::snprintf(text, sizeof text, "runner: %8llu frames, %8.1f frames/s",
                      static_cast<unsigned long long>(frames), rate);
        return text + noted(line);
    }
    // Raising it to frames keeps total - frames from wrapping round and the bar from overfilling:
    // 130 done of 120 shows as 130/130.
    const uint64_t total = frames > line.total ? frames : line.total; // the total is an estimate
    // With no buffer snprintf only counts; frames is padded to that width, so the line does not
    // shift as the count grows.
    const int digits = std::snprintf(nullptr, 0, "%llu", static_cast<unsigned long long>(total));
    const std::string time =
        final ? "done in " + clockText(seconds)
              : clockText(rate > 0 ? static_cast<double>(total - frames) / rate : 0) + " left";
    std::string bar;
    if (line.terminal) {
        constexpr int kBarWidth = 24;
        // Rounds down to whole cells: 50 of 120 frames fill 50 * 24 / 120 = 10.
        const int filled = static_cast<int>(frames * kBarWidth / total);
        bar = "[" + std::string(static_cast<std::size_t>(filled), '#') +
              std::string(static_cast<std::size_t>(kBarWidth - filled), '-') + "] ";
    }
    std::snprintf(text, sizeof text, "runner: %s%*llu/%llu frames, %6.1f frames/s, %s", bar.c_str(),
                  digits, static_cast<unsigned long long>(frames),
                  static_cast<unsigned long long>(total), rate, time.c_str());
    return text + noted(line);
}

void show(ProgressLine &line, uint64_t frames, ProgressClock::time_point now, bool final) {
    const double seconds = std::chrono::duration<double>(now - line.start).count();
    std::string text = lineText(line, frames, seconds, final);
    if (line.terminal) {
        // Taken before the padding: a 66-character line after one of 70 gets 4 spaces, yet 66 is
        // kept.
        const std::size_t length = text.size();
        if (length < line.lastLength)
            text.append(line.lastLength - length, ' ');
        line.lastLength = length;
        text += final ? '\n' : '\r';
    } else {
        text += '\n';
    }
    std::fputs(text.c_str(), line.out);
    std::fflush(line.out);
    line.lastShown = now;
    line.shown = true;
}

} // namespace

bool isTerminal(std::FILE *file) {
#ifdef _WIN32
    return _isatty(_fileno(file)) != 0;
#else
    return isatty(fileno(file)) != 0;
#endif
}

ProgressLine startProgress(std::FILE *out, ProgressClock::time_point now, uint64_t total,
                           bool terminal) {
    // lastShown starts at now, so the first line waits a full interval.
    return ProgressLine{out, now, now, false, total, terminal, 0};
}

void noteFramesDone(ProgressLine &line, uint64_t frames, ProgressClock::time_point now) {
    const ProgressClock::duration interval =
        line.terminal ? ProgressClock::duration(kProgressInterval) : kLogInterval;
    if (now - line.lastShown >= interval)
        show(line, frames, now, false);
}

void endProgress(ProgressLine &line, uint64_t frames, ProgressClock::time_point now) {
    if (line.shown)
        show(line, frames, now, true);
}

void abandonProgress(ProgressLine &line) {
    if (line.terminal && line.lastLength > 0) {
        std::fputc('\n', line.out);
        std::fflush(line.out);
        // A second call then prints nothing.
        line.lastLength = 0;
    }
}

void printAboveProgress(ProgressLine &line, const std::string &text) {
    if (line.terminal && line.lastLength > 0) // the cursor is at the start of the bar
        std::fprintf(line.out, "%*s\r", static_cast<int>(line.lastLength), "");
    std::fprintf(line.out, "%s\n", text.c_str());
    std::fflush(line.out);
    // The next drawing has nothing to cover; lastShown is kept, so it still waits out its
    // interval.
    line.lastLength = 0;
}

} // namespace tavrel
