// The runner program on raw video, as it sits between two ffmpeg processes: natively with the
// plug-in linked in, under Wine with tavrel.vdf. The same cases and the same expected bytes in
// both builds.

#include "tests/runner/logo_images.h"
#include "tests/support/program_run.h"
#include "tests/support/test_bitmap.h"

#include "runner/frames/bmp_file.h"
#include "runner/host/script_line_parser.h"
#include "runner/system/file_system.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace tavrel {

namespace {

// Frames of 4 x 3 pixels, all kFrame; a 2 x 2 logo whose top row is kTop and bottom row kBottom.
constexpr int32_t kWidth = 4, kHeight = 3;
// Its colour channels are only 0 or 255, as are the logo's, which lets the expected blends be
// worked out by hand. The fourth byte of 0x77 tells an untouched pixel from one that was drawn at
// level 0.
constexpr uint32_t kFrame = bgra(255, 0, 255, 0x77);
constexpr uint32_t kTop = bgra(0, 255, 255, 0);
constexpr uint32_t kBottom = bgra(0, 255, 0, 0);
#ifdef _WIN32
// The two builds differ in the options they list: --input and --output for video files appear in
// the native text alone.
constexpr const char *kNothingToFilter =
    "runner: error: nothing to filter: give --raw WIDTHxHEIGHT for frames on stdin, or pairs of "
    "INPUT.bmp OUTPUT.bmp; --help lists the options\n";
#else
constexpr const char *kNothingToFilter =
    "runner: error: nothing to filter: give --input IN --output OUT for a video file, --raw "
    "WIDTHxHEIGHT for frames on stdin, or pairs of INPUT.bmp OUTPUT.bmp; --help lists the "
    "options\n";
#endif

// By hand, for logo channels of 0 or 255 over frame channels of 0 or 255: a blend at alpha a
// gives a where the logo has 255 and the frame 0, 255 - a the other way round; the fourth
// byte becomes 0. The opaque copy takes the logo's pixel with alpha 255.
constexpr uint32_t topAt(uint32_t a) {
    // At a = 128 this is blue 127, green 128, red 255. At a = 0 the colours are the frame's own,
    // yet the fourth byte is 0 and not 0x77, so a frame drawn at level 0 differs from one the
    // filter left alone.
    return bgra(255 - a, a, 255, 0);
}
constexpr uint32_t bottomAt(uint32_t a) {
    // Differs from the top row in red alone: the logo has 0 there over the frame's 255, so red
    // falls with a just as blue does.
    return bgra(255 - a, a, 255 - a, 0);
}
// The same colours as topAt(255), but with a fourth byte of 255. That byte shows which way a pixel
// at full level was drawn: copied without a mask, blended with one.
constexpr uint32_t kTopCopied = kTop | 0xFF000000u;
constexpr uint32_t kBottomCopied = kBottom | 0xFF000000u;

using Frame = std::vector<uint32_t>; // top row first, as on the pipe

Frame plainFrame() {
    return Frame(kWidth * kHeight, kFrame);
}

// The frame with a 2 x 2 block, given top row first, at column c and row r from the top.
Frame withBlock(int32_t c, int32_t r, uint32_t topLeft, uint32_t topRight, uint32_t bottomLeft,
                uint32_t bottomRight) {
    // The block must fit the frame: c at most 2 and r at most 1. For c = 2 and r = 1 it covers the
    // indices 6, 7, 10 and 11 of the 12 pixels.
    Frame frame = plainFrame();
    frame[r * kWidth + c] = topLeft;
    frame[r * kWidth + c + 1] = topRight;
    frame[(r + 1) * kWidth + c] = bottomLeft;
    frame[(r + 1) * kWidth + c + 1] = bottomRight;
    return frame;
}

// The logo at column 1 of the top row, blended at alpha a or copied.
Frame blendedAt(uint32_t a) {
    return withBlock(1, 0, topAt(a), topAt(a), bottomAt(a), bottomAt(a));
}
Frame copied() {
    return withBlock(1, 0, kTopCopied, kTopCopied, kBottomCopied, kBottomCopied);
}

// The pixels are taken as they lie in memory: on a little-endian machine blue comes first and the
// fourth byte last, which is the order on the pipe. A frame is 12 pixels, or 48 bytes.
std::string bytesOf(const std::vector<Frame> &frames) {
    std::string bytes;
    for (const Frame &frame : frames)
        bytes.append(reinterpret_cast<const char *>(frame.data()), frame.size() * 4);
    return bytes;
}

// The frames on a pipe; a short last one as it is.
std::vector<Frame> framesOf(const std::string &bytes) {
    std::vector<Frame> frames;
    const std::size_t frameBytes = kWidth * kHeight * 4;
    for (std::size_t at = 0; at < bytes.size(); at += frameBytes) {
        // The size is rounded up to whole pixels, so that no stray byte is lost: 20 bytes left
        // over make a frame of 5 pixels, and 18 would make 5 as well, the last one filled up with
        // zeros. Such a frame is shorter than a whole one and never compares equal to it, so
        // surplus output fails a test.
        Frame frame((std::min(frameBytes, bytes.size() - at) + 3) / 4, 0);
        std::memcpy(frame.data(), bytes.data() + at, std::min(frameBytes, bytes.size() - at));
        frames.push_back(frame);
    }
    return frames;
}

// Frames that are all alike: any difference between two output frames comes from their numbers.
std::string inputOf(std::size_t frames) {
    return bytesOf(std::vector<Frame>(frames, plainFrame()));
}

// Under Wine a path with a backslash names pipe_logo.bmp; natively that is the file's name.
const char kBackslashLogo[] = ".\\pipe_logo.bmp";

#ifdef _WIN32
// The loader's message reaches stderr in a different form in each build; the text after this
// prefix is the same.
const char kBoxPrefix[] = "runner: message box \"Error\": ";
const char kSeparator[] = "\\";
#else
const char kBoxPrefix[] = "Error: "; // the native loader's own line
const char kSeparator[] = "/";
#endif

// The 2 x 2 logo's colours, each pixel with its alpha (top row first).
constexpr uint8_t kAlphas[4] = {255, 64, 128, 0};
// Taken by reference to an array of four, so a list with more values than the picture has pixels
// does not compile. The colours have 0 in their top byte, which is why the alpha can simply be
// or-ed in.
Picture logoPicture(const uint8_t (&alphas)[4]) {
    Picture picture{2, 2, {kTop, kTop, kBottom, kBottom}};
    for (int k = 0; k < 4; ++k)
        picture.pixels[k] |= uint32_t{alphas[k]} << 24;
    return picture;
}
// A function of its own that returns nothing, as ASSERT_TRUE requires. A failure returns from here
// only; the files after it are still written.
void writeImage(const char *path, const ImageBytes &bytes) {
    ASSERT_TRUE(writeImageFile(path, bytes)) << path;
}

class RunnerPipe : public ::testing::Test {
  protected:
    // Runs once, before the first test of the suite. The tests share these files as inputs and
    // must not change them; what a test writes goes under other names.
    static void SetUpTestSuite() {
        for (const char *logo : {"pipe_logo.bmp", kBackslashLogo})
            writeTestBitmap(logo, 2, 2, {kTop, kTop, kBottom, kBottom});
        // The same picture with 32 bits per pixel, which the filter's own loader refuses.
        writeTestBitmap("pipe_logo_32bit.bmp", 2, 2, {kTop, kTop, kBottom, kBottom}, 32);
        // The left column leaves the alpha at its level, the right one caps it at 64.
        const uint32_t open = bgra(255, 0, 0, 0), capped = bgra(64, 255, 255, 0);
        // The level is read from the blue channel alone: the open pixels have 255 in blue and 0
        // elsewhere, the capped ones 64 in blue and 255 elsewhere. A reader of green or red would
        // get the two columns the wrong way round.
        writeTestBitmap("pipe_mask.bmp", 2, 2, {open, capped, open, capped});
        // One column wider than the logo, for the error about differing dimensions.
        writeTestBitmap("pipe_mask_3x2.bmp", 3, 2, std::vector<uint32_t>(6, open));
        writeTestBitmap("pipe_frame.bmp", kWidth, kHeight, plainFrame());
        // Four different alphas, one per pixel, so that a mask turned upside down or mirrored
        // shows in the result.
        writeImage("pipe_alpha.png", png(logoPicture(kAlphas)));
        writeImage("pipe_opaque.png", png(logoPicture({255, 255, 255, 255})));
        // As other tools write a logo.
        writeImage("pipe_magick.bmp", bmpWithAlphaBitFields(logoPicture(kAlphas)));
        // Channels of 0 and 255 survive the cut to 5 or 6 bits and back, so the opaque copy can be
        // expected exactly. In the files without transparency all four alphas are 255, and none of
        // them should lead to a mask.
        writeImage("pipe_565.bmp", bmp565(logoPicture({255, 255, 255, 255})));
        writeImage("pipe_palette.bmp", bmpWithPalette(logoPicture({255, 255, 255, 255})));
        writeImage("pipe_top_down.bmp", topDownBmp24(logoPicture({255, 255, 255, 255})));
        // Headers that are in order but for a height of 0: the image must be turned down for
        // having no pixels, not for being unreadable.
        writeImage("pipe_empty.bmp", bmpHeaders24(2, 0));
        writeImage("pipe_empty.png", pngHeaders(2, 0));
        writeImage("pipe_huffman.jpg", jpegWithOverlongHuffmanTable());
        std::string error;
        EXPECT_TRUE(makeFolder("pipe_dir", error)) << error;
    }

