/*
 * Draws small logos into test frames and compares the result pixel by pixel with positions and
 * colours worked out here. The placement tests run copyLogoOpaque and blendLogo over the same
 * cases, so that both must pull back and clip alike; the blend tests compare with a quotient
 * computed in floating point and with hand-made examples. Logo and frame coordinates count from
 * the top-left corner, whatever the order of the rows in storage.
 */
#include "compositing/logo_draw.h"
#include "compositing/logo_placement.h"
#include "compositing/round_to_int.h"

#include "tests/compositing/test_images.h"

#include <gtest/gtest.h>

namespace tavrel {

namespace {

// Logo pixel at column c, row r from the top: distinct colours, so a misplaced pixel shows.
uint32_t logoColour(int32_t c, int32_t r) {
    // Alpha 255 makes a blend give the logo's own colour, so one expected colour serves both the
    // copy and the blend.
    return bgra(c & 0xFF, r & 0xFF, 0x40, 255);
}

TestLogo patternLogo(int32_t w, int32_t h) {
    TestLogo logo(w, h);
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < w; ++c)
            logo.at(c, r) = logoColour(c, r);
    return logo;
}

// The position is given as the unsigned numbers the drawing calls take, but expected as signed
// 64-bit ones: 0xFFFFFFFF stands for column -1.
struct PlacementCase {
    const char *what;
    int32_t frameW, frameH, logoW, logoH;
    uint32_t x, y;
    // Expected top-left of the logo in picture coordinates (may lie outside the frame).
    int64_t left, top;
};

// A logo that would pass the right or bottom edge is moved back to touch it: 630 + 100 > 720 gives
// 720 - 100 = 620, and 485 + 100 > 576 gives 476. The same step makes the position negative for a
// logo larger than the frame, 6 - 9 = -3, which cuts off its left and top parts.
const PlacementCase kPlacements[] = {
    {"pulled back at right and bottom", 720, 576, 100, 100, 630, 485, 620, 476},
    {"inside stays put", 720, 576, 100, 100, 10, 20, 10, 20},
    {"right edge exactly (strictly greater test)", 720, 576, 100, 100, 620, 476, 620, 476},
    {"logo of the frame's size", 40, 30, 40, 30, 17, 99, 0, 0},
    {"origin", 8, 6, 3, 2, 0, 0, 0, 0},
    {"bottom-right corner", 8, 6, 3, 2, 5, 4, 5, 4},
    // Beyond what the frame holds: clipped, never written outside.
    {"wider and taller than the frame", 6, 5, 9, 8, 0, 0, -3, -3},
    {"x of -1 (4294967295)", 8, 6, 3, 2, 0xFFFFFFFFu, 1, -1, 1},
    {"y of -2", 8, 6, 3, 2, 1, 0xFFFFFFFEu, 1, -2},
    {"huge positive x is pulled back", 8, 6, 3, 2, 0x7FFFFFFFu, 0, 5, 0},
    {"far to the left: nothing", 8, 6, 3, 2, 0x80000000u, 0, INT32_MIN, 0},
};

class Placement : public testing::TestWithParam<std::tuple<PlacementCase, int, bool>> {};

// Every case with row padding or none, bottom-up or top-down storage; copy and blend agree.
TEST_P(Placement, DrawsTheVisiblePartAtThePlacedPosition) {
    const auto &[c, padding, topDown] = GetParam();
    const uint32_t background = bgra(1, 2, 3, 0x77);
    TestLogo logo = patternLogo(c.logoW, c.logoH);

    for (bool blend : {false, true}) {
        // A new frame for each way of drawing, so that the blend does not start from what the copy
        // left.
        TestFrame frame(c.frameW, c.frameH, background, padding, topDown);
        if (blend)
            blendLogo(frame.view, logo.image, c.x, c.y);
        else
            copyLogoOpaque(frame.view, logo.image, c.x, c.y);
        // Looks for writes outside the frame, which the pixel loop below cannot see.
        ASSERT_TRUE(frame.guardIntact()) << c.what;
        for (int32_t r = 0; r < c.frameH; ++r) {
            for (int32_t col = 0; col < c.frameW; ++col) {
                // Goes back from the frame pixel to the logo pixel: with left at -3, frame column
                // 0 shows logo column 3. The subtraction is in 64 bits because left can be
                // INT32_MIN, where 32 bits would overflow.
                const int64_t lc = col - c.left, lr = r - c.top;
                const bool covered = lc >= 0 && lc < c.logoW && lr >= 0 && lr < c.logoH;
                uint32_t expected = background;
                if (covered) {
                    expected = logoColour(static_cast<int32_t>(lc), static_cast<int32_t>(lr));
                    if (blend)
                        expected &= 0x00FFFFFFu; // a blended pixel's fourth byte is 0
                }
                ASSERT_EQ(frame.at(col, r), expected)
                    << c.what << (blend ? " (blend)" : " (copy)") << " at " << col << "," << r;
            }
        }
    }
}

// 11 placements, 2 paddings and 2 storage orders make 44 tests, each drawing both ways.
INSTANTIATE_TEST_SUITE_P(Cases, Placement,
                         testing::Combine(testing::ValuesIn(kPlacements), testing::Values(0, 3),
                                          testing::Bool()));

TEST(Placement, FirstDestinationPixelMatchesTheFormula) {
    // frame.pixels + (frameH - logoH - y') * pitch + 4 * x'
    TestFrame frame(720, 576);
    TestLogo logo(100, 100);
    // The position becomes (620, 476), so the formula's row term is 576 - 100 - 476 = 0 and only
    // the column offset remains. Nothing is clipped, hence the full 100 rows and columns below.
    const std::optional<LogoPlacement> p = placeLogo(frame.view, logo.image, 630, 485);
    ASSERT_TRUE(p);
    EXPECT_EQ(frameRowAt(frame.view, p->frameRow, p->frameColumn), frame.view.pixels + 620);
    EXPECT_EQ(p->logoRow, 0);
    EXPECT_EQ(p->logoColumn, 0);
    EXPECT_EQ(p->rows, 100);
    EXPECT_EQ(p->columns, 100);
}

TEST(Placement, EmptyLogoOrFrameDrawsNothing) {
    TestFrame frame(4, 4, 9);
    LogoImage empty{0, 0, nullptr};
    copyLogoOpaque(frame.view, empty, 0, 0);
    blendLogo(frame.view, empty, 0, 0);
    TestLogo logo(2, 2, 0xFFFFFFFFu);
    // Zero size but a real pixel pointer, so a stray write would land in the frame checked below.
    FrameBuffer noFrame{frame.view.pixels, 0, 0, frame.view.pitch};
    blendLogo(noFrame, logo.image, 0, 0);
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c)
            EXPECT_EQ(frame.at(c, r), 9u);
}

