// The native runner on video files (--input, --output), run as a user runs it, on clips made
// here with the ffmpeg program. The filtered video is written lossless (FFV1) in the input's
// pixel format, so that every sample can be held against the decoded input and against the
// runner's raw BGR path on the same decoded frames.

#include "program_run.h"
#include "runner/bmp_file.h"

#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;

// A command line's words, split at spaces.
Arguments words(const std::string &line) {
    std::istringstream in(line);
    Arguments split;
    for (std::string word; in >> word;)
        split.push_back(word);
    return split;
}

ProgramRun ffmpeg(const Arguments &arguments, const std::string &input = "") {
    Arguments command = {TAVREL_FFMPEG, "-v", "error", "-nostdin", "-y"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runProgram(command, input);
}

ProgramRun ffprobe(const Arguments &arguments) {
    Arguments command = {TAVREL_FFPROBE, "-v", "error", "-of", "csv"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runProgram(command, "");
}

std::string runnerProgram() {
    return fileBesideTestProgram("runner");
}

ProgramRun runRunner(const Arguments &arguments, const std::string &input = "") {
    Arguments command = {runnerProgram()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runProgram(command, input);
}

std::string contents(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Files the runner writes while it works on output, in the test's folder.
std::vector<std::string> temporaryFiles(const std::string &output) {
    std::vector<std::string> found;
    for (const fs::directory_entry &entry : fs::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".part" && name.rfind(output + ".", 0) == 0)
            found.push_back(name);
    }
    return found;
}

// Runs each case on a thread of its own, all at once: most of their time is spent starting
// programs.
template <class Case, class Check> void runAtOnce(const std::vector<Case> &cases, Check check) {
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < cases.size(); ++k)
        threads.emplace_back([&, k] { check(cases[k], k); });
    for (std::thread &thread : threads)
        thread.join();
}

// The video's frames exactly as decoded, none dropped or repeated, in raw pixel formats: one
// string of frames for each format. YUV made RGB with the scale options toRgb, if any.
std::vector<std::string> decodedFrames(const std::string &file,
                                       const std::vector<std::string> &formats,
                                       const std::string &toRgb = "") {
    Arguments arguments = {"-i", file};
    const auto raw = [&](std::size_t k) { return file + "." + formats[k] + ".raw"; };
    for (std::size_t k = 0; k < formats.size(); ++k) {
        arguments.insert(arguments.end(), {"-map", "0:v:0", "-fps_mode", "passthrough"});
        if (formats[k] == "bgr0" && !toRgb.empty())
            arguments.insert(arguments.end(), {"-vf", "scale=" + toRgb});
        arguments.insert(arguments.end(), {"-f", "rawvideo", "-pix_fmt", formats[k], raw(k)});
    }
    const ProgramRun run = ffmpeg(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> frames;
    for (std::size_t k = 0; k < formats.size(); ++k)
        frames.push_back(contents(raw(k)));
    return frames;
}

void makeClip(const std::string &path, const std::string &size, int frames,
              const Arguments &encoding) {
    Arguments arguments = {"-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=25"};
    arguments.insert(arguments.end(), encoding.begin(), encoding.end());
    arguments.insert(arguments.end(), {"-frames:v", std::to_string(frames), path});
    const ProgramRun run = ffmpeg(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
}

void writeBitmap(const std::string &path, int32_t width, int32_t height,
                 const std::vector<uint32_t> &topRowFirst) {
    FrameImage image;
    image.width = width;
    image.height = height;
    image.topRowFirst = true;
    image.pixels.assign(topRowFirst.begin(), topRowFirst.end());
    std::string error;
    ASSERT_TRUE(writeBmp(path, image, 24, error)) << error;
}

// Planes of a raw pixel format: chroma subsampling and bytes per sample.
struct PlaneLayout {
    int shiftX;
    int shiftY;
    int bytes;
};
struct PixelLayout {
    std::string name;
    std::vector<PlaneLayout> planes;
};
const PixelLayout kYuv420{"yuv420p", {{0, 0, 1}, {1, 1, 1}, {1, 1, 1}}};
const PixelLayout kYuv422{"yuv422p", {{0, 0, 1}, {1, 0, 1}, {1, 0, 1}}};
const PixelLayout kYuv444p10{"yuv444p10le", {{0, 0, 2}, {0, 0, 2}, {0, 0, 2}}};
const PixelLayout kGbrp{"gbrp", {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}};

std::size_t frameBytes(const PixelLayout &layout, int width, int height) {
    std::size_t bytes = 0;
    for (const PlaneLayout &plane : layout.planes)
        bytes += static_cast<std::size_t>((width + (1 << plane.shiftX) - 1) >> plane.shiftX) *
                 ((height + (1 << plane.shiftY) - 1) >> plane.shiftY) * plane.bytes;
    return bytes;
}

// A 40 x 24 logo, a dark field with a light bar, and a mask that opens from left to right.
const char kLogo[] = "media_logo.bmp";
const char kMask[] = "media_mask.bmp";
const char kPngLogo[] = "media_logo.png"; // the logo with the mask as its alpha
constexpr int32_t kLogoWidth = 40, kLogoHeight = 24;

class MediaJob : public ::testing::Test {
  protected:
    // Everything in a folder of the test's own, wherever it was started from.
    static void SetUpTestSuite() {
        startedIn() = fs::current_path();
        scratch() = fs::temp_directory_path() / ("tavrel_media_job_" + std::to_string(getpid()));
        fs::remove_all(scratch());
        fs::create_directories(scratch());
        fs::current_path(scratch());
        std::vector<uint32_t> logo(kLogoWidth * kLogoHeight, 0x1B2A49);
        std::vector<uint32_t> mask(kLogoWidth * kLogoHeight);
        for (int32_t y = 0; y < kLogoHeight; ++y)
            for (int32_t x = 0; x < kLogoWidth; ++x) {
                if (y >= 6 && y < 18 && x >= 4 && x < 36)
                    logo[y * kLogoWidth + x] = 0xF2C14E;
                mask[y * kLogoWidth + x] = static_cast<uint32_t>(x * 255 / (kLogoWidth - 1));
            }
        writeBitmap(kLogo, kLogoWidth, kLogoHeight, logo);
        writeBitmap(kMask, kLogoWidth, kLogoHeight, mask);
        std::vector<uint8_t> rgba(logo.size() * 4);
        for (std::size_t k = 0; k < logo.size(); ++k) {
            for (int c = 0; c < 3; ++c) // B, G, R to R, G, B
                rgba[4 * k + c] = static_cast<uint8_t>(logo[k] >> (16 - 8 * c));
            rgba[4 * k + 3] = static_cast<uint8_t>(mask[k]);
        }
        ASSERT_NE(stbi_write_png(kPngLogo, kLogoWidth, kLogoHeight, 4, rgba.data(), kLogoWidth * 4),
                  0);
    }

    static void TearDownTestSuite() {
        fs::current_path(startedIn());
        fs::remove_all(scratch());
    }

    static fs::path &startedIn() {
        static fs::path path;
        return path;
    }
    static fs::path &scratch() {
        static fs::path path;
        return path;
    }
};

// A fade in over source frames 3 to 5, held at 200 over 6 and 7, a fade out to frame 11.
const Arguments kFading = {"--opacity", "200",        "--start", "3",          "--fade-in",
                           "3",         "--duration", "2",       "--fade-out", "3"};
const Arguments kBmpLogo = {"--logo", kLogo, "--mask", kMask};

struct Clip {
    std::string path;
    int width;
    int height;
};

// Frames of 32-bit pixels made a whole number of 2 x 2 blocks by repeating the last column and
// row, as a chroma block at the edge of a frame of odd size is filled.
std::string padToWholeBlocks(const std::string &frames, int width, int height) {
    const int paddedWidth = (width + 1) / 2 * 2, paddedHeight = (height + 1) / 2 * 2;
    const std::size_t frameSize = static_cast<std::size_t>(width) * height * 4;
    std::string padded;
    for (std::size_t at = 0; at + frameSize <= frames.size(); at += frameSize)
        for (int y = 0; y < paddedHeight; ++y) {
            const std::string row =
                frames.substr(at + static_cast<std::size_t>(std::min(y, height - 1)) * width * 4,
                              static_cast<std::size_t>(width) * 4);
            padded += row;
            if (paddedWidth > width)
                padded += row.substr(row.size() - 4);
        }
    return padded;
}

// stderr without the notes of logos converted into BMPs, which name a folder of the run's own.
std::string withoutNotes(const std::string &err) {
    std::istringstream in(err);
    std::string kept;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("runner: note: ", 0) != 0)
            kept += line + "\n";
    return kept;
}

// Every sample of every frame of the runner's lossless output: as decoded from the input where
// the raw BGR path left its pixel (for a chroma sample, every pixel of its block) unchanged,
// else as the BGR path's output converted to the format by swscale, as the runner converts it.
void expectFilteredAsTheBgrPath(const Clip &clip, const PixelLayout &layout,
                                const std::string &colours, const Arguments &settings,
                                const std::string &warnings, const std::string &output) {
    Arguments job = {"--quiet", "--input", clip.path, "--output", output, "--codec", "ffv1"};
    job.insert(job.end(), settings.begin(), settings.end());
    const ProgramRun filtered = runRunner(job);
    ASSERT_EQ(filtered.exitCode, 0) << filtered.err;
    EXPECT_EQ(withoutNotes(filtered.err), warnings);

    const std::string size = std::to_string(clip.width) + "x" + std::to_string(clip.height);
    // The same matrix and range both ways.
    std::string toRgb = colours;
    for (std::size_t at; (at = toRgb.find("out_")) != std::string::npos;)
        toRgb.replace(at, 4, "in_");
    const std::vector<std::string> decoded = decodedFrames(clip.path, {"bgr0", layout.name}, toRgb);
    const std::string &bgrIn = decoded[0];
    const std::string &input = decoded[1];
    Arguments raw = {"--quiet", "--raw", size};
    raw.insert(raw.end(), settings.begin(), settings.end());
    const ProgramRun bgrPath = runRunner(raw, bgrIn);
    ASSERT_EQ(bgrPath.exitCode, 0) << bgrPath.err;
    ASSERT_EQ(bgrPath.out.size(), bgrIn.size());
    const int paddedWidth = (clip.width + 1) / 2 * 2, paddedHeight = (clip.height + 1) / 2 * 2;
    const ProgramRun converted =
        ffmpeg({"-f", "rawvideo", "-pix_fmt", "bgr0", "-s",
                std::to_string(paddedWidth) + "x" + std::to_string(paddedHeight), "-i", "-", "-vf",
                "scale=flags=bilinear+accurate_rnd" + (colours.empty() ? "" : ":" + colours), "-f",
                "rawvideo", "-pix_fmt", layout.name, "-"},
               padToWholeBlocks(bgrPath.out, clip.width, clip.height));
    ASSERT_EQ(converted.exitCode, 0) << converted.err;

    const std::string got = decodedFrames(output, {layout.name})[0];
    const std::string &expected = converted.out;
    const std::size_t bytes = frameBytes(layout, clip.width, clip.height);
    const std::size_t paddedBytes = frameBytes(layout, paddedWidth, paddedHeight);
    const std::size_t frames = input.size() / bytes;
    ASSERT_EQ(got.size(), input.size()) << "frames written";
    ASSERT_EQ(expected.size(), frames * paddedBytes);

    const std::size_t pixels = static_cast<std::size_t>(clip.width) * clip.height;
    std::size_t changedFrames = 0;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const auto changed = [&](int x, int y) {
            if (x >= clip.width || y >= clip.height)
                return false;
            const std::size_t at =
                (frame * pixels + static_cast<std::size_t>(y) * clip.width + x) * 4;
            return bgrIn.compare(at, 3, bgrPath.out, at, 3) != 0;
        };
        std::size_t offset = frame * bytes, mismatches = 0, changedSamples = 0;
        std::size_t paddedPlane = frame * paddedBytes; // where the plane starts in expected
        std::string first;
        for (std::size_t p = 0; p < layout.planes.size(); ++p) {
            const PlaneLayout &plane = layout.planes[p];
            const int width = (clip.width + (1 << plane.shiftX) - 1) >> plane.shiftX;
            const int height = (clip.height + (1 << plane.shiftY) - 1) >> plane.shiftY;
            const int paddedRow = (paddedWidth >> plane.shiftX) * plane.bytes;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x, offset += plane.bytes) {
                    bool blockChanged = false;
                    for (int py = y << plane.shiftY; py < (y + 1) << plane.shiftY; ++py)
                        for (int px = x << plane.shiftX; px < (x + 1) << plane.shiftX; ++px)
                            blockChanged |= changed(px, py);
                    changedSamples += blockChanged;
                    const std::size_t wanted =
                        paddedPlane + static_cast<std::size_t>(y) * paddedRow + x * plane.bytes;
                    if (blockChanged
                            ? got.compare(offset, plane.bytes, expected, wanted, plane.bytes) == 0
                            : got.compare(offset, plane.bytes, input, offset, plane.bytes) == 0)
                        continue;
                    if (mismatches++ == 0)
                        first = "plane " + std::to_string(p) + " at " + std::to_string(x) + "," +
                                std::to_string(y) + (blockChanged ? " (changed)" : " (unchanged)");
                }
            paddedPlane += static_cast<std::size_t>(paddedRow) * (paddedHeight >> plane.shiftY);
        }
        EXPECT_EQ(mismatches, 0u) << "frame " << frame << ", first at " << first;
        changedFrames += changedSamples > 0;
    }
    EXPECT_GT(changedFrames, 0u) << "the filter changed nothing";
    EXPECT_LT(changedFrames, frames) << "no frame outside the logo's window";
}

TEST_F(MediaJob, WritesTheFilterSChangesAndKeepsEveryOtherSampleAsDecoded) {
    // Untagged pictures are converted as players take them: BT.601 below HD, BT.709 from it on,
    // limited range.
    const std::string sd = "out_color_matrix=bt601:out_range=tv";
    const std::string hd = "out_color_matrix=bt709:out_range=tv";
    struct Case {
        const char *what;
        Clip clip;
        Arguments encoding;
        PixelLayout layout;
        std::string colours; // how the BGR path's pictures are converted to the layout
        Arguments placement;
        std::string warnings = "";
    };
    const std::vector<Case> cases = {
        {"H.264 4:2:0, the logo at odd columns and rows",
         {"media_h264.mkv", 338, 190},
         {"-c:v", "libx264", "-pix_fmt", "yuv420p"},
         kYuv420,
         sd,
         {"--x", "101", "--y", "51"}},
        {"an odd size, a PNG logo pulled back into the bottom-right corner",
         {"media_odd.mkv", 337, 189},
         {"-vf", "scale=337:189", "-c:v", "ffv1", "-pix_fmt", "yuv420p"},
         kYuv420,
         sd,
         {"--logo", kPngLogo, "--x", "1000", "--y", "1000"},
         "runner: warning: the logo (40x24) at 1000,1000 does not fit a 337x189 frame: the filter "
         "draws it at 297,165\n"},
        {"HD 4:2:0, untagged",
         {"media_hd.mkv", 1280, 96},
         {"-c:v", "ffv1", "-pix_fmt", "yuv420p"},
         kYuv420,
         hd,
         {"--x", "1001", "--y", "41"}},
        {"4:2:2 tagged BT.709, full range",
         {"media_422.mkv", 338, 190},
         {"-c:v", "ffv1", "-pix_fmt", "yuv422p", "-color_range", "pc", "-colorspace", "bt709",
          "-color_primaries", "bt709", "-color_trc", "bt709"},
         kYuv422,
         "out_color_matrix=bt709:out_range=pc",
         {"--x", "33", "--y", "20"}},
        {"10-bit 4:4:4, numbered from --first-frame 2",
         {"media_444p10.mkv", 338, 190},
         {"-c:v", "ffv1", "-pix_fmt", "yuv444p10le"},
         kYuv444p10,
         sd,
         {"--x", "7", "--y", "3", "--first-frame", "2"}},
        {"RGB",
         {"media_gbrp.mkv", 338, 190},
         {"-c:v", "ffv1", "-pix_fmt", "gbrp"},
         kGbrp,
         "",
         {"--x", "200", "--y", "100"}},
    };
    runAtOnce(cases, [&](const Case &c, std::size_t) {
        SCOPED_TRACE(c.what);
        makeClip(c.clip.path, std::to_string(c.clip.width) + "x" + std::to_string(c.clip.height),
                 12, c.encoding);
        const bool png =
            std::find(c.placement.begin(), c.placement.end(), kPngLogo) != c.placement.end();
        Arguments settings = png ? Arguments{} : kBmpLogo;
        settings.insert(settings.end(), kFading.begin(), kFading.end());
        settings.insert(settings.end(), c.placement.begin(), c.placement.end());
        expectFilteredAsTheBgrPath(c.clip, c.layout, c.colours, settings, c.warnings,
                                   "filtered_" + c.clip.path);
    });
}

// ffprobe's lines without the side data it lists after some frames: the H.264 input's encoder
// settings, which the new video does not have.
std::string withoutSideData(const std::string &lines) {
    std::istringstream in(lines);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
        const std::size_t side = line.find(",side_data");
        if (!line.empty())
            kept += line.substr(0, side) + "\n";
    }
    return kept;
}