    // The one place where the builds are started differently: on Windows the plug-in's file is the
    // first argument, natively it is linked in. The output goes to a file unless a test asks for a
    // pipe that nobody reads.
    static ProgramRun runRunner(const std::vector<std::string> &arguments, const std::string &input,
                                Output output = Output::File) {
#ifdef _WIN32
        std::vector<std::string> command = {fileBesideTestProgram("runner.exe"),
                                            fileBesideTestProgram("tavrel.vdf")};
#else
        std::vector<std::string> command = {fileBesideTestProgram("runner")};
#endif
        command.insert(command.end(), arguments.begin(), arguments.end());
        return runProgram(command, input, output);
    }
};

// The window Config(1,0,255,1,2,1,2,...) spans source frames 1 to 6: fade-in levels 0 and 128
// (255 * 1 / 2 rounded up), hold 255, fade-out 255, 127 and 0.
TEST_F(RunnerPipe, FiltersRawFramesIntoTheirExpectedPixels) {
    // Frame by frame: 0 lies before the window, 1 and 2 fade in at levels 0 and 128, 3 is the
    // hold, 4 to 6 fade out at 255, 127 and 0, and 7 lies after it. Frames 3 and 4 are both at 255
    // and so are both copied.
    const char *fadingLine = R"(Config(1,0,255,1,2,1,2,"pipe_logo.bmp",0))";
    // The logo at column 1 of the top row, at opacity 255 in the first frame alone.
    const auto heldAtOnce = [](const char *logo) {
        // Without a fade the very first frame is at full level, so a single input frame suffices
        // to see the logo's colours and its mask. With --quiet the note about a conversion is
        // still expected on stderr.
        return std::vector<std::string>{"--raw",     "4x3", "--logo",     logo,  "--x",        "1",
                                        "--y",       "0",   "--opacity",  "255", "--start",    "0",
                                        "--fade-in", "0",   "--duration", "1",   "--fade-out", "0",
                                        "--quiet"};
    };
    // Opacity keeps its low 8 bits: 256 becomes 0 and 511 becomes 255. A logo placed too far out
    // is moved back until it fits: at 100,100 a 2 x 2 logo in a 4 x 3 frame lands at 4 - 2 = 2 and
    // 3 - 2 = 1. Images with alphas 255, 64, 128 and 0 give blends at just these levels, and the
    // pixel of alpha 0 still loses its 0x77.
    const struct {
        const char *what;
        std::vector<std::string> arguments;
        // Its length also sets how many frames are sent in, so a case cannot expect a frame more
        // or less than it feeds.
        std::vector<Frame> expected; // one output frame per input frame
        std::string err;
    } cases[] = {
        {"a fade in, a hold and a fade out, from a script line",
         {"--raw", "4x3", "--script", fadingLine},
         {plainFrame(), blendedAt(0), blendedAt(128), copied(), copied(), blendedAt(127),
          blendedAt(0), plainFrame()},
         ""},
        {"the stream's first frame numbered 5",
         {"--raw", "4x3", "--script", fadingLine, "--first-frame", "5"},
         {blendedAt(127), blendedAt(0), plainFrame()},
         ""},
        {"named settings, the path escaped into the line; the texts on stderr",
         {"--raw",      "4x3", "--logo",     kBackslashLogo,
          "--x",        "1",   "--y",        "0",
          "--opacity",  "255", "--start",    "1",
          "--fade-in",  "2",   "--duration", "1",
          "--fade-out", "2",   "--describe", "--print-script"},
         {plainFrame(), blendedAt(0), blendedAt(128)},
         " (x:1 y:0 o:255 s:1 fi:2 d:1 fo:2 \"pipe_logo.bmp\")\n"
         R"(Config(1,0,255,1,2,1,2,".\\pipe_logo.bmp",0))"
         "\n"},
        {"the mask caps the alpha; the logo pulled back into the bottom-right corner",
         {"--raw", "4x3", "--script",
          R"(Config(100,100,255,0,0,2,0,"pipe_logo.bmp",1,"pipe_mask.bmp"))"},
         {withBlock(2, 1, topAt(255), topAt(64), bottomAt(255), bottomAt(64))},
         "runner: warning: the logo (2x2) at 100,100 does not fit a 4x3 frame: the filter draws "
         "it at 2,1\n"},
        {"no frame in the fade window",
         {"--raw", "4x3", "--script", R"(Config(1,0,255,5,1,1,1,"pipe_logo.bmp",0))"},
         {plainFrame(), plainFrame()},
         "runner: warning: the logo's frames 5 to 8 begin after the input's last frame, 1: no "
         "frame gets the logo\n"},
        {"no frame shows the logo: one before its window, one drawn at level 0",
         {"--raw", "4x3", "--script", fadingLine},
         {plainFrame(), blendedAt(0)},
         "runner: warning: no frame shows the logo: frame 0 lies before the logo's window (frames "
         "1 to 6); frame 1 is the first frame of the fade-in, drawn at level 0\n"},
        {"a script line's opacity of 256 draws as 0, as saved jobs have it; the line as given",
         {"--raw", "4x3", "--script", R"(Config(1,0,256,0,0,2,0,"pipe_logo.bmp",0))",
          "--print-script"},
         {blendedAt(0), blendedAt(0), blendedAt(0)},
         "runner: warning: opacity 256 draws as 0: the low 8 bits\n"
         R"(Config(1,0,256,0,0,2,0,"pipe_logo.bmp",0))"
         "\nrunner: warning: no frame shows the logo: frames 0 to 2 lie in the hold (frames 0 to "
         "2), drawn at level 0 (opacity 256)\n"},
        {"a script line's opacity of 511 draws as 255",
         {"--raw", "4x3", "--script", R"(Config(1,0,511,0,0,1,0,"pipe_logo.bmp",0))"},
         {copied(), copied()},
         "runner: warning: opacity 511 draws as 255: the low 8 bits\n"},
        {"a PNG whose alpha becomes the mask",
         heldAtOnce("pipe_alpha.png"),
         {withBlock(1, 0, topAt(255), topAt(64), bottomAt(128), bottomAt(0))},
         "runner: note: converted pipe_alpha.png, a PNG of 2x2, into "},
        {"ImageMagick's BMP with bit fields, whose alpha becomes the mask",
         heldAtOnce("pipe_magick.bmp"),
         {withBlock(1, 0, topAt(255), topAt(64), bottomAt(128), bottomAt(0))},
         "runner: note: converted pipe_magick.bmp, a 32-bit BMP with bit fields of 2x2, into "},
        {"a BMP of 16 bits with bit fields",
         heldAtOnce("pipe_565.bmp"),
         {copied()},
         "runner: note: converted pipe_565.bmp, a 16-bit BMP with bit fields of 2x2, into "},
        {"a BMP with a palette",
         heldAtOnce("pipe_palette.bmp"),
         {copied()},
         "runner: note: converted pipe_palette.bmp, an 8-bit BMP of 2x2, into "},
        {"a top-down BMP",
         heldAtOnce("pipe_top_down.bmp"),
         {copied()},
         "runner: note: converted pipe_top_down.bmp, a top-down 24-bit BMP of 2x2, into "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Stdout carries the frames and nothing else. The description and the script line
        // therefore go to stderr here; a single byte of text on stdout would shift all the pixels
        // behind it.
        const ProgramRun run = runRunner(c.arguments, inputOf(c.expected.size()));
        EXPECT_EQ(run.exitCode, 0) << run.err;
        if (c.err.find("runner: note: ") == 0) // names a private folder of the run's own
            EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
        else
            EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(framesOf(run.out), c.expected);
    }
}

TEST_F(RunnerPipe, ErrorsEndTheRunWithTheirMessageAndNoFrameAfterThem) {
    // One whole frame of 48 bytes. Most cases are given it so that the error they expect cannot be
    // confused with the one for an empty input.
    const std::string frameBytes = inputOf(1);
    const struct {
        const char *what;
        std::vector<std::string> arguments;
        std::string input;
        // 2 for a command line that is refused before anything runs, 1 for a failure of the run
        // itself.
        int exitCode;
        // The last character decides how it is compared, so it must not be empty. The frame size
        // at the limit works out as 32768 x 16384 x 4 = 2147483648 bytes, exactly 2 GiB, the
        // smallest amount the message speaks of.
        std::string err; // all of stderr, or where it ends no line, its start
        // Whole frames that were already out when the run failed. The case with the short frame
        // sends 2 x 48 + 20 bytes: two frames come through, and the 20 bytes are reported, not
        // passed on.
        std::size_t framesWritten;
    } cases[] = {
        {"a frame size of zero",
         {"--raw", "0x3"},
         frameBytes,
         2,
         "runner: --raw: not a frame size WIDTHxHEIGHT: 0x3\nrunner: see --help for the options\n",
         0},
        {"a frame size without its height",
         {"--raw", "4x"},
         frameBytes,
         2,
         "runner: --raw: not a frame size WIDTHxHEIGHT: 4x\nrunner: see --help for the options\n",
         0},
        {"a frame of 2 GiB",
         {"--raw", "32768x16384"},
         frameBytes,
         2,
         "runner: --raw: a frame of 32768x16384 pixels is 2 GiB or more\nrunner: see --help for "
         "the options\n",
         0},
        {"BMP files beside raw video",
         {"--raw", "4x3", "in.bmp", "out.bmp"},
         frameBytes,
         2,
         "runner: --raw takes its frames from stdin: no BMP files with it (in.bmp)\nrunner: see "
         "--help for the options\n",
         0},
        {"an opacity above 255",
         {"--raw", "4x3", "--opacity", "256"},
         frameBytes,
         2,
         "runner: --opacity: not a number from 0 to 255: 256\nrunner: see --help for the options\n",
         0},
        {"a short last frame",
         {"--raw", "4x3", "--script", R"(Config(1,0,255,100,0,9,0,"pipe_logo.bmp",0))"},
         inputOf(2) + frameBytes.substr(0, 20),
         1,
         "runner: error: raw input: the last frame is short: 20 of 48 bytes after 2 whole "
         "frames\n",
         2},
        {"no logo file",
         {"--raw", "4x3", "--script", R"(Config(1,0,255,0,0,9,0,"pipe_none.bmp",0))"},
         frameBytes,
         1,
         "runner: error: Couldn't load logo bmp file.\n"
         "runner: the logo pipe_none.bmp: cannot open: No such file or directory\n",
         0},
        {"no logo file, Except throwing through the plug-in",
         {"--raw", "4x3", "--except-throws", "--logo", "pipe_none.bmp"},
         frameBytes,
         1,
         "runner: error: Couldn't load logo bmp file.\n"
         "runner: the logo pipe_none.bmp: cannot open: No such file or directory\n",
         0},
        {"no logo set",
         {"--raw", "4x3"},
         frameBytes,
         1,
         "runner: error: Couldn't load logo bmp file.\n"
         "runner: no logo is set: give --logo PATH, or a Config line that names one\n",
         0},
        {"a folder as the logo",
         {"--raw", "4x3", "--logo", "pipe_dir"},
         frameBytes,
         1,
         "runner: error: Couldn't load logo bmp file.\n"
         "runner: the logo pipe_dir: cannot open: Is a directory\n",
         0},
        {"a logo of 32 bits per pixel in a script line: the loader's message box",
         {"--raw", "4x3", "--script", R"(Config(1,0,255,0,0,9,0,"pipe_logo_32bit.bmp",0))"},
         frameBytes,
         1,
         std::string(kBoxPrefix) +
             "BitCount of Bitmap is not 24 Bit\nrunner: error: Couldn't load logo bmp file.\n"
             "runner: the logo pipe_logo_32bit.bmp is a 32-bit BMP of 2x2: the filter reads "
             "uncompressed 24-bit BMPs; pass it to --logo and the runner converts it\n",
         0},
        {"a PNG in a script line",
         {"--raw", "4x3", "--script", R"(Config(1,0,255,0,0,9,0,"pipe_alpha.png",0))"},
         frameBytes,
         1,
         std::string(kBoxPrefix) +
             "Bitmap Compressed\nrunner: error: Couldn't load logo bmp file.\n"
             "runner: the logo pipe_alpha.png is a PNG of 2x2: the filter reads uncompressed "
             "24-bit BMPs; pass it to --logo and the runner converts it\n",
         0},
        {"no mask file",
         {"--raw", "4x3", "--script", R"(Config(1,0,255,0,0,9,0,"pipe_logo.bmp",1,"no.bmp"))"},
         frameBytes,
         1,
         "runner: error: Couldn't load mask bmp file.\n"
         "runner: the mask no.bmp: cannot open: No such file or directory\n",
         0},
        {"a mask of another size",
         {"--raw", "4x3", "--logo", "pipe_logo.bmp", "--mask", "pipe_mask_3x2.bmp"},
         frameBytes,
         1,
         "runner: error: Mask bmp file has different dimensions from logo bmp file.\n"
         "runner: the mask pipe_mask_3x2.bmp is 3x2, the logo pipe_logo.bmp 2x2: a mask has its "
         "logo's size\n",
         0},
        {"nothing to filter", {"--logo", "pipe_logo.bmp"}, frameBytes, 1, kNothingToFilter, 0},
        {"an empty input",
         {"--raw", "4x3", "--logo", "pipe_logo.bmp"},
         "",
         1,
         "runner: error: raw input: empty: stdin ended before a first frame of 4x3 pixels\n",
         0},
        {"an output frame in no folder",
         {"--script", R"(Config(0,0,255,0,0,9,0,"pipe_logo.bmp",0))", "pipe_frame.bmp",
          "pipe_nodir/out.bmp"},
         "",
         1,
         "runner: error: pipe_nodir/out.bmp: cannot create: No such file or directory\n",
         0},
        {"a logo of no pixels",
         {"--raw", "4x3", "--logo", "pipe_empty.bmp"},
         frameBytes,
         1,
         "runner: error: pipe_empty.bmp: a 24-bit BMP of 2x0 pixels: no pixels to draw\n",
         0},
        {"a PNG logo of no pixels",
         {"--raw", "4x3", "--logo", "pipe_empty.png"},
         frameBytes,
         1,
         "runner: error: pipe_empty.png: a PNG of 2x0 pixels: no pixels to draw\n",
         0},
        {"a JPEG whose Huffman table declares more codes than a table holds",
         {"--raw", "4x3", "--logo", "pipe_huffman.jpg"},
         frameBytes,
         1,
         "runner: error: pipe_huffman.jpg: cannot decode: ", // the decoder's reason after it
         0},
        {"a malformed script line",
         {"--raw", "4x3", "--script", "Config(1,"},
         frameBytes,
         1,
         "runner: error: script line, column 10: expected a number or a string\n",
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = runRunner(c.arguments, c.input);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // A text without a newline at its end is only a beginning: the decoder's own reason
        // follows it and is not pinned down here.
        if (c.err.back() != '\n')
            EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << run.err;
        else
            EXPECT_EQ(run.err, c.err);
        // Plain frames are right even for the case that writes two, because its logo starts at
        // frame 100 and leaves both alone.
        EXPECT_EQ(framesOf(run.out), std::vector<Frame>(c.framesWritten, plainFrame()))
            << "the frames before the failure, untouched";
    }
}

// A BMP pair as a first try goes: the defaults' fade-in begins at --start, so its one frame is
// drawn at level 0, and a line says why the output is the input.
TEST_F(RunnerPipe, ABmpPairThatShowsNoLogoSaysWhy) {
    // No --raw here: the pair of files is a single frame, number 0, and stdin stays empty.
    const ProgramRun run = runRunner({"--logo", "pipe_logo.bmp", "--x", "1", "--y", "0", "--start",
                                      "0", "pipe_frame.bmp", "pipe_level0.bmp"},
                                     "");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "runner: warning: no frame shows the logo: frame 0 is the first frame of "
                       "the fade-in, drawn at level 0\n");
    FrameImage filtered;
    std::string error;
    ASSERT_TRUE(readBmp("pipe_level0.bmp", filtered, error)) << error;
    // The frame's colours with a fourth byte of 0, since the input is a 24-bit BMP that holds
    // none. Blending at level 0 leaves the colours as they were.
    EXPECT_EQ(filtered.pixels, FramePixels(kWidth * kHeight, kFrame & 0xFFFFFFu));
}

TEST_F(RunnerPipe, HelpListsTheOptionsOnStdout) {
    for (const char *help : {"--help", "-h"}) {
        SCOPED_TRACE(help);
        // Help takes precedence over the rest of the line: with --raw and an empty stdin the run
        // would otherwise end with an error and exit code 1.
        const ProgramRun run = runRunner({"--raw", "4x3", help}, "");
        EXPECT_EQ(run.exitCode, 0);
        // Searching backwards from position 0 can only match at the very start, so this checks
        // what the text begins with without looking through the rest.
        EXPECT_EQ(run.out.rfind("usage: runner", 0), 0u) << run.out;
        EXPECT_EQ(run.err, "");
    }
}

// Run bare, it lists them too, on stderr, as for a bad command line.
TEST_F(RunnerPipe, BareItListsTheOptionsOnStderr) {
#ifdef _WIN32
    // Started directly, because runRunner would add the plug-in's file on Windows and the command
    // line would no longer be bare.
    const ProgramRun run = runProgram({fileBesideTestProgram("runner.exe")}, "");
    const std::string usage = "usage: runner MODULE.vdf ";
#else
    const ProgramRun run = runProgram({fileBesideTestProgram("runner")}, "");
    const std::string usage = "usage: runner ";
#endif
    // The same code as for a refused command line. Stdout must stay empty, as a program further
    // down the pipe would take the text for frames.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind(usage, 0), 0u) << run.err;
}

TEST_F(RunnerPipe, AReaderGoneIsAFailedWrite) {
    // On POSIX systems, writing to a pipe without a reader raises SIGPIPE, which by default kills
    // the process without a word. The exit code of 1 and the message show that the runner gets the
    // failed write back as an error and reports it.
    const ProgramRun run =
        runRunner({"--raw", "4x3", "--script", R"(Config(0,0,255,0,0,9,0,"pipe_logo.bmp",0))"},
                  inputOf(3), Output::ClosedPipe);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "runner: error: raw output: write failed: Broken pipe\n");
}

// The folder of the converted images, named in the runner's note, is gone when the run ends,
// whether it succeeded or failed; so no script line is printed that names them.
TEST_F(RunnerPipe, TheConvertedImagesGoWithTheRun) {
    // First a run that succeeds, then one whose mask file does not exist. The second fails after
    // the logo has been converted, so there is a folder to clear away on that path as well.
    for (const char *mask : {"", "pipe_none.bmp"}) {
        std::vector<std::string> arguments = {"--raw", "4x3", "--logo", "pipe_alpha.png",
                                              "--print-script"};
        if (*mask)
            arguments.insert(arguments.end(), {"--mask", mask});
        const ProgramRun run = runRunner(arguments, inputOf(1));
        EXPECT_EQ(run.exitCode, *mask ? 1 : 0) << run.err;
        // Cuts the folder out of the note: it starts after the 6 characters of " into " and ends
        // before the separator in front of logo.bmp, hence the 1 taken off below. From "into
        // /a/b/logo.bmp" this leaves "/a/b".
        const std::size_t from = run.err.find(" into ") + 6;
        const std::size_t to = run.err.find("logo.bmp", from);
        // Must hold before the folder is cut out; otherwise the check further down would look for
        // a path that was never in the note and pass for the wrong reason.
        ASSERT_NE(to, std::string::npos) << run.err;
        const std::string folder = run.err.substr(from, to - from - 1);
        struct stat status;
        // A result other than 0 means that stat found nothing under that name.
        EXPECT_NE(stat(folder.c_str(), &status), 0) << folder << " is still there";
        EXPECT_NE(run.err.find("\nrunner: warning: no script line: the BMPs converted from --logo "
                               "and --mask are removed at exit; give --save-bmp DIR to keep "
                               "them, and the line names them there\n"),
                  std::string::npos)
            << run.err;
        // With --raw a printed script line would go to stderr, so this is where it would appear.
        EXPECT_EQ(run.err.find("Config("), std::string::npos) << run.err;
    }
}

// --save-bmp makes the BMPs of a host user: the image's colours, and the mask from its alpha in
// all three channels, pixel for pixel as the PNG was written; and says the line that uses them.
TEST_F(RunnerPipe, SavesTheBmpsAnImageConvertsIntoAndTheirScriptLine) {
    // In the test's own folder: runs of this program under each kernel set go side by side.
    const std::string folder = std::filesystem::current_path().string() + kSeparator + "pipe_saved";
    const std::string logo = folder + kSeparator + "pipe_alpha.bmp";
    const std::string mask = folder + kSeparator + "pipe_alpha-mask.bmp";
    // Left over from an earlier run, these files would change what is tested: one with other
    // contents makes the run fail. On a first run there is nothing to remove, and the result is
    // ignored.
    std::remove(logo.c_str());
    std::remove(mask.c_str());
    // Neither --raw nor a pair of files: with --save-bmp, converting the image is a complete run,
    // and the script line is its output on stdout.
    ProgramRun run = runRunner({"--logo", "pipe_alpha.png", "--save-bmp", folder}, "");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "runner: note: converted pipe_alpha.png, a PNG of 2x2, into " + logo +
                           ", and its alpha into the mask " + mask + "\n");
    run.out.erase(std::remove(run.out.begin(), run.out.end(), '\r'), run.out.end());
    ScriptCall call;
    std::string error;
    // Parsed rather than compared as text, because the paths are escaped in the line: on Windows
    // each backslash is doubled there, and the parser gives back the plain path.
    ASSERT_TRUE(parseScriptLine(run.out, call, error)) << run.out;
    // Checked before the arguments are indexed. Ten arguments mean a line with a mask: the logo's
    // path at 7, the mask switch at 8 and the mask's path at 9.
    ASSERT_EQ(call.arguments.size(), 10u) << run.out;
    EXPECT_EQ(call.arguments[7].text, logo);
    EXPECT_EQ(call.arguments[8].number, 1);
    EXPECT_EQ(call.arguments[9].text, mask);