// Every (logo channel, frame channel, alpha) triple against the exact rounded quotient: a 256 x 256
// logo holds every (channel, alpha) pair and is blended over a frame of each frame channel.
TEST(Blend, EveryTripleRoundsTheExactQuotientHalfUp) {
    TestLogo logo(256, 256);
    // Column v and row a give the pixel its channels and its alpha. As v runs from 0 to 255, each
    // of the three colour channels takes all 256 values.
    for (int32_t a = 0; a < 256; ++a)
        for (int32_t v = 0; v < 256; ++v)
            logo.at(v, a) = bgra(v, 255 - v, v ^ 0x5A, a);
    for (uint32_t f = 0; f < 256; ++f) {
        TestFrame frame(256, 256, bgra(f, f, f, 0xAB));
        blendLogo(frame.view, logo.image, 0, 0);
        for (int32_t a = 0; a < 256; ++a) {
            for (int32_t v = 0; v < 256; ++v) {
                auto channel = [&](uint32_t l) {
                    // The double 255.0 keeps the division exact enough to round afterwards;
                    // integers would drop the fraction first.
                    return static_cast<uint32_t>(roundToInt((l * a + f * (255.0 - a)) / 255.0));
                };
                const uint32_t expected = bgra(channel(v), channel(255 - v), channel(v ^ 0x5A), 0);
                if (frame.at(v, a) != expected)
                    FAIL() << "logo " << v << " frame " << f << " alpha " << a;
            }
        }
    }
}

// In the first case red is 255 * 128 / 255 = 128 and blue 255 * 127 / 255 = 127. In the second
// each channel is (100 * 100 + 50 * 155) / 255 = 69.6, so 70. Alpha 255 and 0 return the logo's
// and the frame's colour, still with a fourth byte of 0.
TEST(Blend, WorkedExamples) {
    struct Case {
        uint32_t logo, frame, expected;
    } const cases[] = {
        {bgra(0, 0, 255, 128), bgra(255, 0, 0, 0), bgra(127, 0, 128, 0)},
        {bgra(100, 100, 100, 100), bgra(50, 50, 50, 9), bgra(70, 70, 70, 0)},
        {bgra(11, 22, 33, 255), bgra(99, 88, 77, 66), bgra(11, 22, 33, 0)},
        {bgra(11, 22, 33, 0), bgra(99, 88, 77, 66), bgra(99, 88, 77, 0)},
    };
    for (const Case &c : cases) {
        TestLogo logo(1, 1, c.logo);
        TestFrame frame(1, 1, c.frame);
        blendLogo(frame.view, logo.image, 0, 0);
        EXPECT_EQ(frame.at(0, 0), c.expected) << std::hex << c.logo << " over " << c.frame;
    }
}

// The copy takes the pixel whole and does not weigh it: alpha 7 still replaces the frame's colour
// completely.
TEST(Copy, CarriesTheLogoAlphaIntoTheFourthByte) {
    TestLogo logo(2, 1);
    logo.pixels[0] = bgra(1, 2, 3, 255);
    logo.pixels[1] = bgra(4, 5, 6, 7);
    TestFrame frame(2, 1, bgra(9, 9, 9, 9));
    copyLogoOpaque(frame.view, logo.image, 0, 0);
    EXPECT_EQ(frame.at(0, 0), bgra(1, 2, 3, 255));
    EXPECT_EQ(frame.at(1, 0), bgra(4, 5, 6, 7));
}

} // namespace

} // namespace tavrel