TEST_F(MediaJob, CopiesTheOtherStreamsAndKeepsEveryTimestamp) {
    Arguments making = words("-f lavfi -i testsrc2=size=338x190:rate=25 "
                             "-f lavfi -i sine=frequency=300:sample_rate=44100 "
                             "-frames:v 12 -t 0.48 -c:v libx264 -pix_fmt yuv420p -c:a aac "
                             "-color_primaries bt709 -color_trc bt709 -colorspace bt709 "
                             "-color_range tv -aspect 16:9");
    making.insert(making.end(), {"-metadata", "title=Tavrel test", "media_av.mkv"});
    const ProgramRun made = ffmpeg(making);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    Arguments job = {"--quiet", "--input",       "media_av.mkv", "--output", "media_av_out.mkv",
                     "--codec", "ffv1",          "--x",          "101",      "--y",
                     "51",      "--print-script"};
    job.insert(job.end(), kBmpLogo.begin(), kBmpLogo.end());
    job.insert(job.end(), kFading.begin(), kFading.end());
    const ProgramRun run = runRunner(job);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Config(101,51,200,3,3,2,3,\"media_logo.bmp\",1,\"media_mask.bmp\")\n");

    // A packet's duration is not compared: Matroska stores none for most, and the reader
    // infers one, or not, for the first packet of the file.
    const Arguments audioPackets = {
        "-select_streams", "a",   "-show_entries", "packet=pts,dts,size,flags",
        "-show_data_hash", "md5", "-show_entries", "packet=data_hash"};
    const Arguments videoFrames = {"-select_streams", "v", "-show_entries",
                                   "frame=pts,pkt_duration"};
    const Arguments streams = {"-show_entries",
                               "stream=codec_type,time_base,avg_frame_rate,sample_aspect_ratio,"
                               "color_range,color_space,color_transfer,color_primaries:"
                               "format_tags=title"};
    runAtOnce(std::vector<Arguments>{audioPackets, videoFrames, streams},
              [](const Arguments &shown, std::size_t) {
                  Arguments in = shown, out = shown;
                  in.push_back("media_av.mkv");
                  out.push_back("media_av_out.mkv");
                  const ProgramRun before = ffprobe(in), after = ffprobe(out);
                  ASSERT_EQ(before.exitCode, 0) << before.err;
                  EXPECT_FALSE(before.out.empty());
                  EXPECT_EQ(withoutSideData(after.out), withoutSideData(before.out))
                      << shown[shown.size() - 1];
              });
}