    FrameImage colours, alpha;
    ASSERT_TRUE(readBmp(logo, colours, error)) << error;
    ASSERT_TRUE(readBmp(mask, alpha, error)) << error;
    const uint32_t expectedColours[4] = {kTop, kTop, kBottom, kBottom};
    for (int k = 0; k < 4; ++k) {
        // Pixel k is at column k % 2 and row k / 2, so k = 2 is the left pixel of the bottom row.
        // The alphas are gone from the colours; they live on in the mask alone.
        EXPECT_EQ(colours.at(k % 2, k / 2), expectedColours[k]) << "pixel " << k;
        // The multiplication repeats the alpha in all three channels: 64, or 0x40, becomes
        // 0x404040.
        EXPECT_EQ(alpha.at(k % 2, k / 2), kAlphas[k] * 0x010101u) << "pixel " << k;
    }

    // Again: the same bytes are there already, and stay.
    run = runRunner({"--logo", "pipe_alpha.png", "--save-bmp", folder}, "");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    FrameImage again;
    ASSERT_TRUE(readBmp(logo, again, error)) << error;
    EXPECT_EQ(again.pixels, colours.pixels);

    // A file of other bytes is never replaced, and nothing is written beside it.
    writeTestBitmap(logo, 1, 1, {kFrame});
    // Removed so that a mask found after the run can only have been written by it.
    std::remove(mask.c_str());
    run = runRunner({"--logo", "pipe_alpha.png", "--save-bmp", folder}, "");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "runner: error: --save-bmp: " + logo +
                           " is there already, with other contents: remove it, or give another "
                           "folder\n");
    // No script line either: it would name a logo file that does not hold the converted image.
    EXPECT_EQ(run.out, "");
    ASSERT_TRUE(readBmp(logo, again, error)) << error;
    // Still the single pixel put there above, read back without its fourth byte.
    EXPECT_EQ(again.pixels, (FramePixels{kFrame & 0xFFFFFFu}));
    struct stat status;
    EXPECT_NE(stat(mask.c_str(), &status), 0) << "the mask written beside a refused logo";

    // The refused logo file still lies in this folder, but this image is saved under another name
    // and so does not meet it.
    run = runRunner({"--logo", "pipe_opaque.png", "--save-bmp", folder}, "");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "runner: note: converted pipe_opaque.png, a PNG of 2x2, into " + folder +
                           kSeparator +
                           "pipe_opaque.bmp (its alpha is opaque everywhere: no mask)\n");
    ASSERT_TRUE(parseScriptLine(run.out, call, error)) << run.out;
    // Nine arguments, as for any line without a mask: an alpha of 255 throughout would mask
    // nothing.
    EXPECT_EQ(call.arguments.size(), 9u) << run.out;
}

} // namespace

} // namespace tavrel
