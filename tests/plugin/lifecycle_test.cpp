// Instances and rendering passes through the real DLL: init, param, start, run and end.

#include "tests/support/module_heap.h"
#include "tests/support/plugin_test.h"

#include "runner/host/host_services.h"

#include <cstring>

namespace tavrel {

namespace {

// Top row first. Logo colours (B, G, R): TL (10, 20, 30), TR (40, 50, 60), BL (70, 80, 90),
// BR (200, 150, 100). Mask blue bytes: TL 0, TR 255, BL 64, BR 128.
const std::vector<uint32_t> kLogo = {bgra(10, 20, 30, 0), bgra(40, 50, 60, 0), bgra(70, 80, 90, 0),
                                     bgra(200, 150, 100, 0)};
// Only the blue bytes count as mask alpha. Green and red are 9 throughout, so reading the wrong
// channel would give alphas the tests don't expect.
const std::vector<uint32_t> kMask = {bgra(0, 9, 9, 0), bgra(255, 9, 9, 0), bgra(64, 9, 9, 0),
                                     bgra(128, 9, 9, 0)};
// The fourth byte is 0x77 because drawing writes 0 or 255 there. A pixel that was written differs
// from an untouched one even when its colours come out the same.
constexpr uint32_t kFramePixel = bgra(100, 100, 100, 0x77);

// Fixture that writes the bitmaps, warms the module up and sets the heap mark that
// expectAllReleased counts from. Every test therefore starts with no loaded buffers on the
// module's account.
class Lifecycle : public PluginTest {
  protected:
    void SetUp() override {
        PluginTest::SetUp();
        ASSERT_TRUE(watchModuleHeap(library.handle));
        writeTestBitmap("logo.bmp", 2, 2, kLogo);
        writeTestBitmap("mask.bmp", 2, 2, kMask);
        // Same width as the logo but one row more, so only the comparison of heights can reject
        // it. The colours don't matter.
        writeTestBitmap("mask_2x3.bmp", 2, 3, {0, 0, 0, 0, 0, 0});
        writeTestBitmap("logo_32bit.bmp", 2, 2, kLogo, 32);
        writeTestBitmap("logo_compressed.bmp", 2, 2, kLogo);
        setBitmapCompression("logo_compressed.bmp", 1);

        // The runtime inside the module allocates for good on first use (the guard of a
        // thread-safe static): one pass first, so that only what the callbacks hold is counted.
        HostSession &s = logoInstance(ExceptMode::Returns, true);
        // The warm-up pass has the mask on, so loading both bitmaps, drawing and releasing have
        // all run once before counting begins.
        ASSERT_TRUE(startPass(s));
        FrameImage frame = filledFrame(4, 3, kFramePixel);
        runFrame(s, frame, 11);
        endPass(s);
        // The warm-up session goes before the mark is set, so nothing it held is counted as a
        // block of the test that follows.
        session.reset();
        markModuleHeap();
    }

    // logo.bmp at (1, 0), opacity 200; window from frame 10: fade-in 4, hold 3, fade-out 4.
    HostSession &logoInstance(ExceptMode mode = ExceptMode::Returns, bool useMask = false) {
        HostSession &s = openInstance(mode);
        LogoFilterData &d = record();
        setPath(d.logoPath, "logo.bmp");
        // The mask path is set even when useMask is off, so that tests with and without the mask
        // differ in the flag alone.
        setPath(d.maskPath, "mask.bmp");
        d.useMask = useMask;
        // A 2 x 2 logo at column 1 of a 4 x 3 frame leaves columns 0 and 3 and the bottom row
        // free, so a write outside the logo shows on either side and below.
        d.x = 1;
        d.y = 0;
        d.opacity = 200;
        // The window includes its end: 10 + 4 + 3 + 4 = 21 is still drawn, at level 0, and 22 is
        // the first frame left alone.
        d.startFrame = 10;
        d.fadeInLength = 4;
        d.duration = 3;
        d.fadeOutLength = 4;
        setFrameFormat(s, 4, 3);
        return s;
    }

