/*
 * Helpers that run ffmpeg, ffprobe and the runner as child processes, make small clips and logo
 * images, and turn videos back into raw bytes for comparison. Files are named relative to the
 * working directory, so the helpers and the programs they start meet there. The central check,
 * expectFilteredAsTheBgrPath, sends one clip through the video job and through the runner's raw
 * BGR path, then compares the two sample by sample. Its frames are plain strings of tightly packed
 * bytes, so the plane layouts here must match what ffmpeg writes as rawvideo.
 */
#include "tests/media/media_test_support.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tavrel {

namespace fs = std::filesystem;

// A command line's words, split at spaces.
Arguments words(const std::string &line) {
    std::istringstream in(line);
    Arguments split;
    for (std::string word; in >> word;)
        split.push_back(word);
    return split;
}

// The input goes to the child's standard input, for arguments that read "-". With -nostdin ffmpeg
// doesn't take those bytes as keyboard commands, -y lets a test overwrite an earlier output, and
// -v error keeps progress and banners out of err.
ProgramRun ffmpeg(const Arguments &arguments, const std::string &input) {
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

ProgramRun runRunner(const Arguments &arguments, const std::string &input) {
    Arguments command = {runnerProgram()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runProgram(command, input);
}

ProgramRun runVideoJob(const Arguments &arguments) {
    Arguments command;
    // The variable's words go ahead of the runner's path, so the job can run under another
    // program. With "tool -q" the command becomes tool, -q, runner, then the arguments; a word
    // can't itself contain a space.
    if (const char *under = std::getenv("TAVREL_VIDEO_JOB_UNDER"))
        command = words(under);
    command.push_back(runnerProgram());
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runProgram(command, "");
}

// A file that can't be opened gives an empty string, the same as an empty file. Binary mode keeps
// raw samples from being altered by newline translation.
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
        // The name must begin with the output's name and a dot: for "a.mkv", "a.mkv.7.part"
        // counts, while "b_a.mkv.7.part" and "a.mkv" don't. Only the file name is compared, so
        // output must be given without a folder. The order of the names found is whatever the
        // directory gives.
        if (entry.path().extension() == ".part" && name.rfind(output + ".", 0) == 0)
            found.push_back(name);
    }
    return found;
}

// The video's frames exactly as decoded, none dropped or repeated, in raw pixel formats: one
// string of frames for each format. YUV made RGB with the scale options toRgb, if any.
std::vector<std::string> frameHashes(const std::string &file, std::string &err,
                                     const Arguments &before) {
    Arguments arguments = before;
    // What is in before lands ahead of -i, so ffmpeg reads it as options of the input. A failed
    // run shows in err and in hashes that are absent.
    arguments.insert(arguments.end(), {"-i", file, "-map", "0:v", "-f", "framemd5", "-"});
    const ProgramRun run = ffmpeg(arguments);
    err = run.err;
    std::vector<std::string> hashes;
    std::istringstream in(run.out);
    // framemd5 writes header lines starting with '#', then one comma-separated line for each frame
    // with the hash last. The text after the last comma is kept as it is, with any leading space,
    // so compare these strings only with each other.
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#')
            hashes.push_back(line.substr(line.rfind(',') + 1));
    return hashes;
}

// A logo without fades: logoOver(3, 8) gives --start 3 and --duration 5. The start must not exceed
// the end, since the unsigned difference would wrap to a huge duration.
Arguments logoOver(uint32_t start, uint32_t end) {
    return {"--logo",     kLogo, "--x",        "20",
            "--y",        "10",  "--start",    std::to_string(start),
            "--fade-in",  "0",   "--duration", std::to_string(end - start),
            "--fade-out", "0"};
}

