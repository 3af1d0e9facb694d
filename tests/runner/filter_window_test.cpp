// The frames the runner takes the filter to change, from its Config line, against the filter's
// own fade schedule: a frame outside them is one the filter leaves as it came.

#include "runner/cli/filter_window.h"

#include "compositing/fade_schedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrel {

namespace {

TEST(FilterWindow, HoldsTheFramesTheFilterDrawsAndNoOther) {
    struct Case {
        const char *what;
        uint32_t start, fadeIn, duration, fadeOut;
    };
    const std::vector<Case> cases = {
        {"the defaults", 25, 50, 125, 50},
        {"no fades", 10, 0, 3, 0},
        {"from frame 0", 0, 2, 0, 2},
        {"to the last frame number", 4294967290u, 2, 1, 2},
        {"wrapping past the last frame number", 4294967290u, 2, 1, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string line = "Config(0,0,200," + std::to_string(c.start) + "," +
                                 std::to_string(c.fadeIn) + "," + std::to_string(c.duration) + "," +
                                 std::to_string(c.fadeOut) + ",\"logo.bmp\",0)";
        const ChangeableFrames frames = changeableFrames(line);
        EXPECT_FALSE(frames.all);
        LogoState data{};
        data.opacity = 200;
        data.startFrame = c.start;
        data.fadeInLength = c.fadeIn;
        data.duration = c.duration;
        data.fadeOutLength = c.fadeOut;
        const uint32_t end = c.start + c.fadeIn + c.duration + c.fadeOut;
        for (const uint32_t frame :
             {0u, c.start - 1, c.start, c.start + 1, end - 1, end, end + 1, 4294967295u})
            EXPECT_EQ(frames.holds(frame), fadeLevelAt(data, frame).has_value()) << frame;
    }
    EXPECT_TRUE(changeableFrames("Other(1)").all);
}

} // namespace

} // namespace tavrel
