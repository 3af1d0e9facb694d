// The video job at the sizes of real video, in every common pixel format: widths that are no
// whole number of swscale's vector blocks (8 more than a multiple of 16: phones' 1080 x 1920, the
// square 1080 x 1080), a height of a few bands of rows, and one real portrait clip. Every sample
// of every frame is checked, lossless, against the decoded input and the raw BGR path. The 8-bit
// formats run again with the video job under valgrind, which sees into FFmpeg's libraries where
// ASan does not (picture_sizes_valgrind).

#include "media_test_support.h"

#include <string>
#include <vector>

namespace {

// A 6 x 6 logo whose top two rows show only in their last column, the rest fading in from the
// left: drawn against the frame's right edge, some rows change only in the frame's last column.
constexpr char kEdgeLogo[] = "sizes_logo.bmp";
constexpr char kEdgeMask[] = "sizes_mask.bmp";
constexpr int32_t kEdgeLogoSize = 6;

class PictureSizes : public MediaTest {
  protected:
    static void SetUpTestSuite() {
        MediaTest::SetUpTestSuite();
        std::vector<uint32_t> logo, mask;
        for (int32_t y = 0; y < kEdgeLogoSize; ++y)
            for (int32_t x = 0; x < kEdgeLogoSize; ++x) {
                logo.push_back(y % 2 ? 0xF2C14E : 0x1B2A49);
                const bool shown = y < 2 ? x == kEdgeLogoSize - 1 : x >= 2;
                mask.push_back(shown ? static_cast<uint32_t>(x * 51) : 0);
            }
        writeBitmap(kEdgeLogo, kEdgeLogoSize, kEdgeLogoSize, logo);
        writeBitmap(kEdgeMask, kEdgeLogoSize, kEdgeLogoSize, mask);
    }
};

struct Format {
    const PixelLayout *layout; // those of the support library are made at their own time
    Arguments encoding;        // of the input clip
    const char *container;
    bool fullRange;
    const char *matrix;  // the one the decoder tags the pictures with, if any
    std::string warning; // when ffv1 cannot take the format
};

std::string converted(const char *from) {
    return std::string("runner: warning: the encoder ffv1 cannot take ") + from +
           " pictures: they are converted to yuv420p\n";
}

const PixelLayout kYuvj420{"yuvj420p", {{0, 0, 1}, {1, 1, 1}, {1, 1, 1}}};
const PixelLayout kYuv444{"yuv444p", {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}};
const PixelLayout kNv12{"nv12", {{0, 0, 1}, {1, 1, 2}}};
const PixelLayout kYuva420{"yuva420p", {{0, 0, 1}, {1, 1, 1}, {1, 1, 1}, {0, 0, 1}}};
const PixelLayout kYuv420p10{"yuv420p10le", {{0, 0, 2}, {1, 1, 2}, {1, 1, 2}}};

const Format kFormats[] = {
    {&kYuv420, {"-c:v", "ffv1", "-pix_fmt", "yuv420p"}, "mkv", false, nullptr, ""},
    {&kYuvj420,
     {"-c:v", "mjpeg", "-q:v", "2", "-pix_fmt", "yuvj420p"},
     "avi",
     true,
     "bt601",
     converted("yuvj420p")},
    {&kYuv422, {"-c:v", "ffv1", "-pix_fmt", "yuv422p"}, "mkv", false, nullptr, ""},
    {&kYuv444, {"-c:v", "ffv1", "-pix_fmt", "yuv444p"}, "mkv", false, nullptr, ""},
    {&kNv12, {"-c:v", "rawvideo", "-pix_fmt", "nv12"}, "nut", false, nullptr, converted("nv12")},
    {&kYuva420, {"-c:v", "ffv1", "-pix_fmt", "yuva420p"}, "mkv", false, nullptr, ""},
    {&kYuv420p10, {"-c:v", "ffv1", "-pix_fmt", "yuv420p10le"}, "mkv", false, nullptr, ""},
    {&kGbrp, {"-c:v", "ffv1", "-pix_fmt", "gbrp"}, "mkv", false, nullptr, ""},
};

const int kWidths[] = {8, 24, 360, 1000, 1080, 1916, 1918, 1920, 1928, 3840};
constexpr int kHeight = 72; // four bands of 16 rows and a shorter one

// The logo against the right edge, in source frame 1 of 3 only. Its rows keep off the first and
// last rows of a band of 16: where swscale filters chroma between rows (NV12, 10-bit 4:2:0), a
// band converted as a picture of its own has its edge rows' colours a level or two from those of
// the whole picture, which the BGR path converts.
Arguments edgeSettings(int width) {
    return {"--logo",    kEdgeLogo,    "--mask",
            kEdgeMask,   "--x",        std::to_string(width - kEdgeLogoSize),
            "--y",       "18",         "--opacity",
            "255",       "--start",    "1",
            "--fade-in", "0",          "--duration",
            "0",         "--fade-out", "0"};
}

// How the BGR path's frames go into the format: untagged pictures as players take them.
std::string coloursOf(const Format &format, int width, int height) {
    if (format.layout->name == "gbrp")
        return "";
    const bool hd = width >= 1280 || height >= 720;
    const char *matrix = format.matrix ? format.matrix : hd ? "bt709" : "bt601";
    return std::string("out_color_matrix=") + matrix +
           ":out_range=" + (format.fullRange ? "pc" : "tv");
}

class EveryWidth : public PictureSizes, public ::testing::WithParamInterface<Format> {};

TEST_P(EveryWidth, KeepsEverySampleOutsideTheLogo) {
    const Format &format = GetParam();
    runAtOnce(
        std::vector<int>(std::begin(kWidths), std::end(kWidths)), [&](int width, std::size_t) {
            SCOPED_TRACE(std::to_string(width) + " wide");
            const std::string name = "sizes_" + format.layout->name + "_" + std::to_string(width);
            const Clip clip{name + "." + format.container, width, kHeight};
            makeClip(clip.path, std::to_string(width) + "x" + std::to_string(kHeight), 3,
                     format.encoding);
            expectFilteredAsTheBgrPath(clip, *format.layout, coloursOf(format, width, kHeight),
                                       edgeSettings(width), format.warning, name + "_out.mkv");
        });
}

INSTANTIATE_TEST_SUITE_P(Formats, EveryWidth, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<Format> &info) {
                             return info.param.layout->name;
                         });

TEST_F(PictureSizes, APortraitPhoneClip) {
    const Clip clip{"sizes_portrait.mp4", 1080, 1920};
    makeClip(clip.path, "1080x1920", 3, {"-c:v", "libx264", "-pix_fmt", "yuv420p"});
    Arguments settings = kBmpLogo;
    settings.insert(settings.end(), {"--x", "1040", "--y", "1880", "--opacity", "255", "--start",
                                     "1", "--fade-in", "0", "--duration", "0", "--fade-out", "0"});
    expectFilteredAsTheBgrPath(clip, kYuv420, "out_color_matrix=bt709:out_range=tv", settings, "",
                               "sizes_portrait_out.mkv");
}

} // namespace
