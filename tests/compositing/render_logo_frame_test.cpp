#include "compositing/fade_schedule.h"
#include "compositing/logo_alpha.h"

#include "tests/compositing/test_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace tavrel {

namespace {

// A record with a 2 x 2 logo at the frame's top-left corner, window 10..(10 + 4 + 3 + 4).
struct Scene {
    LogoState data{};
    TestLogo logo{2, 2, bgra(200, 100, 50, 255)};
    TestLogo mask{2, 2};

    explicit Scene(uint32_t opacity = 200, bool useMask = false) {
        setLogoDefaults(data);
        data.x = data.y = 0;
        data.opacity = opacity;
        data.startFrame = 10;
        data.fadeInLength = 4;
        data.duration = 3;
        data.fadeOutLength = 4;
        data.logo = logo.image;
        if (useMask) {
            data.useMask = 1;
            mask.at(0, 0) = bgra(0, 0, 0, 0);
            mask.at(1, 0) = bgra(255, 0, 0, 0);
            mask.at(0, 1) = bgra(100, 0, 0, 0);
            mask.at(1, 1) = bgra(255, 255, 255, 255);
            data.mask = mask.image;
            setMaskedAlpha(data.logo, data.mask, data.appliedAlpha); // as a pass's start does
        }
    }
    uint32_t alphaAt(int32_t c, int32_t r) { return logo.at(c, r) >> 24; }
};

TEST(RenderLogoFrame, OutsideTheWindowNothingChanges) {
    Scene scene;
    for (uint32_t frameNumber : {0u, 9u, 22u, 0xFFFFFFFFu}) {
        TestFrame frame(4, 4, bgra(7, 7, 7, 7));
        renderLogoFrame(scene.data, frameNumber, frame.view);
        EXPECT_EQ(scene.data.appliedAlpha, 255u);
        EXPECT_EQ(scene.alphaAt(0, 0), 255u);
        for (int32_t r = 0; r < 4; ++r)
            for (int32_t c = 0; c < 4; ++c)
                EXPECT_EQ(frame.at(c, r), bgra(7, 7, 7, 7)) << frameNumber;
    }
}

TEST(RenderLogoFrame, RewritesAlphaOnlyWhenTheLevelChanges) {
    Scene scene;
    TestFrame frame(4, 4);
    renderLogoFrame(scene.data, 12, frame.view); // fade-in, level 100
    EXPECT_EQ(scene.data.appliedAlpha, 100u);
    EXPECT_EQ(scene.alphaAt(1, 1), 100u);

    // Same level again: a refresh would overwrite this marker.
    scene.logo.at(1, 1) = bgra(200, 100, 50, 33);
    renderLogoFrame(scene.data, 14, frame.view); // hold, level 200
    EXPECT_EQ(scene.alphaAt(1, 1), 200u);
    scene.logo.at(1, 1) = bgra(200, 100, 50, 33);
    renderLogoFrame(scene.data, 15, frame.view); // still 200
    renderLogoFrame(scene.data, 17, frame.view); // fade-out's first frame, still 200
    EXPECT_EQ(scene.alphaAt(1, 1), 33u);
    EXPECT_EQ(scene.data.appliedAlpha, 200u);
}

TEST(RenderLogoFrame, DrawsWithTheAlphaOfItsOwnLevel) {
    Scene scene(255);
    TestFrame frame(2, 2, bgra(0, 0, 0, 9));
    renderLogoFrame(scene.data, 11, frame.view); // 255 * 1 / 4 = 63.75 -> 64
    // (200 * 64 + 127) / 255 = 50, (100 * 64 + 127) / 255 = 25, (50 * 64 + 127) / 255 = 13
    EXPECT_EQ(frame.at(0, 0), bgra(50, 25, 13, 0));
}

TEST(RenderLogoFrame, OpaqueCopyOnlyWithoutMaskAtFullLevel) {
    struct Case {
        const char *what;
        uint32_t opacity;
        bool useMask;
        uint32_t sourceFrame;
        uint32_t fourthByte; // the copy carries the logo's 255, a blend writes 0
    } const cases[] = {
        {"hold at 255", 255, false, 15, 255},
        {"first fade-out frame at 255", 255, false, 17, 255},
        {"fade-in below 255", 255, false, 12, 0},
        {"hold below 255", 254, false, 15, 0},
        {"mask at 255", 255, true, 15, 0},
    };
    for (const Case &c : cases) {
        Scene scene(c.opacity, c.useMask);
        TestFrame frame(2, 2, bgra(1, 1, 1, 1));
        renderLogoFrame(scene.data, c.sourceFrame, frame.view);
        EXPECT_EQ(frame.at(1, 1) >> 24, c.fourthByte) << c.what;
    }
}

TEST(RenderLogoFrame, MaskCapsEveryLevel) {
    Scene scene(255, true);
    TestFrame frame(2, 2, bgra(0, 0, 0, 0));
    renderLogoFrame(scene.data, 15, frame.view);
    EXPECT_EQ(scene.alphaAt(0, 0), 0u);
    EXPECT_EQ(scene.alphaAt(1, 0), 255u);
    EXPECT_EQ(scene.alphaAt(0, 1), 100u);
    EXPECT_EQ(frame.at(0, 0), bgra(0, 0, 0, 0)) << "blue 0 hides the logo pixel";
    EXPECT_EQ(frame.at(1, 0), bgra(200, 100, 50, 0)) << "blue 255 shows it at the plain level";
}

// What a failed start may leave: no logo, or with the mask on no mask or one of another size, in
// a heap block of exactly its size. No frame is drawn, no alpha written, no level recorded.
TEST(RenderLogoFrame, WithoutLogoOrFittingMaskNothingChanges) {
    struct Case {
        const char *what;
        bool logoLoaded, useMask;
        int32_t maskWidth, maskHeight;
        bool maskLoaded;
    } const cases[] = {
        {"no logo", false, false, 2, 2, true},
        {"no logo, mask on", false, true, 2, 2, true},
        {"mask on, no mask", true, true, 2, 2, false},
        {"mask one column short", true, true, 1, 2, true},
        {"mask one row short", true, true, 2, 1, true},
        {"mask one column more", true, true, 3, 2, true},
    };
    for (const Case &c : cases) {
        Scene scene;
        TestLogo mask(c.maskWidth, c.maskHeight, bgra(255, 0, 0, 0));
        scene.data.useMask = c.useMask;
        scene.data.mask = mask.image;
        if (!c.maskLoaded)
            scene.data.mask.pixels = nullptr;
        if (!c.logoLoaded)
            scene.data.logo.pixels = nullptr;
        const std::vector<uint32_t> before = scene.logo.pixels;
        TestFrame frame(2, 2, 5);
        for (uint32_t frameNumber : {12u, 15u}) // a fade-in level, then the hold level
            renderLogoFrame(scene.data, frameNumber, frame.view);
        EXPECT_EQ(scene.data.appliedAlpha, 255u) << c.what;
        EXPECT_EQ(scene.logo.pixels, before) << c.what;
        EXPECT_EQ(frame.at(0, 0), 5u) << c.what;
        EXPECT_EQ(frame.at(1, 1), 5u) << c.what;
    }
}

// A fade frame refreshes every alpha byte of the logo, also those of rows and columns that the
// frame clips away, so that the next frames of the same level draw with it.
TEST(RenderLogoFrame, ClippedPartsOfTheLogoFollowTheLevel) {
    for (const bool useMask : {false, true}) {
        Scene scene(200, useMask);
        scene.data.x = scene.data.y = 0xFFFFFFFFu; // one column left of the frame, one row above
        TestFrame frame(2, 2, bgra(0, 0, 0, 9));
        renderLogoFrame(scene.data, 12, frame.view); // fade-in, level 100
        EXPECT_EQ(frame.at(0, 0) >> 24, 0u) << "the one pixel shown is blended";
        EXPECT_EQ(frame.at(1, 0), bgra(0, 0, 0, 9));
        for (int32_t r = 0; r < 2; ++r)
            for (int32_t c = 0; c < 2; ++c)
                EXPECT_EQ(scene.alphaAt(c, r),
                          useMask ? std::min<uint32_t>(scene.mask.at(c, r) & 0xFF, 100) : 100u)
                    << c << "," << r << (useMask ? " masked" : "");
    }
}

} // namespace

} // namespace tavrel
