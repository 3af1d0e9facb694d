// How the runner hands top-down video frames to the filter, which walks frames from the bottom
// row up: the frame where it lies, seen from its last row with a negative pitch, against a flip
// into a bottom-up copy and back. Times one fade window of 1080p frames each way.
//   frame_order_bench [rounds, default 5]
#include "compositing/fade_schedule.h"
#include "runner/host/frame_image.h"
#include "runner/host/host_session.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace tavrel {

namespace {

constexpr int32_t kWidth = 1920, kHeight = 1080, kLogoWidth = 360, kLogoHeight = 120;

struct Scene {
    std::vector<uint32_t> logoPixels, maskPixels;
    LogoState data{};
    FrameImage topDown; // as read from the pipe
    FrameImage bottomUp;

    Scene()
        : logoPixels(static_cast<std::size_t>(kLogoWidth) * kLogoHeight),
          maskPixels(logoPixels.size()) {
        std::mt19937 random(1);
        for (auto *pixels : {&logoPixels, &maskPixels})
            for (uint32_t &p : *pixels)
                p = static_cast<uint32_t>(random());
        setLogoDefaults(data);
        data.x = 1500;
        data.y = 40;
        data.opacity = 230;
        data.startFrame = 0;
        data.fadeInLength = 40;
        data.duration = 20;
        data.fadeOutLength = 40;
        data.useMask = 1;
        data.logo = {kLogoWidth, kLogoHeight, logoPixels.data()};
        data.mask = {kLogoWidth, kLogoHeight, maskPixels.data()};
        for (FrameImage *frame : {&topDown, &bottomUp}) {
            frame->width = kWidth;
            frame->height = kHeight;
            frame->pixels.assign(static_cast<std::size_t>(kWidth) * kHeight, 0x00808080u);
        }
        topDown.topRowFirst = true;
    }
    uint32_t frames() const { return data.fadeInLength + data.duration + data.fadeOutLength + 1; }
};

void render(Scene &scene, FrameImage &frame, uint32_t sourceFrame) {
    const VFBitmap bitmap = bitmapOf(frame); // as the run callback gets it
    renderLogoFrame(scene.data, sourceFrame,
                    {bitmap.data, bitmap.w, bitmap.h, static_cast<int32_t>(bitmap.pitch)});
}

void flipRows(const FrameImage &from, FrameImage &to) {
    const std::size_t row = static_cast<std::size_t>(from.width);
    for (int32_t r = 0; r < from.height; ++r)
        std::memcpy(to.pixels.data() + (from.height - 1 - r) * row, from.pixels.data() + r * row,
                    row * sizeof(uint32_t));
}

void negativePitch(Scene &scene, uint32_t sourceFrame) {
    render(scene, scene.topDown, sourceFrame);
}

void flipped(Scene &scene, uint32_t sourceFrame) {
    flipRows(scene.topDown, scene.bottomUp);
    render(scene, scene.bottomUp, sourceFrame);
    flipRows(scene.bottomUp, scene.topDown);
}

double nanosecondsPerFrame(Scene &scene, void (*way)(Scene &, uint32_t)) {
    const auto start = std::chrono::steady_clock::now();
    for (uint32_t f = 0; f < scene.frames(); ++f)
        way(scene, f);
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    return took.count() / scene.frames();
}

} // namespace

int runProgram(int argc, char **argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    Scene scene;
    double bestNegative = 1e300, bestFlipped = 1e300;
    for (int round = 0; round < rounds; ++round) { // taking turns, each keeps its best round
        bestNegative = std::min(bestNegative, nanosecondsPerFrame(scene, negativePitch));
        bestFlipped = std::min(bestFlipped, nanosecondsPerFrame(scene, flipped));
    }
    std::printf("%dx%d frames, %dx%d masked logo, fade window of %u frames\n", kWidth, kHeight,
                kLogoWidth, kLogoHeight, scene.frames());
    std::printf("negative pitch %10.0f ns/frame\n", bestNegative);
    std::printf("flip and back  %10.0f ns/frame (%.1fx)\n", bestFlipped,
                bestFlipped / bestNegative);
    return 0;
}

} // namespace tavrel

int main(int argc, char **argv) {
    return tavrel::runProgram(argc, argv);
}
