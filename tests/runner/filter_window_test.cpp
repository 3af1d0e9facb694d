// The frames the runner takes the filter to change, from its Config line, against the filter's
// own fade schedule: a frame outside them is one the filter leaves as it came.

#include "runner/cli/filter_window.h"

#include "compositing/fade_schedule.h"
#include "runner/cli/named_settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavrel {

namespace {

// As the command line hands them over: the frames of a Config line, every frame for another.
ChangeableFrames changeableFrames(const std::string &line) {
    ConfigSettings settings;
    std::string notConfig;
    return readConfigLine(line, settings, notConfig) ? tavrel::changeableFrames(settings)
                                                     : ChangeableFrames{};
}

TEST(FilterWindow, HoldsTheFramesTheFilterDrawsAboveLevelZeroAndNoOther) {
    struct Case {
        const char *what;
        uint32_t opacity, start, fadeIn, duration, fadeOut;
    };
    const std::vector<Case> cases = {
        {"the defaults", 200, 25, 50, 125, 50},
        {"no fades", 200, 10, 0, 3, 0},
        {"from frame 0", 200, 0, 2, 0, 2},
        {"fades only", 255, 7, 3, 0, 3},
        {"a faint logo, level 0 for half of each fade", 1, 40, 50, 10, 50},
        {"to the last frame number", 200, 4294967290u, 2, 1, 2},
        {"wrapping past the last frame number", 200, 4294967290u, 2, 1, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string line = "Config(0,0," + std::to_string(c.opacity) + "," +
                                 std::to_string(c.start) + "," + std::to_string(c.fadeIn) + "," +
                                 std::to_string(c.duration) + "," + std::to_string(c.fadeOut) +
                                 ",\"logo.bmp\",0)";
        const ChangeableFrames frames = changeableFrames(line);
        EXPECT_FALSE(frames.all);
        LogoState data{};
        data.opacity = c.opacity;
        data.startFrame = c.start;
        data.fadeInLength = c.fadeIn;
        data.duration = c.duration;
        data.fadeOutLength = c.fadeOut;
        const uint32_t end = c.start + c.fadeIn + c.duration + c.fadeOut;
        for (uint32_t rel = 0; rel <= end - c.start + 1; ++rel) {
            const std::optional<uint32_t> level = fadeLevelAt(data, c.start + rel);
            EXPECT_EQ(frames.holds(c.start + rel), level && *level > 0) << c.start + rel;
        }
        for (const uint32_t frame : {0u, c.start - 1, 4294967295u})
            EXPECT_EQ(frames.holds(frame), fadeLevelAt(data, frame) > 0u) << frame;
    }
    // Where the level's low 8 bits are what is drawn, the whole window may change.
    const ChangeableFrames above = changeableFrames("Config(0,0,256,10,4,5,4,\"logo.bmp\",0)");
    EXPECT_EQ(above.first, 10u);
    EXPECT_EQ(above.last, 23u);
    const ChangeableFrames none = changeableFrames("Config(0,0,0,10,4,5,4,\"logo.bmp\",0)");
    for (const uint32_t frame : {9u, 10u, 15u, 23u})
        EXPECT_FALSE(none.holds(frame));
    EXPECT_TRUE(changeableFrames("Other(1)").all);
}

} // namespace

} // namespace tavrel