TEST_F(MediaJob, AFailedRunSaysWhyAndLeavesTheOutputAsItWas) {
    // A clip; two seconds of video, one file whose container counts its frames and one that
    // only gives its duration, to be cut in the middle (the first also damaged in the middle);
    // a file of audio only.
    const ProgramRun made =
        ffmpeg(words("-f lavfi -i testsrc2=size=338x190:rate=25 -f lavfi -i sine=frequency=300 "
                     "-map 0 -frames:v 12 -c:v ffv1 media_clip.mkv "
                     "-map 0 -frames:v 50 -c:v libx264 -movflags +faststart media_whole.mp4 "
                     "-map 0 -frames:v 50 -c:v libx264 media_whole.mkv "
                     "-map 1 -t 0.2 -c:a aac media_audio.mka"));
    ASSERT_EQ(made.exitCode, 0) << made.err;
    for (const char *format : {"mp4", "mkv"}) {
        const std::string bytes = contents(std::string("media_whole.") + format);
        std::ofstream(std::string("media_cut.") + format, std::ios::binary)
            << bytes.substr(0, bytes.size() / 2);
    }
    std::string damaged = contents("media_whole.mp4"); // a stretch of its video overwritten
    damaged.replace(damaged.size() / 2, 2000, 2000, '\xff');
    std::ofstream("media_bad.mp4", std::ios::binary) << damaged;
    std::ofstream("media_notes.txt") << "not a video\n";
    fs::remove("media_link.mkv");
    fs::create_hard_link("media_clip.mkv", "media_link.mkv");
    fs::create_directories("media_folder");

    // OUT, in the arguments and the message, stands for a file of each case's own that holds
    // "kept" before the run.
    const std::string kept = "OUT";
    const Arguments in = {"--logo", kLogo, "--x", "10", "--y", "10", "--input", "media_clip.mkv"};
    const auto job = [&](Arguments more) {
        Arguments arguments = in;
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    };
    struct Case {
        const char *what;
        Arguments arguments;
        int exitCode;
        std::string err; // all of stderr; where it does not end a line, its start
        bool onAFullDisk = false;
    };
    const std::vector<Case> cases = {
        {"a missing input",
         {"--input", "media_missing.mkv", "--output", kept},
         1,
         "runner: error: cannot open media_missing.mkv: No such file or directory\n"},
        {"a folder as input",
         {"--input", "media_folder", "--output", kept},
         1,
         "runner: error: cannot open media_folder: Is a directory\n"},
        {"not a media file",
         {"--input", "media_notes.txt", "--output", kept},
         1,
         "runner: error: cannot open media_notes.txt: Invalid data found when processing input\n"},
        {"no video stream",
         {"--input", "media_audio.mka", "--output", kept},
         1,
         "runner: error: media_audio.mka has no video stream\n"},
        {"an mp4 file cut short",
         {"--logo", kLogo, "--x", "10", "--y", "10", "--input", "media_cut.mp4", "--output", kept},
         1,
         "runner: error: media_cut.mp4 is cut short: its data ends after frame "},
        {"a Matroska file cut short",
         {"--logo", kLogo, "--x", "10", "--y", "10", "--input", "media_cut.mkv", "--output", kept},
         1,
         "runner: error: media_cut.mkv is cut short: its data ends at "},
        {"an mp4 file with corrupt video",
         {"--logo", kLogo, "--x", "10", "--y", "10", "--input", "media_bad.mp4", "--output", kept},
         1,
         "runner: error: media_bad.mp4 is corrupt: its video cannot be decoded after frame "},
        {"an unknown codec", job({"--output", kept, "--codec", "nosuch"}), 1,
         "runner: error: --codec nosuch: no video encoder of that name (ffmpeg -encoders lists "
         "them)\n"},
        {"an audio codec", job({"--output", kept, "--codec", "aac"}), 1,
         "runner: error: --codec aac: no video encoder of that name (ffmpeg -encoders lists "
         "them)\n"},
        {"an option the encoder does not have",
         job({"--output", kept, "--codec", "ffv1", "--codec-option", "nosuch=1"}), 1,
         "runner: error: --codec-option nosuch: the encoder ffv1 has no such option\n"},
        {"a value the option does not take", job({"--output", kept, "--codec-option", "crf=much"}),
         1,
         "runner: error: cannot open the encoder libx264: Error setting option crf to value "
         "much.\n"},
        {"no logo",
         {"--input", "media_clip.mkv", "--output", kept},
         1,
         "runner: error: Couldn't load logo bmp file.\n"
         "runner: no logo is set: give --logo PATH, or a Config line that names one\n"},
        {"a logo that is not there",
         {"--logo", "media_missing.png", "--input", "media_clip.mkv", "--output", kept},
         1,
         "runner: error: Couldn't load logo bmp file.\n"
         "runner: the logo media_missing.png: cannot open: No such file or directory\n"},
        {"a logo that is no image",
         {"--logo", "media_notes.txt", "--input", "media_clip.mkv", "--output", kept},
         1,
         "runner: error: Couldn't load logo bmp file.\n"
         "runner: the logo media_notes.txt is no image the runner knows: the filter reads "
         "uncompressed 24-bit BMPs\n"},
        {"an output folder that does not exist", job({"--output", "media_none/out.mkv"}), 1,
         "runner: error: cannot write to media_none: No such file or directory\n"},
        {"a folder as output", job({"--output", "media_folder"}), 1,
         "runner: error: --output media_folder is a folder\n"},
        {"an output of no known format", job({"--output", "media_out.xyz"}), 1,
         "runner: error: --output media_out.xyz: no video file format has that name's "
         "extension\n"},
        {"a full disk", job({"--output", kept, "--codec", "ffv1"}), 1,
         "runner: error: cannot write OUT: File too large\n", true},
        {"the input as output", job({"--output", "media_clip.mkv"}), 1,
         "runner: error: --output media_clip.mkv is the input file\n"},
        {"the input as output, by another name", job({"--output", "./media_clip.mkv"}), 1,
         "runner: error: --output ./media_clip.mkv is the input file\n"},
        {"the input as output, through a hard link", job({"--output", "media_link.mkv"}), 1,
         "runner: error: --output media_link.mkv is the input file\n"},
        {"an input without output",
         {"--input", "media_clip.mkv"},
         2,
         "runner: --input needs --output\n"},
        {"a codec option without its value", job({"--output", kept, "--codec-option", "crf"}), 2,
         "runner: --codec-option: not KEY=VALUE: crf\n"},
        {"raw video beside an input", job({"--output", kept, "--raw", "4x4"}), 2,
         "runner: --input takes its frames from the file: no --raw or BMP files with it\n"},
    };
    const std::string clipBytes = contents("media_clip.mkv");
    runAtOnce(cases, [&](const Case &c, std::size_t k) {
        SCOPED_TRACE(c.what);
        const std::string output = "media_kept_" + std::to_string(k) + ".mkv";
        std::ofstream(output, std::ios::binary) << "kept";
        Arguments command = {runnerProgram()};
        for (const std::string &argument : c.arguments)
            command.push_back(argument == kept ? output : argument);
        if (c.onAFullDisk) // at most 4 KiB written
            command.insert(command.begin(),
                           {"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 8; exec \"$0\" \"$@\""});
        std::string err = c.err;
        if (const std::size_t at = err.find(kept); at != std::string::npos)
            err.replace(at, kept.size(), output);
        const ProgramRun run = runProgram(command, "");
        EXPECT_EQ(run.exitCode, c.exitCode);
        if (err.back() != '\n')
            EXPECT_EQ(run.err.substr(0, err.size()), err) << run.err;
        else if (c.exitCode == 2) // then the usage
            EXPECT_EQ(run.err.substr(0, err.size()) + "usage: ", run.err.substr(0, err.size() + 7));
        else
            EXPECT_EQ(run.err, err);
        EXPECT_EQ(contents(output), "kept");
        EXPECT_EQ(temporaryFiles(output), std::vector<std::string>{});
    });
    EXPECT_EQ(contents("media_clip.mkv"), clipBytes);
    EXPECT_EQ(temporaryFiles("media_clip.mkv"), std::vector<std::string>{});
}

