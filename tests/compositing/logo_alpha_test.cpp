#include "compositing/logo_alpha.h"

#include "tests/compositing/test_images.h"

#include <gtest/gtest.h>

namespace tavrel {

namespace {

TEST(LogoAlpha, UniformReplacesOnlyTheAlphaByte) {
    TestLogo logo(3, 2);
    for (uint32_t i = 0; i < logo.pixels.size(); ++i)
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

// Each mask in a heap block of exactly its size: a read past it shows under ASan.
TEST(LogoAlpha, MaskOfAnotherSizeChangesNothing) {
    struct Case {
        const char *what;
        int32_t width, height;
        bool pixels;
    } const cases[] = {
        {"one column short", 4, 3, true}, {"one row short", 5, 2, true},
        {"one column more", 6, 3, true},  {"one row more", 5, 4, true},
        {"no pixels", 5, 3, false},
    };
    TestLogo logo(5, 3, bgra(1, 2, 3, 44));
    for (const Case &c : cases) {
        TestLogo mask(c.width, c.height, bgra(255, 0, 0, 0));
        if (!c.pixels)
            mask.image.pixels = nullptr;
        setMaskedAlpha(logo.image, mask.image, 200);
        EXPECT_EQ(logo.pixels, std::vector<uint32_t>(15, bgra(1, 2, 3, 44))) << c.what;
    }
}

TEST(LogoAlpha, EmptyImageIsLeftAlone) {
    LogoImage empty{0, 0, nullptr};
    setUniformAlpha(empty, 7);
    setMaskedAlpha(empty, empty, 7);
    EXPECT_EQ(empty.pixels, nullptr);
}

} // namespace

} // namespace tavrel
