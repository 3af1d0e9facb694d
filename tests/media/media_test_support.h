#pragma once

// What the tests of the native runner's video job share: the ffmpeg programs and the runner run
// as a user runs them, clips made with ffmpeg, their frames as decoded, and the test logos.

#include "tests/support/program_run.h"
#include "tests/support/test_bitmap.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace tavrel {

using Arguments = std::vector<std::string>;

// A command line's words, split at spaces.
Arguments words(const std::string &line);

ProgramRun ffmpeg(const Arguments &arguments, const std::string &input = "");
ProgramRun ffprobe(const Arguments &arguments);

std::string runnerProgram();
ProgramRun runRunner(const Arguments &arguments, const std::string &input = "");
// The runner on a video file, under the command that the environment's TAVREL_VIDEO_JOB_UNDER
// holds (words split at spaces, such as valgrind's) where it is set.
ProgramRun runVideoJob(const Arguments &arguments);

std::string contents(const std::string &path);

// Files the runner writes while it works on output, in the test's folder.
std::vector<std::string> temporaryFiles(const std::string &output);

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
                                       const std::string &toRgb = "");

// Each frame's MD5 as decoded, in presentation order; what the decoder said, in err. The
// arguments before come ahead of the input (-ss, say).
std::vector<std::string> frameHashes(const std::string &file, std::string &err,
                                     const Arguments &before = {});

// A clip of testsrc2 pictures at 25 frames a second, encoded with the given ffmpeg options.
void makeClip(const std::string &path, const std::string &size, int frames,
              const Arguments &encoding);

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
extern const PixelLayout kYuv420;
extern const PixelLayout kYuv422;
extern const PixelLayout kYuv444p10;
extern const PixelLayout kGbrp;

std::size_t frameBytes(const PixelLayout &layout, int width, int height);

// A 40 x 24 logo, a dark field with a light bar, and a mask that opens from left to right.
extern const char kLogo[];
extern const char kMask[];
extern const char kPngLogo[]; // the logo with the mask as its alpha
constexpr int32_t kLogoWidth = 40, kLogoHeight = 24;

// A fade in over source frames 3 to 5, held at 200 over 6 and 7, a fade out to frame 11.
extern const Arguments kFading;
extern const Arguments kBmpLogo;

// The logo over source frames start to end, held at its opacity on each of them.
Arguments logoOver(uint32_t start, uint32_t end);

// The test logos, written into the test program's scratch folder.
class MediaTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
};

struct Clip {
    std::string path;
    int width;
    int height;
};

// stderr without the runner's notes: of logos converted into BMPs, which name a folder of the
// run's own, and of what the video job encodes again and what it copies.
std::string withoutNotes(const std::string &err);

// Every sample of every frame of the runner's lossless output: as decoded from the input where
// the raw BGR path left its pixel (for a chroma sample, every pixel of its block) unchanged,
// else as the BGR path's output converted to the format by swscale, as the runner converts it.
// For a clip shown turned, clip's size is the one shown, and toStored and fromStored are the
// ffmpeg filters that turn a picture shown into the stored one and back: the runner converts the
// stored pictures, in which the chroma samples lie where they do. encoding is the lossless one of
// the output.
void expectFilteredAsTheBgrPath(const Clip &clip, const PixelLayout &layout,
                                const std::string &colours, const Arguments &settings,
                                const std::string &warnings, const std::string &output,
                                const std::string &toStored = "",
                                const std::string &fromStored = "",
                                const Arguments &encoding = {"--codec", "ffv1"});

} // namespace tavrel