// One ffmpeg run decodes the clip once and writes one raw file for each format, so the strings
// returned, in the order of formats, hold the same frames. The raw files are named after the clip
// and the format; concurrent calls for the same pair would write over each other.
std::vector<std::string> decodedFrames(const std::string &file,
                                       const std::vector<std::string> &formats,
                                       const std::string &toRgb) {
    Arguments arguments = {"-i", file};
    const auto raw = [&](std::size_t k) { return file + "." + formats[k] + ".raw"; };
    for (std::size_t k = 0; k < formats.size(); ++k) {
        arguments.insert(arguments.end(), {"-map", "0:v:0", "-fps_mode", "passthrough"});
        // Only the bgr0 output takes the scale options; the other formats come out without an
        // explicit scale filter.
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
    // The encoding options follow the input, so they apply to the output. The assertion below
    // returns from this function only; the calling test goes on unless it checks for a fatal
    // failure itself.
    Arguments arguments = {"-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=25"};
    arguments.insert(arguments.end(), encoding.begin(), encoding.end());
    arguments.insert(arguments.end(), {"-frames:v", std::to_string(frames), path});
    const ProgramRun run = ffmpeg(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
}

// Each plane is given as horizontal shift, vertical shift and bytes per sample: {1, 1, 1} is a
// chroma plane halved both ways. A const at namespace scope is otherwise local to its source file,
// hence the extern on these definitions.
extern const PixelLayout kYuv420{"yuv420p", {{0, 0, 1}, {1, 1, 1}, {1, 1, 1}}};
extern const PixelLayout kYuv422{"yuv422p", {{0, 0, 1}, {1, 0, 1}, {1, 0, 1}}};
// Ten-bit samples take two bytes each, so offsets into these planes move by 2.
extern const PixelLayout kYuv444p10{"yuv444p10le", {{0, 0, 2}, {0, 0, 2}, {0, 0, 2}}};
extern const PixelLayout kGbrp{"gbrp", {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}};

// Subsampled sizes round up, as an odd last column or row still needs a chroma sample. A 5 x 3
// yuv420p frame takes 15 + 2 * (3 * 2) = 27 bytes.
std::size_t frameBytes(const PixelLayout &layout, int width, int height) {
    std::size_t bytes = 0;
    for (const PlaneLayout &plane : layout.planes)
        bytes += static_cast<std::size_t>((width + (1 << plane.shiftX) - 1) >> plane.shiftX) *
                 ((height + (1 << plane.shiftY) - 1) >> plane.shiftY) * plane.bytes;
    return bytes;
}

// A 40 x 24 logo, a dark field with a light bar, and a mask that opens from left to right.
extern const char kLogo[] = "media_logo.bmp";
extern const char kMask[] = "media_mask.bmp";
extern const char kPngLogo[] = "media_logo.png";

// Runs once before the first test of a suite and writes the logo as a bitmap with a separate mask,
// and as a PNG that carries the same mask as its alpha.
void MediaTest::SetUpTestSuite() {
    std::vector<uint32_t> logo(kLogoWidth * kLogoHeight, 0x1B2A49);
    std::vector<uint32_t> mask(kLogoWidth * kLogoHeight);
    for (int32_t y = 0; y < kLogoHeight; ++y)
        for (int32_t x = 0; x < kLogoWidth; ++x) {
            // The bar covers columns 4 to 35 and rows 6 to 17, leaving a border of the dark field
            // on each side.
            if (y >= 6 && y < 18 && x >= 4 && x < 36)
                logo[y * kLogoWidth + x] = 0xF2C14E;
            // Runs from 0 in the first column to 255 in the last; at x = 20 it is 20 * 255 / 39 =
            // 130.
            mask[y * kLogoWidth + x] = static_cast<uint32_t>(x * 255 / (kLogoWidth - 1));
        }
    writeTestBitmap(kLogo, kLogoWidth, kLogoHeight, logo);
    writeTestBitmap(kMask, kLogoWidth, kLogoHeight, mask);
    std::vector<uint8_t> rgba(logo.size() * 4);
    for (std::size_t k = 0; k < logo.size(); ++k) {
        // The shifts are 16, 8 and 0, and the cast keeps the low byte: 0x1B2A49 gives 0x1B, 0x2A,
        // 0x49.
        for (int c = 0; c < 3; ++c) // B, G, R to R, G, B
            rgba[4 * k + c] = static_cast<uint8_t>(logo[k] >> (16 - 8 * c));
        rgba[4 * k + 3] = static_cast<uint8_t>(mask[k]);
    }
    ASSERT_NE(stbi_write_png(kPngLogo, kLogoWidth, kLogoHeight, 4, rgba.data(), kLogoWidth * 4), 0);
}

// A fade in over source frames 3 to 5, held at 200 over 6 and 7, a fade out to frame 11.
extern const Arguments kFading = {"--opacity", "200",        "--start", "3",          "--fade-in",
                                  "3",         "--duration", "2",       "--fade-out", "3"};
extern const Arguments kBmpLogo = {"--logo", kLogo, "--mask", kMask};

namespace {

// Frames of 32-bit pixels made a whole number of 2 x 2 blocks by repeating the last column and
// row, as a chroma block at the edge of a frame of odd size is filled.
std::string padToWholeBlocks(const std::string &frames, int width, int height) {
    // Rounds up to even: 339 becomes 340, 338 stays. Frames with even sides come back unchanged.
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

} // namespace

std::string withoutNotes(const std::string &err) {
    std::istringstream in(err);
    std::string kept;
    // Each kept line ends in a newline, even if the last one had none in err.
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
                                const std::string &warnings, const std::string &output,
                                const std::string &toStored, const std::string &fromStored,
                                const Arguments &encoding) {
    Arguments job = {"--quiet", "--input", clip.path, "--output", output};
    job.insert(job.end(), encoding.begin(), encoding.end());
    job.insert(job.end(), settings.begin(), settings.end());
    const ProgramRun filtered = runVideoJob(job);
    ASSERT_EQ(filtered.exitCode, 0) << filtered.err;
    EXPECT_EQ(withoutNotes(filtered.err), warnings);

    const std::string size = std::to_string(clip.width) + "x" + std::to_string(clip.height);
    // The same matrix and range both ways.
    std::string toRgb = colours;
    // The options describe the conversion to YUV, where the matrix and range belong to the output.
    // Going to RGB they belong to the input, so "out_range=tv" becomes "in_range=tv".
    for (std::size_t at; (at = toRgb.find("out_")) != std::string::npos;)
        toRgb.replace(at, 4, "in_");
    // With the runner's filter for chroma, where swscale has no fast path that ignores it.
    toRgb = std::string(clip.width % 2 ? "flags=bilinear+accurate_rnd" : "flags=bilinear") +
            (toRgb.empty() ? "" : ":" + toRgb);
    // Both formats come from one decode, so frame k of the BGR bytes and frame k of the stored
    // samples are the same picture.
    const std::vector<std::string> decoded = decodedFrames(clip.path, {"bgr0", layout.name}, toRgb);
    const std::string &bgrIn = decoded[0];
    const std::string &input = decoded[1];
    Arguments raw = {"--quiet", "--raw", size};
    raw.insert(raw.end(), settings.begin(), settings.end());
    const ProgramRun bgrPath = runRunner(raw, bgrIn);
    ASSERT_EQ(bgrPath.exitCode, 0) << bgrPath.err;
    ASSERT_EQ(bgrPath.out.size(), bgrIn.size());
    const int paddedWidth = (clip.width + 1) / 2 * 2, paddedHeight = (clip.height + 1) / 2 * 2;
    // The BGR result is padded first so that edge chroma samples are computed from whole blocks.
    // toStored and fromStored are optional filters around the conversion; with both and colours
    // empty the chain is "scale=flags=bilinear+accurate_rnd,format=yuv420p" for that layout.
    const ProgramRun converted =
        ffmpeg({"-f", "rawvideo", "-pix_fmt", "bgr0", "-s",
                std::to_string(paddedWidth) + "x" + std::to_string(paddedHeight), "-i", "-", "-vf",
                (toStored.empty() ? "" : toStored + ",") + "scale=flags=bilinear+accurate_rnd" +
                    (colours.empty() ? "" : ":" + colours) + ",format=" + layout.name +
                    (fromStored.empty() ? "" : "," + fromStored),
                "-f", "rawvideo", "-pix_fmt", layout.name, "-"},
               padToWholeBlocks(bgrPath.out, clip.width, clip.height));
    ASSERT_EQ(converted.exitCode, 0) << converted.err;

    const std::string got = decodedFrames(output, {layout.name})[0];
    const std::string &expected = converted.out;
    const std::size_t bytes = frameBytes(layout, clip.width, clip.height);
    // The expected frames keep the padded size, so their offsets differ from those of the input
    // and output. For 339 x 191 in yuv420p a frame has 97389 bytes, but 97920 once padded to 340 x
    // 192.
    const std::size_t paddedBytes = frameBytes(layout, paddedWidth, paddedHeight);
    const std::size_t frames = input.size() / bytes;
    ASSERT_EQ(got.size(), input.size()) << "frames written";
    ASSERT_EQ(expected.size(), frames * paddedBytes);

    const std::size_t pixels = static_cast<std::size_t>(clip.width) * clip.height;
    std::size_t changedFrames = 0;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        // Compares B, G and R and leaves out the fourth byte, which holds no colour. Positions
        // beyond the real frame count as unchanged: they only repeat edge pixels that the block
        // already contains.
        const auto changed = [&](int x, int y) {
            if (x >= clip.width || y >= clip.height)
                return false;
            const std::size_t at =
                (frame * pixels + static_cast<std::size_t>(y) * clip.width + x) * 4;
            return bgrIn.compare(at, 3, bgrPath.out, at, 3) != 0;
        };
        // offset steps through the output and input, which share one layout, and runs on from
        // plane to plane without a reset.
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
                    // Visits the pixels the sample stands for. In yuv420p chroma sample (3, 2)
                    // covers columns 6 and 7 of rows 4 and 5; with shifts of 0 the block is a
                    // single pixel.
                    for (int py = y << plane.shiftY; py < (y + 1) << plane.shiftY; ++py)
                        for (int px = x << plane.shiftX; px < (x + 1) << plane.shiftX; ++px)
                            blockChanged |= changed(px, py);
                    changedSamples += blockChanged;
                    const std::size_t wanted =
                        paddedPlane + static_cast<std::size_t>(y) * paddedRow + x * plane.bytes;
                    // One changed pixel is enough to expect the converted value for the whole
                    // block; otherwise the sample must equal the decoded input exactly, which
                    // shows that it never took a round trip through RGB.
                    if (blockChanged
                            ? got.compare(offset, plane.bytes, expected, wanted, plane.bytes) == 0
                            : got.compare(offset, plane.bytes, input, offset, plane.bytes) == 0)
                        continue;
                    if (mismatches++ == 0)
                        first = "plane " + std::to_string(p) + " at " + std::to_string(x) + "," +
                                std::to_string(y) + (blockChanged ? " (changed)" : " (unchanged)");
                }
            // Skips the whole padded plane, including a padding column or row that the loops above
            // never read.
            paddedPlane += static_cast<std::size_t>(paddedRow) * (paddedHeight >> plane.shiftY);
        }
        EXPECT_EQ(mismatches, 0u) << "frame " << frame << ", first at " << first;
        changedFrames += changedSamples > 0;
    }
    // These two bounds keep the comparison from passing on one branch alone: the settings must
    // change at least one frame and leave at least one untouched.
    EXPECT_GT(changedFrames, 0u) << "the filter changed nothing";
    EXPECT_LT(changedFrames, frames) << "no frame outside the logo's window";
}

} // namespace tavrel
