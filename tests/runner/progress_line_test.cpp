/*
 * Feeds a progress line with invented points in time and compares everything it wrote, byte for
 * byte, with the expected text. No test sleeps: the times are offsets from a fixed start, so rates
 * and remaining times come out the same on every run. A line is opened with startProgress, fed by
 * noteFramesDone and closed by endProgress or abandonProgress, with warnings passed through
 * printAboveProgress. The output goes to a scratch file, which is read back while it is still
 * open.
 */
#include "runner/system/progress_line.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>

namespace tavrel {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Reads back what was written through the same stream. The rewind is needed for more than the
// position: a stream open for update must be repositioned or flushed between writing and reading.
std::string written(std::FILE *file) {
    std::rewind(file);
    std::string text;
    // An int, not a char, so that EOF stays distinct from a byte of 0xFF.
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += static_cast<char>(c);
    return text;
}

// A file of the program's scratch folder: Windows' tmpfile makes its files in the root of the
// drive, under names that test programs running side by side may both take.
struct ProgressFile {
    // The path is declared before the file and so is initialised first; fopen depends on that.
    // Binary mode keeps Windows from changing the line ends the tests compare.
    ProgressFile()
        : path("progress_" + std::to_string(files++) + ".txt"),
          file(std::fopen(path.c_str(), "w+b")) {}
    // Closed before it is removed, since Windows does not delete a file that the C library still
    // holds open.
    ~ProgressFile() {
        if (file)
            std::fclose(file);
        std::remove(path.c_str());
    }
    static std::atomic<unsigned> files;
    std::string path;
    std::FILE *file;
};
std::atomic<unsigned> ProgressFile::files{0};

TEST(ProgressLine, OnATerminalRewritesItsLineAFewTimesASecondAndEndsIt) {
    const ProgressClock::time_point start{};
    // Each line shows 20 frames/s, as 5 frames in 250 ms. The bar has 24 cells: 5 of 40 frames
    // fill 3, 12 of 40 fill 7 (7.2 cut down). Times are rounded to the nearest second: 35 frames
    // left take 1.75 s, shown as 0:02, and 3 left take 0.15 s, shown as 0:00. Once the count
    // passes the total of 8, the total follows it: 10/10.
    const struct {
        const char *what;
        uint64_t total;
        std::string expected;
        std::string note = "";
    } cases[] = {
        {"no total", 0,
         "runner:        5 frames,     20.0 frames/s\r"
         "runner:       10 frames,     20.0 frames/s\r"
         "runner:       12 frames,     20.0 frames/s\n"},
        {"a total of 40: a bar and the time left; the last line covers the one before", 40,
         "runner: [###---------------------]  5/40 frames,   20.0 frames/s, 0:02 left\r"
         "runner: [######------------------] 10/40 frames,   20.0 frames/s, 0:02 left\r"
         "runner: [#######-----------------] 12/40 frames,   20.0 frames/s, done in 0:01\n"},
        {"more frames than the estimated total", 8,
         "runner: [###############---------] 5/8 frames,   20.0 frames/s, 0:00 left\r"
         "runner: [########################] 10/10 frames,   20.0 frames/s, 0:00 left\r"
         "runner: [########################] 12/12 frames,   20.0 frames/s, done in 0:01\n"},
        {"a note after every line, the last too", 40,
         "runner: [###---------------------]  5/40 frames,   20.0 frames/s, 0:02 left; 3 to 9 "
         "re-encoded\r"
         "runner: [######------------------] 10/40 frames,   20.0 frames/s, 0:02 left; 3 to 9 "
         "re-encoded\r"
         "runner: [#######-----------------] 12/40 frames,   20.0 frames/s, done in 0:01; 3 to 9 "
         "re-encoded\n",
         "3 to 9 re-encoded"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ProgressFile out;
        ASSERT_NE(out.file, nullptr);
        ProgressLine line = startProgress(out.file, start, c.total, true);
        // Set before the first line is due, because each line written from then on carries it.
        line.note = c.note;
        noteFramesDone(line, 1, start + milliseconds(100)); // too soon
        noteFramesDone(line, 5, start + milliseconds(250));
        noteFramesDone(line, 6, start + milliseconds(400)); // too soon after the last
        noteFramesDone(line, 10, start + milliseconds(500));
        // The closing line is written although the last one is only 100 ms old: the interval does
        // not hold it back.
        endProgress(line, 12, start + milliseconds(600));
        EXPECT_EQ(written(out.file), c.expected);
    }
}

TEST(ProgressLine, ElsewhereWritesAPlainLineEveryFewSeconds) {
    ProgressFile out;
    ASSERT_NE(out.file, nullptr);
    const ProgressClock::time_point start{};
    // Not a terminal: lines end in a newline and come seconds apart. The one at 5 s is written,
    // the one 4 s later is not. At 100 frames in 5 s, the 300 left take 15 s.
    ProgressLine line = startProgress(out.file, start, 400, false);
    noteFramesDone(line, 20, start + seconds(1)); // too soon
    noteFramesDone(line, 100, start + seconds(5));
    printAboveProgress(line, "runner: warning: something");
    noteFramesDone(line, 150, start + seconds(9)); // too soon after the last
    endProgress(line, 240, start + seconds(12));
    EXPECT_EQ(written(out.file), "runner: 100/400 frames,   20.0 frames/s, 0:15 left\n"
                                 "runner: warning: something\n"
                                 "runner: 240/400 frames,   20.0 frames/s, done in 0:12\n");
}

// The only update comes at 200 ms, before a first line is due, and the end at 240 ms must not add
// a closing line on its own.
TEST(ProgressLine, ShowsNothingForAShortRun) {
    for (const bool terminal : {true, false}) {
        ProgressFile out;
        ASSERT_NE(out.file, nullptr);
        const ProgressClock::time_point start{};
        ProgressLine line = startProgress(out.file, start, 10, terminal);
        noteFramesDone(line, 3, start + milliseconds(200));
        endProgress(line, 3, start + milliseconds(240));
        EXPECT_EQ(written(out.file), "");
    }
}

// Whatever follows a failed run gets a line of its own, below the bar as it stood.
TEST(ProgressLine, AFailedRunLeavesTheBarAsItStood) {
    for (const bool terminal : {true, false}) {
        ProgressFile out;
        ASSERT_NE(out.file, nullptr);
        const ProgressClock::time_point start{};
        ProgressLine line = startProgress(out.file, start, 0, terminal);
        noteFramesDone(line, 100, start + seconds(5));
        abandonProgress(line);
        // On a terminal the bar ended in a carriage return, so abandoning it adds the newline;
        // elsewhere the line was already ended and nothing is added.
        EXPECT_EQ(written(out.file), "runner:      100 frames,     20.0 frames/s" +
                                         std::string(terminal ? "\r\n" : "\n"));
    }
}

TEST(ProgressLine, AWarningOnATerminalClearsTheBarFirst) {
    ProgressFile out;
    ASSERT_NE(out.file, nullptr);
    const ProgressClock::time_point start{};
    ProgressLine line = startProgress(out.file, start, 0, true);
    noteFramesDone(line, 5, start + milliseconds(250));
    printAboveProgress(line, "runner: warning: x");
    // The 42 spaces are exactly the length of the bar's text. Fewer would leave its tail visible
    // behind a shorter warning.
    EXPECT_EQ(written(out.file), "runner:        5 frames,     20.0 frames/s\r" +
                                     std::string(42, ' ') + "\rrunner: warning: x\n");
}

} // namespace

} // namespace tavrel
