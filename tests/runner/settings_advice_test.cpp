// What the runner says beyond the filter's own messages: why a file was refused, by what it is,
// and where a logo that does not fit is drawn, worked out by hand.

#include "tests/runner/logo_images.h"
#include "tests/support/test_bitmap.h"

#include "runner/cli/settings_advice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace tavrel {

namespace {

// A bottom-up BMP of width x height pixels whose header then gets the given changes.
void writeLogo(const char *path, int32_t width, int32_t height, int bits = 24,
               uint32_t compression = 0, bool topDown = false, long cutTo = 0) {
    // A well-formed file is written first and its header patched afterwards, so each refused logo
    // differs from a readable one only in what its row is about.
    writeTestBitmap(path, width, height,
                    std::vector<uint32_t>(static_cast<std::size_t>(width * height), 0x123456),
                    bits);
    setBitmapCompression(path, compression);
    std::FILE *file = std::fopen(path, "r+b");
    ASSERT_NE(file, nullptr);
    // The height is at offset 22: 14 bytes of file header, then 4 of header size and 4 of width. A
    // negative height marks the rows as stored from the top; the pixel bytes themselves are left
    // as they were.
    const int32_t height32 = topDown ? -height : height;
    std::fseek(file, 22, SEEK_SET);
    std::fwrite(&height32, 4, 1, file); // little-endian, as the host's build and this one are
    std::fclose(file);
    // The first cutTo bytes are read back, and reopening with "wb" empties the file before they
    // are written again. A 2x2 logo has 54 header bytes and two rows padded to 8 bytes, 70 in all,
    // so a cut to 60 leaves the headers whole and 6 bytes of pixels.
    if (cutTo > 0) {
        std::string bytes(static_cast<std::size_t>(cutTo), '\0');
        file = std::fopen(path, "rb");
        ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fclose(file);
        file = std::fopen(path, "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

// The timing is fixed, since the tests that use this helper look only at the path and the
// position.
ConfigSettings withLogo(const std::string &path, uint32_t x = 0, uint32_t y = 0) {
    return {x, y, 255, 5, 1, 1, 1, path, 0, ""};
}

// The advice depends on two things: the message the filter gave, and what is found in the file at
// the logo path. Each file made here has one reason to be refused, and the expected text names
// that reason.
TEST(SettingsAdvice, SaysWhatAFileTheLoaderRefusedIs) {
    writeLogo("advice_rle.bmp", 2, 2, 24, 1);
    writeLogo("advice_topdown.bmp", 2, 2, 24, 0, true);
    writeLogo("advice_short.bmp", 2, 2, 24, 0, false, 60);
    ASSERT_TRUE(writeImageFile("advice_empty.bmp", bmpHeaders24(2, 0)));
    ASSERT_TRUE(writeImageFile("advice_huffman.jpg", jpegWithOverlongHuffmanTable()));
    std::FILE *text = std::fopen("advice.txt", "wb");
    // Longer than the 54 bytes of a BMP's headers, so being too short for them cannot be the
    // reason for the refusal.
    std::fputs("Just some words, more than a bitmap's two headers would take up.\n", text);
    std::fclose(text);
    const struct {
        const char *path;
        std::string why; // where it ends in ": ", the start of it: the decoder's reason follows
    } cases[] = {
        {"advice_rle.bmp", "is a run-length compressed BMP of 2x2: the filter reads uncompressed "
                           "24-bit BMPs; pass it to --logo and the runner converts it"},
        {"advice_topdown.bmp", "is a top-down 24-bit BMP of 2x2: the filter reads uncompressed "
                               "24-bit BMPs; pass it to --logo and the runner converts it"},
        {"advice_short.bmp", ": truncated: 2x2 pixels need 70 bytes, the file has 60"},
        {"advice.txt", "is no image the runner knows: the filter reads uncompressed 24-bit BMPs"},
        {"advice_empty.bmp", ": a 24-bit BMP of 2x0 pixels: no pixels to draw"},
        {"advice_huffman.jpg",
         "is a JPEG: the filter reads uncompressed 24-bit BMPs, and the runner cannot convert it "
         "either: advice_huffman.jpg: cannot decode: "},
    };
    for (const auto &c : cases) {
        // A reason that starts with a colon follows the path directly, as in "advice_short.bmp:
        // truncated"; the others read on as a sentence and need a space.
        const std::string separator = c.why[0] == ':' ? "" : " ";
        const std::string expected = std::string("runner: the logo ") + c.path + separator + c.why;
        const std::string said =
            explainStartFailure("Couldn't load logo bmp file.", withLogo(c.path));
        // The JPEG row ends in a space because the decoder's own words come next. Only the start
        // is compared there, so the test does not depend on their wording.
        if (expected.back() == ' ')
            EXPECT_EQ(said.substr(0, expected.size()), expected) << said;
        else
            EXPECT_EQ(said, expected);
    }
    // The message decides before the file does: the logo path names a file that would be explained
    // above, yet a mask message gets advice about the mask, and a message about memory gets none.
    EXPECT_EQ(explainStartFailure("Couldn't load mask bmp file.", withLogo("advice_rle.bmp")),
              "runner: no mask is set: give --mask PATH, or a Config line that names one");
    EXPECT_EQ(explainStartFailure("Out of memory", withLogo("advice_rle.bmp")), "");
}

// A 4 x 3 frame: the filter pulls the logo back at the right and bottom edges, reads the
// position as signed, and clips what then lies outside.
TEST(SettingsAdvice, WarnsWhereALogoThatDoesNotFitIsDrawn) {
    writeLogo("advice_2x2.bmp", 2, 2);
    writeLogo("advice_5x2.bmp", 5, 2);
    const std::string prefix = "runner: warning: the logo ";
    // The position is pulled back to frame size minus logo size: a 2x2 logo at 3,2 goes to 4-2,
    // 3-2, which is 2,1. At 2,1 it ends exactly at the edges and needs no warning. A logo 5 wide
    // goes to 4-5, which is -1, so its first column is cut off. 0xFFFFFFFB is -5 as a signed
    // number, and two columns from there end at -4, left of the frame.
    const struct {
        const char *logo;
        uint32_t x, y;
        std::string warning;
    } cases[] = {
        {"advice_2x2.bmp", 2, 1, ""},
        {"advice_2x2.bmp", 3, 2,
         prefix + "(2x2) at 3,2 does not fit a 4x3 frame: the filter draws it at 2,1"},
        {"advice_5x2.bmp", 0, 0,
         prefix + "(5x2) at 0,0 does not fit a 4x3 frame: the filter draws it at -1,0 and cuts "
                  "off what lies outside the frame"},
        {"advice_2x2.bmp", 0xFFFFFFFBu, 0,
         prefix + "(2x2) at -5,0 does not fit a 4x3 frame: none of it lies inside, and the "
                  "filter draws nothing"},
        {"advice_none.bmp", 100, 100, ""}, // the filter has said why it has no logo
    };
    // The last row's file is never written by this test, so it covers a logo that cannot be
    // opened: no warning, even for a position far outside.
    for (const auto &c : cases)
        EXPECT_EQ(placementWarning(withLogo(c.logo, c.x, c.y), 4, 3), c.warning)
            << c.logo << " at " << c.x << "," << c.y;
}

// The frames given, firstFrame on, and what the filter draws them at, worked out by hand from the
// fade schedule: levels are rounded half up, the fade-out's last frame is at level 0.
TEST(SettingsAdvice, WarnsWhenNoFrameShowsTheLogoAndSaysWhy) {
    const auto timed = [](uint32_t opacity, uint32_t start, uint32_t fadeIn, uint32_t duration,
                          uint32_t fadeOut) {
        return ConfigSettings{0, 0, opacity, start, fadeIn, duration, fadeOut, "", 0, ""};
    };
    // Frame 5 at level 0, 6 and 7 at 255, 8 at 0.
    const ConfigSettings short_ = timed(255, 5, 1, 1, 1);
    const std::string none = "runner: warning: no frame shows the logo: ";
    const struct {
        const char *what;
        ConfigSettings settings;
        uint32_t firstFrame;
        uint64_t frameCount;
        std::string warning;
    } cases[] = {
        {"the window after the input", short_, 0, 5,
         "runner: warning: the logo's frames 5 to 8 begin after the input's last frame, 4: no "
         "frame gets the logo"},
        {"the window before the input", short_, 9, 100,
         "runner: warning: the logo's frames 5 to 8 end before the input's first frame, 9: no "
         "frame gets the logo"},
        {"a window that wraps around", timed(255, 5, 4294967295u, 0, 0), 0, 10,
         "runner: warning: the logo's frames 5 to 4 wrap around past frame 4294967295: no frame "
         "gets the logo"},
        {"one frame held", short_, 4, 3, ""},
        {"the first frame of the fade-in", short_, 4, 2,
         none + "frame 4 lies before the logo's window (frames 5 to 8); frame 5 is the first frame "
                "of the fade-in, drawn at level 0"},
        {"the last frame of the fade-out", short_, 8, 13,
         none + "frame 8 is the last frame of the fade-out, drawn at level 0; frames 9 to 20 lie "
                "after the logo's window (frames 5 to 8)"},
        {"a fade-in that rounds to 0 for a while", timed(200, 0, 1000, 10, 10), 0, 3,
         none + "frames 0 to 2 lie at the start of the fade-in (frames 0 to 999), drawn at level "
                "0"},
        {"... and shows at the next frame", timed(200, 0, 1000, 10, 10), 0, 4, ""},
        {"a fade-out that rounds to 0 before its end", timed(200, 0, 0, 10, 1000), 1008, 3,
         none + "frames 1008 to 1010 lie at the end of the fade-out (frames 10 to 1010), drawn at "
                "level 0"},
        {"opacity 0", timed(0, 0, 2, 3, 2), 0, 10,
         none + "frames 0 to 7 lie in the logo's window (frames 0 to 7), drawn at level 0 (opacity "
                "0); frames 8 to 9 lie after the logo's window (frames 0 to 7)"},
        {"opacity 256, held", timed(256, 0, 0, 2, 0), 0, 3,
         none + "frames 0 to 2 lie in the hold (frames 0 to 2), drawn at level 0 (opacity 256)"},
        {"opacity 256, whose fades show", timed(256, 0, 10, 2, 10), 0, 30, ""},
        {"no frames: the run has said so", short_, 0, 0, ""},
        {"frame numbers that wrap into the window", short_, 4294967290u, 12, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fadeWindowWarning(c.settings, c.firstFrame, c.frameCount), c.warning) << c.what;
}

// The pass watch says each warning once, as soon as the pass knows enough for it: the count of
// BMP files before the first frame, that of raw or decoded frames only once all went through.
TEST(SettingsAdvice, ThePassWatchWarnsAsSoonAsThePassKnowsEnough) {
    writeLogo("advice_watch.bmp", 2, 2);
    const ConfigSettings settings = withLogo("advice_watch.bmp", 3, 0); // frames 5 to 8
    const std::string placement = "runner: warning: the logo (2x2) at 3,0 does not fit a 4x3 "
                                  "frame: the filter draws it at 2,0\n";
    const std::string after = "runner: warning: the logo's frames 5 to 8 begin after the "
                              "input's last frame, 4: no frame gets the logo\n";
    const struct {
        const char *what;
        uint64_t countAtStart, countDone;
        std::string atStart, atDone;
    } cases[] = {
        {"BMP files, counted before", 5, 5, placement + after, ""},
        {"frames counted once done", 0, 5, placement, after},
        {"frames that reach the window", 0, 7, placement, ""},
    };
    for (const auto &c : cases) {
        std::FILE *out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        const auto written = [out] {
            std::fseek(out, 0, SEEK_END);
            std::string text(static_cast<std::size_t>(std::ftell(out)), '\0');
            std::rewind(out);
            EXPECT_EQ(std::fread(text.data(), 1, text.size(), out), text.size());
            std::fseek(out, 0, SEEK_END);
            return text;
        };
        const PassWatch watch = settingsWarnings(settings, 0, out);
        watch.framesStart(4, 3, c.countAtStart);
        EXPECT_EQ(written(), c.atStart) << c.what;
        watch.framesDone(c.countDone);
        EXPECT_EQ(written(), c.atStart + c.atDone) << c.what;
        std::fclose(out);
    }
}

} // namespace

} // namespace tavrel
