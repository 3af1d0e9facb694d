// The video job at the sizes of real video, in every common pixel format: widths that are no
// whole number of swscale's vector blocks (8 more than a multiple of 16: phones' 1080 x 1920, the
// square 1080 x 1080), a height of a few bands of rows, and one real portrait clip. Every sample
// of every frame is checked, lossless, against the decoded input and the raw BGR path. The 8-bit
// formats run again with the video job under valgrind, which sees into FFmpeg's libraries where
// ASan does not (picture_sizes_valgrind).

#include "tests/media/media_test_support.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace tavrel {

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
        writeTestBitmap(kEdgeLogo, kEdgeLogoSize, kEdgeLogoSize, logo);
        writeTestBitmap(kEdgeMask, kEdgeLogoSize, kEdgeLogoSize, mask);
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

// The logo against the right edge, in source frame 1 of 3 only, over rows 13 to 18: across rows
// 15 and 16, where a conversion split into bands of 16 rows would filter chroma between rows
// (NV12, 10-bit 4:2:0) without the rows beyond the band, a level or two from the colours of the
// whole picture, which the BGR path converts.
Arguments edgeSettings(int width) {
    return {"--logo",    kEdgeLogo,    "--mask",
            kEdgeMask,   "--x",        std::to_string(width - kEdgeLogoSize),
            "--y",       "13",         "--opacity",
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
                         [](const ::testing::TestParamInfo<Format> &instance) {
                             return instance.param.layout->name;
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

// An H.264 stream whose sequence parameter set claims width x height (whole macroblocks), its
// pictures still those of the small clip it was made from.
class SpsRewriter {
  public:
    // The stream with its first SPS rewritten; empty if it has none this knows.
    static std::string withSize(const std::string &stream, int width, int height) {
        for (std::size_t at = stream.find(std::string("\0\0\1", 3)); at != std::string::npos;
             at = stream.find(std::string("\0\0\1", 3), at + 3)) {
            const std::size_t start = at + 3;
            std::size_t end = stream.find(std::string("\0\0\1", 3), start);
            if (end == std::string::npos)
                end = stream.size();
            while (end > start && stream[end - 1] == 0)
                --end;
            if ((stream[start] & 0x1F) != 7)
                continue;
            SpsRewriter sps(unescape(stream.substr(start + 1, end - start - 1)));
            if (!sps.rewrite(width / 16 - 1, height / 16 - 1))
                return "";
            return stream.substr(0, start + 1) + escape(sps.written()) + stream.substr(end);
        }
        return "";
    }

  private:
    explicit SpsRewriter(std::string payload) : from_(std::move(payload)) {}

    bool bit() {
        const bool value = (static_cast<uint8_t>(from_[read_ >> 3]) >> (7 - (read_ & 7))) & 1;
        ++read_;
        return value;
    }
    uint32_t bits(int count) {
        uint32_t value = 0;
        while (count-- > 0)
            value = value << 1 | bit();
        return value;
    }
    uint32_t golomb() {
        int zeros = 0;
        while (!bit())
            ++zeros;
        return (1u << zeros) - 1 + bits(zeros);
    }
    void put(uint32_t value, int count) {
        while (count-- > 0)
            to_.push_back((value >> count) & 1);
    }
    void putGolomb(uint32_t value) {
        const uint32_t coded = value + 1;
        int length = 0;
        while (coded >> length)
            ++length;
        put(0, length - 1);
        put(coded, length);
    }
    void copy(int count) { put(bits(count), count); }
    void copyGolomb() { putGolomb(golomb()); }

    // The fields before the size, the size, then the rest up to the stop bit as they were.
    bool rewrite(uint32_t widthInBlocks, uint32_t heightInBlocks) {
        const uint32_t profile = bits(8);
        put(profile, 8);
        copy(16); // constraints, level
        copyGolomb();
        if (profile == 100 || profile == 110 || profile == 122 || profile == 244) {
            const uint32_t chroma = golomb();
            putGolomb(chroma);
            if (chroma == 3)
                copy(1);
            copyGolomb();
            copyGolomb();
            copy(1);
            if (bits(1)) // scaling matrices
                return false;
            put(0, 1);
        }
        copyGolomb();
        const uint32_t order = golomb();
        putGolomb(order);
        if (order == 1)
            return false;
        if (order == 0)
            copyGolomb();
        copyGolomb();
        copy(1);
        golomb();
        golomb();
        putGolomb(widthInBlocks);
        putGolomb(heightInBlocks);
        std::size_t stop = from_.size() * 8 - 1;
        while ((static_cast<uint8_t>(from_[stop >> 3]) >> (7 - (stop & 7)) & 1) == 0)
            --stop;
        while (read_ <= stop)
            copy(1);
        while (to_.size() % 8)
            to_.push_back(false);
        return true;
    }

    std::string written() const {
        std::string bytes(to_.size() / 8, '\0');
        for (std::size_t k = 0; k < to_.size(); ++k)
            bytes[k / 8] = static_cast<char>(bytes[k / 8] | to_[k] << (7 - k % 8));
        return bytes;
    }

    // The payload's bytes without, and with, the 3 after two zero bytes that keeps start codes
    // out of it.
    static std::string unescape(const std::string &bytes) {
        std::string plain;
        int zeros = 0;
        for (const char byte : bytes) {
            if (zeros >= 2 && byte == 3) {
                zeros = 0;
                continue;
            }
            plain.push_back(byte);
            zeros = byte == 0 ? zeros + 1 : 0;
        }
        return plain;
    }
    static std::string escape(const std::string &bytes) {
        std::string escaped;
        int zeros = 0;
        for (const char byte : bytes) {
            if (zeros >= 2 && static_cast<uint8_t>(byte) <= 3) {
                escaped.push_back(3);
                zeros = 0;
            }
            escaped.push_back(byte);
            zeros = byte == 0 ? zeros + 1 : 0;
        }
        return escaped;
    }

    std::string from_;
    std::size_t read_ = 0;
    std::vector<bool> to_;
};

// A few kilobytes whose header claims 16000 x 16000 pictures: refused before its frames are
// decoded, with the memory they would need, and nothing written. The runner's memory is capped
// below what they need on any machine (but under ASan, whose shadow memory a cap refuses: there
// the machine's own memory, 24 GiB, is the cap).
TEST_F(PictureSizes, ASizeWhoseFramesCannotFitIsRefused) {
    const ProgramRun made = ffmpeg(words("-f lavfi -i testsrc2=size=64x64:rate=25 -frames:v 3 "
                                         "-c:v libx264 -pix_fmt yuv420p -f h264 sizes_small.h264"));
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string huge = SpsRewriter::withSize(contents("sizes_small.h264"), 16000, 16000);
    ASSERT_FALSE(huge.empty());
    std::ofstream("sizes_huge.h264", std::ios::binary) << huge;
    ASSERT_LT(huge.size(), 8000u);

    std::string cap = "ulimit -d 12000000; "; // 12 GB
#ifdef __SANITIZE_ADDRESS__
    cap.clear();
#endif
    const ProgramRun run =
        runProgram({"/bin/sh", "-c", cap + "exec \"$0\" \"$@\"", runnerProgram(), "--quiet",
                    "--logo", kLogo, "--input", "sizes_huge.h264", "--output", "sizes_huge.mkv"},
                   "");
    EXPECT_EQ(run.exitCode, 1);
    const std::string refusal = "runner: error: sizes_huge.h264: its 16000x16000 pictures need ";
    const std::size_t at = run.err.find(refusal);
    ASSERT_NE(at, std::string::npos) << run.err;
    EXPECT_NE(run.err.find(" of memory for the frames a run holds at once, more than the ", at),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists("sizes_huge.mkv"));
    EXPECT_EQ(temporaryFiles("sizes_huge.mkv"), std::vector<std::string>{});
}

} // namespace

} // namespace tavrel
