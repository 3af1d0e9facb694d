/*
 * Checks the fade level of single source frames against a table of records, then the whole default
 * hold and the symmetry of the two fades, and apart from these how roundToInt treats halves. Each
 * table row becomes a LogoState through recordFor, and the parameterized test compares the
 * optional from fadeLevelAt with the row's level, or expects it empty outside the window.
 */
#include "compositing/fade_schedule.h"
#include "compositing/round_to_int.h"

#include <gtest/gtest.h>

#include <optional>

namespace tavrel {

namespace {

// Negative, so it cannot be mistaken for a level.
constexpr int kOutside = -1;

struct FadeCase {
    const char *what;
    uint32_t startFrame, fadeInLength, duration, fadeOutLength, opacity;
    uint32_t sourceFrame;
    int expected; // level, or kOutside
};

// The defaults go in first; set afterwards, they could overwrite the row's values.
LogoState recordFor(const FadeCase &c) {
    LogoState data{};
    setLogoDefaults(data);
    data.startFrame = c.startFrame;
    data.fadeInLength = c.fadeInLength;
    data.duration = c.duration;
    data.fadeOutLength = c.fadeOutLength;
    data.opacity = c.opacity;
    return data;
}

const FadeCase kFadeCases[] = {
    // The defaults: window 25..250, fade-in 25..74, hold 75..199, fade-out 200..250.
    {"before the window", 25, 50, 125, 50, 200, 24, kOutside},
    {"after the window", 25, 50, 125, 50, 200, 251, kOutside},
    {"first frame", 25, 50, 125, 50, 200, 25, 0},
    {"second frame", 25, 50, 125, 50, 200, 26, 4},
    {"last fade-in frame", 25, 50, 125, 50, 200, 74, 196},
    {"first hold frame", 25, 50, 125, 50, 200, 75, 200},
    {"last hold frame", 25, 50, 125, 50, 200, 199, 200},
    {"first fade-out frame", 25, 50, 125, 50, 200, 200, 200},
    {"second fade-out frame", 25, 50, 125, 50, 200, 201, 196},
    {"next to last frame", 25, 50, 125, 50, 200, 249, 4},
    {"last frame", 25, 50, 125, 50, 200, 250, 0},
    // Rounding half up.
    {"25.5 rounds up", 0, 50, 10, 50, 255, 5, 26},
    {"5.1 rounds down", 0, 50, 10, 50, 255, 1, 5},
    {"fade-out 255 - 26", 0, 50, 10, 50, 255, 65, 229},
    {"fade-out 255 - 5.1 rounds to 250", 0, 50, 10, 50, 255, 61, 250},
    // Empty phases.
    {"no fade-in", 10, 0, 5, 5, 180, 10, 180},
    {"no hold", 0, 4, 0, 4, 200, 4, 200},
    {"no hold, then fading", 0, 4, 0, 4, 200, 5, 150},
    {"no fade-out: the last frame is a cut", 0, 10, 10, 0, 200, 20, 200},
    {"no fade-out: after the cut", 0, 10, 10, 0, 200, 21, kOutside},
    {"all phases empty", 7, 0, 0, 0, 99, 7, 99},
    {"opacity 0", 0, 10, 10, 10, 0, 15, 0},
    // Unsigned comparisons and the low 8 bits of an out-of-range opacity.
    {"frame 0 before a late start", 0xFFFFFF00u, 10, 10, 10, 200, 0, kOutside},
    {"opacity keeps its low byte", 0, 0, 10, 0, 0x1FFu, 3, 0xFF},
};

class FadeLevelTable : public testing::TestWithParam<FadeCase> {};

TEST_P(FadeLevelTable, LevelOfFrame) {
    const FadeCase &c = GetParam();
    const std::optional<uint32_t> level = fadeLevelAt(recordFor(c), c.sourceFrame);
    if (c.expected == kOutside) {
        EXPECT_FALSE(level.has_value()) << c.what;
    } else {
        // Ends the test on an empty optional, which the next line would dereference.
        ASSERT_TRUE(level.has_value()) << c.what;
        EXPECT_EQ(*level, static_cast<uint32_t>(c.expected)) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Schedule, FadeLevelTable, testing::ValuesIn(kFadeCases));

TEST(FadeLevel, EveryFrameOfTheDefaultWindow) {
    LogoState data{};
    setLogoDefaults(data);
    for (uint32_t frame = 75; frame <= 199; ++frame)
        EXPECT_EQ(fadeLevelAt(data, frame), std::optional<uint32_t>(200)) << frame;
    // The fades are monotonic and mirror each other.
    for (uint32_t rel = 1; rel < 50; ++rel) {
        EXPECT_GE(*fadeLevelAt(data, 25 + rel), *fadeLevelAt(data, 25 + rel - 1));
        // With rel 1, frame 26 has level 4 and frame 201 has 196: 4 = 200 - 196.
        EXPECT_EQ(*fadeLevelAt(data, 25 + rel), 200 - *fadeLevelAt(data, 200 + rel));
    }
}

TEST(RoundToInt, HalfGoesUp) {
    EXPECT_EQ(roundToInt(25.5), 26);
    EXPECT_EQ(roundToInt(25.4), 25);
    EXPECT_EQ(roundToInt(0.0), 0);
    // Halves go towards positive infinity, not away from zero.
    EXPECT_EQ(roundToInt(-0.5), 0);
    EXPECT_EQ(roundToInt(-0.6), -1);
    EXPECT_EQ(roundToInt(69.61), 70);
}

} // namespace

} // namespace tavrel
