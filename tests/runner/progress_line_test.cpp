#include "runner/progress_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using std::chrono::milliseconds;

std::string written(std::FILE *file) {
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += static_cast<char>(c);
    return text;
}

TEST(ProgressLine, ShowsLongRunsAFewTimesASecondAndEndsTheLine) {
    std::FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const ProgressClock::time_point start{};
    ProgressLine line = startProgress(file, start);
    noteFramesDone(line, 1, start + milliseconds(100)); // too soon
    noteFramesDone(line, 5, start + milliseconds(250));
    noteFramesDone(line, 6, start + milliseconds(400)); // too soon after the last
    noteFramesDone(line, 10, start + milliseconds(500));
    endProgress(line, 12, start + milliseconds(600));
    EXPECT_EQ(written(file), "runner:        5 frames,     20.0 frames/s\r"
                             "runner:       10 frames,     20.0 frames/s\r"
                             "runner:       12 frames,     20.0 frames/s\n");
    std::fclose(file);
}

TEST(ProgressLine, ShowsNothingForAShortRun) {
    std::FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const ProgressClock::time_point start{};
    ProgressLine line = startProgress(file, start);
    noteFramesDone(line, 3, start + milliseconds(200));
    endProgress(line, 3, start + milliseconds(240));
    EXPECT_EQ(written(file), "");
    std::fclose(file);
}

} // namespace
