#include "compositing/logo_alpha.h"

#include "test_images.h"

#include <gtest/gtest.h>

namespace {

TEST(LogoAlpha, UniformReplacesOnlyTheAlphaByte) {
    TestLogo logo(3, 2);
    for (std::size_t i = 0; i < logo.pixels.size(); ++i)
        logo.pixels[i] = bgra(10 * i, 20 + i, 200 - i, 255);
    const std::vector<uint32_t> before = logo.pixels;

    setUniformAlpha(logo.image, 0x1234'5680u); // only the low byte, 0x80, counts
    for (std::size_t i = 0; i < logo.pixels.size(); ++i)
        EXPECT_EQ(logo.pixels[i], (before[i] & 0x00FFFFFFu) | 0x80000000u) << i;
}

TEST(LogoAlpha, MaskCapsTheLevelByItsBlueByte) {
    struct Case {
        uint32_t maskPixel, level, alpha;
    } const cases[] = {
        {bgra(0, 255, 255, 255), 255, 0}, // blue 0 hides the pixel at any level
        {bgra(0, 0, 0, 0), 17, 0},
        {bgra(255, 0, 0, 0), 200, 200},     // blue 255 gives the plain level
        {bgra(90, 250, 250, 250), 200, 90}, // only blue counts, not green, red or alpha
        {bgra(200, 0, 0, 0), 90, 90},
        {bgra(128, 0, 0, 0), 0x180u, 0x80u}, // the low byte of the level
    };
    TestLogo logo(1, std::size(cases), bgra(1, 2, 3, 255));
    TestLogo mask(1, std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        mask.pixels[i] = cases[i].maskPixel;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        setMaskedAlpha(logo.image, mask.image, cases[i].level);
        EXPECT_EQ(logo.pixels[i], bgra(1, 2, 3, cases[i].alpha)) << "case " << i;
    }
    EXPECT_EQ(mask.pixels[3], bgra(90, 250, 250, 250)) << "the mask is only read";
}

TEST(LogoAlpha, EmptyImageIsLeftAlone) {
    LogoImage empty{0, 0, nullptr};
    setUniformAlpha(empty, 7);
    setMaskedAlpha(empty, empty, 7);
    EXPECT_EQ(empty.pixels, nullptr);
}

} // namespace