// Interrupted while it waits for more of its input (a named pipe kept open), once it has begun
// to write: it ends by the signal, as a program that does not catch it, with nothing written.
TEST_F(MediaJob, CtrlCEndsTheRunWithoutAnOutput) {
    makeClip("media_interrupt.mkv", "338x190", 12, {"-c:v", "ffv1"});
    const std::string clip = contents("media_interrupt.mkv");
    const char pipe[] = "media_pipe.mkv";
    fs::remove(pipe);
    ASSERT_EQ(mkfifo(pipe, 0600), 0);
    const std::string kept = "media_interrupted.mkv";
    std::ofstream(kept, std::ios::binary) << "kept";

    const std::string program = runnerProgram();
    const pid_t child = fork();
    if (child == 0) {
        const int err = open("media_interrupt_err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err < 0 || dup2(err, 2) < 0)
            _exit(127);
        execl(program.c_str(), program.c_str(), "--quiet", "--logo", kLogo, "--x", "10", "--y",
              "10", "--codec", "ffv1", "--input", pipe, "--output", kept.c_str(),
              static_cast<char *>(nullptr));
        _exit(127);
    }
    ASSERT_GT(child, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int fd = -1;
    while (fd < 0 && std::chrono::steady_clock::now() < deadline) {
        fd = open(pipe, O_WRONLY | O_NONBLOCK); // fails until the runner opens its end
        if (fd < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GE(fd, 0) << "the runner never opened its input";
    fcntl(fd, F_SETFL, 0);
    ASSERT_EQ(write(fd, clip.data(), clip.size()), static_cast<ssize_t>(clip.size()));
    while (temporaryFiles(kept).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(temporaryFiles(kept).empty()) << "the runner never began its output";
    kill(child, SIGINT);
    close(fd);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;
    EXPECT_EQ(contents("media_interrupt_err.txt"),
              "runner: interrupted; media_interrupted.mkv is left as it was\n");
    EXPECT_EQ(contents(kept), "kept");
    EXPECT_EQ(temporaryFiles(kept), std::vector<std::string>{});
}

} // namespace