    // The logo's alpha bytes in memory order: BL, BR, TL, TR.
    std::vector<uint32_t> logoAlpha() {
        // Call this only between a successful start and its end. End clears pixels but leaves
        // width and height, so afterwards the loop would read through a null pointer.
        const LogoImage &logo = record().logo;
        std::vector<uint32_t> alpha;
        for (int32_t k = 0; k < logo.width * logo.height; ++k)
            alpha.push_back(logo.pixels[k] >> 24);
        return alpha;
    }

    // Cleared pointers alone could hide a leak, and a balanced count alone could hide a pointer
    // left dangling, so both are checked. This holds only after end, or before the first start.
    void expectAllReleased() {
        EXPECT_EQ(record().logo.pixels, nullptr);
        EXPECT_EQ(record().mask.pixels, nullptr);
        EXPECT_EQ(moduleBlocksSinceMark(), 0u);
        EXPECT_EQ(strayModuleFreesSinceMark(), 0);
    }
};

TEST_F(Lifecycle, InitWritesTheDefaultsAndNothingElse) {
    openInstance(); // the block is filled with 0xCD before init
    const LogoFilterData &d = record();
    EXPECT_EQ(d.logoPath[0], '\0');
    EXPECT_EQ(static_cast<uint8_t>(d.logoPath[1]), 0xCD) << "only the first character is cleared";
    EXPECT_EQ(d.maskPath[0], '\0');
    EXPECT_EQ(d.x, 630u);
    EXPECT_EQ(d.y, 485u);
    EXPECT_EQ(d.opacity, 200u);
    EXPECT_EQ(d.appliedAlpha, 255u);
    EXPECT_EQ(d.startFrame, 25u);
    EXPECT_EQ(d.fadeInLength, 50u);
    EXPECT_EQ(d.duration, 125u);
    EXPECT_EQ(d.fadeOutLength, 50u);
    EXPECT_EQ(d.useMask, 0);
    for (const LogoImage *image : {&d.logo, &d.mask}) {
        EXPECT_EQ(image->width, 0);
        EXPECT_EQ(image->height, 0);
        EXPECT_EQ(image->pixels, nullptr);
    }
    // Init leaves the frame size to the param callback, so the fill pattern must still be there.
    // The cast to unsigned is needed because the fields are signed and 0xCDCDCDCD would read as
    // negative.
    EXPECT_EQ(static_cast<uint32_t>(d.frameWidth), 0xCDCDCDCDu);
    EXPECT_EQ(static_cast<uint32_t>(d.frameHeight), 0xCDCDCDCDu);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(d.preview), static_cast<uintptr_t>(0xCDCDCDCDCDCDCDCDu))
        << "a pointer-wide field, 4 or 8 bytes";
}

TEST_F(Lifecycle, ParamRecordsTheFrameSizeAndWorksInPlace) {
    HostSession &s = openInstance();
    // The two offsets start out different, so the destination can only reach 12 by taking over the
    // source's layout, which is what drawing in place needs.
    s.src.offset = 12;
    s.dst.offset = 0;
    setFrameFormat(s, 7, 5);
    EXPECT_EQ(s.dst.offset, 12);
    EXPECT_EQ(record().frameWidth, 7);
    EXPECT_EQ(record().frameHeight, 5);
    EXPECT_EQ(s.definition.paramProc(&s.activation, &s.functions), 0) << "no flags";
    EXPECT_EQ(s.dst.w, 7);
    // 7 pixels of 4 bytes make 28 bytes a row, with no padding.
    EXPECT_EQ(s.dst.pitch, 28);
}

// One way for start to fail. logoKept and maskKept tell which buffers the record still holds after
// the failure and before end; box is null where the loader shows none.
struct StartFailure {
    const char *what;
    const char *logoPath;
    bool useMask;
    const char *maskPath;
    const char *message;
    const char *box; // the loader's, shown before the message
    bool logoKept;
    bool maskKept;
};

// A file that can't be opened fails without a box, while one with a refused header raises a box
// first. The mask is loaded after the logo, so its failure leaves the logo in the record.
// Dimensions are compared once both are loaded, so that failure keeps both.
const StartFailure kStartFailures[] = {
    {"no logo path", "", false, "", "Couldn't load logo bmp file.", nullptr, false, false},
    {"missing logo", "missing.bmp", false, "", "Couldn't load logo bmp file.", nullptr, false,
     false},
    {"32-bit logo", "logo_32bit.bmp", false, "", "Couldn't load logo bmp file.",
     "BitCount of Bitmap is not 24 Bit", false, false},
    {"compressed logo", "logo_compressed.bmp", false, "", "Couldn't load logo bmp file.",
     "Bitmap Compressed", false, false},
    {"mask on without a path", "logo.bmp", true, "", "Couldn't load mask bmp file.", nullptr, true,
     false},
    {"32-bit mask", "logo.bmp", true, "logo_32bit.bmp", "Couldn't load mask bmp file.",
     "BitCount of Bitmap is not 24 Bit", true, false},
    {"mask of another height", "logo.bmp", true, "mask_2x3.bmp",
     "Mask bmp file has different dimensions from logo bmp file.", nullptr, true, true},
};

// The host's Except returns in one mode and throws through the plug-in in the other; either way
// the record keeps what was loaded, and end releases all of it.
TEST_F(Lifecycle, StartFailuresReportTheirMessageAndEndReleasesWhatWasLoaded) {
    ASSERT_TRUE(library.entry.exceptionsPassThrough) << "Except could not throw through";
    for (ExceptMode mode : {ExceptMode::Returns, ExceptMode::Throws})
        for (const StartFailure &f : kStartFailures) {
            SCOPED_TRACE(std::string(f.what) +
                         (mode == ExceptMode::Throws ? ", Except throws" : ", Except returns"));
            HostSession &s = logoInstance(mode);
            setPath(record().logoPath, f.logoPath);
            setPath(record().maskPath, f.maskPath);
            record().useMask = f.useMask;
            // When Except returns, the callback's own result can be read, and it must be -1. When
            // Except throws, the callback never returns a value, so startPass is used and answers
            // false.
            if (mode == ExceptMode::Returns) {
                SessionCall call(s);
                EXPECT_EQ(s.definition.startProc(&s.activation, &s.functions), -1);
            } else {
                EXPECT_FALSE(startPass(s));
            }
            EXPECT_EQ(s.errors, std::vector<std::string>{f.message});
            expectCaughtBox(f.box);
            // These have to come before endPass, which clears both pointers.
            EXPECT_EQ(record().logo.pixels != nullptr, f.logoKept);
            EXPECT_EQ(record().mask.pixels != nullptr, f.maskKept);
            endPass(s);
            expectAllReleased();
        }
}

TEST_F(Lifecycle, WithTheMaskOffTheMaskFileIsNeverOpened) {
    HostSession &s = logoInstance();
    setPath(record().maskPath, "logo_32bit.bmp"); // opening it would raise the loader's box
    EXPECT_TRUE(startPass(s));
    EXPECT_TRUE(takeCaughtMessageBoxes().empty());
    EXPECT_EQ(record().mask.pixels, nullptr);
    // The instance is new, so the alpha comes from the 255 that init put in appliedAlpha and not
    // from the opacity of 200, which takes effect only when a frame is run.
    EXPECT_EQ(logoAlpha(), (std::vector<uint32_t>{255, 255, 255, 255})) << "appliedAlpha 255";
    endPass(s);
    expectAllReleased();
}

// Start fills the logo's alpha from appliedAlpha, which run sets to the level it drew and end
// doesn't reset. After a frame at level 50 the next pass therefore begins at 50 instead of init's
// 255.
TEST_F(Lifecycle, AppliedAlphaIsCarriedIntoTheNextPass) {
    for (bool useMask : {false, true}) {
        SCOPED_TRACE(useMask ? "with mask" : "without mask");
        HostSession &s = logoInstance(ExceptMode::Returns, useMask);
        ASSERT_TRUE(startPass(s));
        FrameImage frame = filledFrame(4, 3, kFramePixel);
        runFrame(s, frame, 11); // fade-in, 200 * 1 / 4 = level 50
        endPass(s);
        EXPECT_EQ(record().appliedAlpha, 50u);

        ASSERT_TRUE(startPass(s));
        // Memory order BL, BR, TL, TR; with the mask, min(50, blue): 64, 128, 0, 255.
        const std::vector<uint32_t> expected =
            useMask ? std::vector<uint32_t>{50, 50, 0, 50} : std::vector<uint32_t>{50, 50, 50, 50};
        EXPECT_EQ(logoAlpha(), expected);
        endPass(s);
    }
}

TEST_F(Lifecycle, EndIsSafeRightAfterInitAndTwice) {
    HostSession &s = logoInstance(ExceptMode::Returns, true);
    SessionCall call(s);
    EXPECT_EQ(s.definition.endProc(&s.activation, &s.functions), 0);
    expectAllReleased();
    ASSERT_EQ(s.definition.startProc(&s.activation, &s.functions), 0);
    EXPECT_EQ(moduleBlocksSinceMark(), 2u);
    EXPECT_EQ(s.definition.endProc(&s.activation, &s.functions), 0);
    // The second end finds null pointers and must free nothing; a repeated free would show in
    // expectAllReleased.
    EXPECT_EQ(s.definition.endProc(&s.activation, &s.functions), 0);
    expectAllReleased();
    // A non-zero size is no sign that pixels are loaded; only the pointer tells.
    EXPECT_EQ(record().logo.width, 2) << "the sizes of the last load stay";
    EXPECT_EQ(record().mask.height, 2);
}

// Start must free what the record still holds before loading again. Without that, two starts with
// the mask on would leave four blocks instead of two.
TEST_F(Lifecycle, StartWithoutEndReleasesTheEarlierBuffers) {
    HostSession &s = logoInstance(ExceptMode::Returns, true);
    ASSERT_TRUE(startPass(s));
    ASSERT_TRUE(startPass(s));
    EXPECT_EQ(moduleBlocksSinceMark(), 2u) << "one logo and one mask";
    endPass(s);
    expectAllReleased();
}

TEST_F(Lifecycle, RunWithoutASuccessfulStartDrawsNothing) {
    // The cases differ in what the record holds when run is called: nothing, a logo without the
    // mask it asks for, or both buffers in different sizes. In the last one neither pointer is
    // null, so a null check alone wouldn't keep run from drawing.
    const struct {
        const char *what;
        const char *maskPath; // null: no start at all
    } cases[] = {{"no start", nullptr},
                 {"start failed at the mask", "missing.bmp"},
                 {"start failed on the mask's size", "mask_2x3.bmp"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        HostSession &s = logoInstance(ExceptMode::Returns, true);
        if (c.maskPath) {
            setPath(record().maskPath, c.maskPath);
            EXPECT_FALSE(startPass(s));
        }
        record().startFrame = 0; // frame 0 would be drawn
        FrameImage frame = filledFrame(4, 3, kFramePixel);
        EXPECT_EQ(runFrame(s, frame, 0), 0);
        // Frame 0 would be at level 200 * 0 / 4 = 0, which leaves the colours at 100 but turns the
        // fourth byte from 0x77 to 0. The comparison would catch even that draw.
        EXPECT_EQ(frame.pixels, filledFrame(4, 3, kFramePixel).pixels);
        endPass(s);
    }
}

// The 64-bit host's pitch is pointer-wide. One that no 32-bit number holds is no frame to draw
// into; cut to 32 bits, this one would be the frame's own.
TEST_F(Lifecycle, APitchBeyond32BitsDrawsNothing) {
    if (sizeof(ptrdiff_t) < 8)
        GTEST_SKIP() << "the 32-bit host's pitch has 32 bits";
    HostSession &s = logoInstance();
    record().opacity = 255;
    ASSERT_TRUE(startPass(s));
    FrameImage frame = filledFrame(4, 3, kFramePixel);
    // The steps of a run are done by hand here, so that the pitch can be changed after the frame
    // is described and before the callback sees it.
    s.src = s.dst = bitmapOf(frame);
    // Adding 2^32 leaves the low 32 bits as they were. The sum is made in 64 bits so that the line
    // also compiles where ptrdiff_t has 32, although the test is skipped there.
    const int64_t widePitch = (int64_t{1} << 32) + s.dst.pitch;
    s.dst.pitch = static_cast<ptrdiff_t>(widePitch);
    s.state.lCurrentSourceFrame = 15; // held at 255
    {
        SessionCall call(s);
        EXPECT_EQ(s.definition.runProc(&s.activation, &s.functions), 0);
    }
    EXPECT_EQ(frame.pixels, filledFrame(4, 3, kFramePixel).pixels);
    endPass(s);
}

struct DrawCase {
    const char *what;
    uint32_t x, y, opacity;
    bool useMask;
    uint32_t sourceFrame;
    // With the mask on, each alpha is the smaller of level and mask byte. Bottom left at level 200
    // gets min(200, 64) = 64, so its blue is (70 * 64 + 100 * 191 + 127) / 255 = 92.
    std::vector<uint32_t> expected; // 4 x 3, top row first
};

constexpr uint32_t F = kFramePixel;

// Expected pixels worked out by hand: blend channel = (L * a + F * (255 - a) + 127) / 255 with
// frame channels F = 100, e.g. TL blue at a = 128: (10 * 128 + 100 * 127 + 127) / 255 = 55.
const DrawCase kDrawCases[] = {
    {"hold at 255: opaque copy, alpha 255 in the fourth byte",
     1,
     0,
     255,
     false,
     15,
     {F, bgra(10, 20, 30, 255), bgra(40, 50, 60, 255), F,    //
      F, bgra(70, 80, 90, 255), bgra(200, 150, 100, 255), F, //
      F, F, F, F}},
    {"hold at 128: blend, fourth byte 0",
     1,
     0,
     128,
     false,
     15,
     {F, bgra(55, 60, 65, 0), bgra(70, 75, 80, 0), F,    //
      F, bgra(85, 90, 95, 0), bgra(150, 125, 100, 0), F, //
      F, F, F, F}},
    {"fade-in, level 200 * 1 / 4 = 50",
     1,
     0,
     200,
     false,
     11,
     {F, bgra(82, 84, 86, 0), bgra(88, 90, 92, 0), F,    //
      F, bgra(94, 96, 98, 0), bgra(120, 110, 100, 0), F, //
      F, F, F, F}},
    {"mask caps the level 200: alpha 0, 200, 64, 128",
     1,
     0,
     200,
     true,
     15,
     {F, bgra(100, 100, 100, 0), bgra(53, 61, 69, 0), F, //
      F, bgra(92, 95, 97, 0), bgra(150, 125, 100, 0), F, //
      F, F, F, F}},
    {"pulled back inside at the right and bottom",
     100,
     100,
     255,
     false,
     15,
     {F, F, F, F, //
      F, F, bgra(10, 20, 30, 255), bgra(40, 50, 60, 255), F, F, bgra(70, 80, 90, 255),
      bgra(200, 150, 100, 255)}},
    {"last frame of the fade-out: level 0 leaves the colours",
     1,
     0,
     200,
     false,
     21,
     {F, bgra(100, 100, 100, 0), bgra(100, 100, 100, 0), F, //
      F, bgra(100, 100, 100, 0), bgra(100, 100, 100, 0), F, //
      F, F, F, F}},
    {"before the window", 1, 0, 255, false, 9, {F, F, F, F, F, F, F, F, F, F, F, F}},
    {"after the window", 1, 0, 255, false, 22, {F, F, F, F, F, F, F, F, F, F, F, F}},
};

TEST_F(Lifecycle, FramesAreDrawnWithTheExpectedPixels) {
    for (const DrawCase &c : kDrawCases) {
        SCOPED_TRACE(c.what);
        // Each case opens its own instance, so no appliedAlpha is carried over from the case
        // before and the order of the table doesn't matter.
        HostSession &s = logoInstance(ExceptMode::Returns, c.useMask);
        // Positions past the edge are pulled back until the logo fits: 100, 100 becomes column 4 -
        // 2 = 2 and row 3 - 2 = 1.
        record().x = c.x;
        record().y = c.y;
        record().opacity = c.opacity;
        ASSERT_TRUE(startPass(s));
        FrameImage frame = filledFrame(4, 3, kFramePixel);
        EXPECT_EQ(runFrame(s, frame, c.sourceFrame), 0);
        // Rows are counted from the top here as in the table, so row 1, column 2 is compared with
        // expected[6].
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c2 = 0; c2 < 4; ++c2)
                EXPECT_EQ(frame.at(c2, r), c.expected[r * 4 + c2])
                    << "column " << c2 << ", row " << r;
        endPass(s);
    }
}

} // namespace

} // namespace tavrel
