/*
 * Plans and runs soak passes from the pass number alone. soakPlan draws settings from a generator
 * seeded with that number and works out which error, if any, the start must report. runSoakPass
 * writes the plan into the instance's data, drives one pass through the session and compares the
 * outcome with that expectation. The session must already hold an instance, and writeSoakBitmaps
 * must have run in the same folder, since the plans name its files.
 */
#include "tests/reliability/soak_passes.h"

#include "tests/support/test_bitmap.h"

#include "plugin/logo_filter_data.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tavrel {

namespace {

struct Size {
    int32_t width, height;
};

// Logos and masks come in these sizes; the last is wider than most frames.
const Size kBitmapSizes[] = {{1, 1}, {3, 2}, {8, 5}, {17, 9}, {40, 3}};
// Frame sizes, one after the other as the host changes the format.
const Size kFrameSizes[] = {{8, 6}, {24, 16}, {5, 3}, {33, 20}, {2, 40}};
// Read as signed 32-bit numbers, the first three are -1, the lowest and the highest value; 1000
// lies past the right and bottom edges of every frame size above.
const uint32_t kFarPositions[] = {0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 1000};
// No byte is zero, so a byte cleared by mistake shows when the frame is compared.
constexpr uint32_t kFramePixel = 0x77646464;

std::string bitmapName(const char *kind, Size size) {
    return std::string("soak_") + kind + "_" + std::to_string(size.width) + "x" +
           std::to_string(size.height) + ".bmp";
}

// Pixel k of the file's rows, bottom row first, is seed * 2654435761 + k * 40503.
void writeBitmap(const std::string &path, Size size, uint32_t seed) {
    std::vector<uint32_t> topRowFirst;
    // Rows are numbered from the bottom, so counting r down yields the top row first: for 3x2 the
    // values go in as k = 3, 4, 5, 0, 1, 2.
    for (int32_t r = size.height - 1; r >= 0; --r)
        for (int32_t c = 0; c < size.width; ++c)
            topRowFirst.push_back(seed * 2654435761u +
                                  static_cast<uint32_t>(r * size.width + c) * 40503u);
    writeTestBitmap(path, size.width, size.height, topRowFirst);
}

// A generator of its own, so that every platform plans the same passes.
struct Dice {
    uint32_t state;
    uint32_t next() {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after few steps (the lowest just alternates, as
        // both constants are odd), so they are dropped.
        return state >> 8;
    }
    uint32_t below(uint32_t n) { return next() % n; }
};

// Zeroes the whole field first, so nothing of a longer name from the pass before remains, and
// copies at most kPathCapacity - 1 bytes, so a terminating zero stays.
void setPath(char (&field)[kPathCapacity], const std::string &text) {
    std::memset(field, 0, kPathCapacity);
    std::memcpy(field, text.data(), std::min(text.size(), kPathCapacity - 1));
}

} // namespace

void writeSoakBitmaps() {
    uint32_t seed = 1;
    for (Size size : kBitmapSizes) {
        writeBitmap(bitmapName("logo", size), size, seed++);
        writeBitmap(bitmapName("mask", size), size, seed++);
    }
    writeBitmap("soak_logo_rle.bmp", {3, 2}, seed);
    setBitmapCompression("soak_logo_rle.bmp", 1);
    // A file of this name left in the folder would let a start succeed that is planned to fail.
    std::remove("soak_missing.bmp");
}

SoakPlan soakPlan(int k) {
    // The order of the draws is part of the plan: a draw added, removed or moved changes all
    // values drawn after it.
    Dice dice{static_cast<uint32_t>(k) * 2246822519u + 3266489917u};
    SoakPlan plan{};
    const Size logo = kBitmapSizes[dice.below(5)];
    plan.logoFile = bitmapName("logo", logo);
    const uint32_t logoFault = dice.below(20);
    // Passes 499, 999 and so on up to 9999 take this file, whatever logoFault says.
    if (k % 500 == 499)
        plan.logoFile = "soak_logo_rle.bmp";
    else if (logoFault == 0)
        plan.logoFile = "soak_missing.bmp";
    plan.useMask = dice.below(2);
    plan.maskFile = bitmapName("mask", logo);
    const uint32_t maskFault = dice.below(20);
    // A mask of the wrong size is 3x2 for the 1x1 logo and 1x1 for the others. Bad masks are
    // planned with useMask off too; the start must then succeed.
    if (maskFault == 0)
        plan.maskFile = "soak_missing.bmp";
    else if (maskFault == 1)
        plan.maskFile = bitmapName("mask", logo.width == 1 ? kBitmapSizes[1] : kBitmapSizes[0]);

    plan.x = dice.below(4) == 0 ? kFarPositions[dice.below(4)] : dice.below(40);
    plan.y = dice.below(4) == 0 ? kFarPositions[dice.below(4)] : dice.below(40);
    plan.opacity = dice.below(4) == 0 ? 255 : dice.below(256);
    plan.startFrame = dice.below(4);
    plan.fadeInLength = dice.below(5);
    plan.duration = dice.below(4);
    plan.fadeOutLength = dice.below(5);
    const Size frame = kFrameSizes[k % 5];
    plan.frameWidth = frame.width;
    plan.frameHeight = frame.height;
    plan.exceptThrows = dice.below(2);

    // The logo's faults come first, so a plan with both files bad expects the logo's message
    // alone.
    if (plan.logoFile == "soak_logo_rle.bmp") {
        plan.startError = "Couldn't load logo bmp file.";
        plan.formatBox = true;
    } else if (plan.logoFile == "soak_missing.bmp") {
        plan.startError = "Couldn't load logo bmp file.";
    } else if (plan.useMask && plan.maskFile == "soak_missing.bmp") {
        plan.startError = "Couldn't load mask bmp file.";
    } else if (plan.useMask && plan.maskFile != bitmapName("mask", logo)) {
        plan.startError = "Mask bmp file has different dimensions from logo bmp file.";
    }
    return plan;
}

std::string runSoakPass(HostSession &session, const SoakPlan &plan) {
    LogoFilterData &data = *static_cast<LogoFilterData *>(instanceData(session));
    setPath(data.logoPath, plan.logoFile);
    setPath(data.maskPath, plan.maskFile);
    data.useMask = plan.useMask;
    data.x = plan.x;
    data.y = plan.y;
    data.opacity = plan.opacity;
    data.startFrame = plan.startFrame;
    data.fadeInLength = plan.fadeInLength;
    data.duration = plan.duration;
    data.fadeOutLength = plan.fadeOutLength;
    session.exceptMode = plan.exceptThrows ? ExceptMode::Throws : ExceptMode::Returns;
    setFrameFormat(session, plan.frameWidth, plan.frameHeight);

    // Later checks overwrite this, so the last one that fails is what the caller reads.
    std::string fault;
    const bool started = startPass(session);
    const std::vector<std::string> errors = std::move(session.errors);
    session.errors.clear();
    if (started != !plan.startError)
        fault = started ? "the start succeeded" : "the start failed";
    else if (plan.startError ? errors != std::vector<std::string>{plan.startError}
                             : !errors.empty())
        fault = "the start reported " + (errors.empty() ? std::string("nothing") : errors[0]);

    if (started) {
        // Before, inside each phase of, and after the window.
        const uint32_t last =
            plan.startFrame + plan.fadeInLength + plan.duration + plan.fadeOutLength;
        // With startFrame 2, fade-in 3, duration 1 and fade-out 4, last is 10 and the frames are
        // 0, 2, 5, 6, 10 and 11. Lengths of zero only repeat a frame.
        const uint32_t frames[] = {0,
                                   plan.startFrame,
                                   plan.startFrame + plan.fadeInLength,
                                   plan.startFrame + plan.fadeInLength + plan.duration,
                                   last,
                                   last + 1};
        for (uint32_t sourceFrame : frames) {
            FrameImage frame = filledFrame(plan.frameWidth, plan.frameHeight, kFramePixel);
            if (runFrame(session, frame, sourceFrame) != 0)
                fault = "a frame's run returned non-zero";
            if (sourceFrame > last &&
                frame.pixels != filledFrame(plan.frameWidth, plan.frameHeight, kFramePixel).pixels)
                fault = "a frame after the window was changed";
        }
    }
    // Runs after a failed start too, so the pixel check below also covers what such a start had
    // loaded.
    endPass(session);
    if (data.logo.pixels || data.mask.pixels)
        fault = "end left pixels behind";
    if (data.frameWidth != plan.frameWidth || data.frameHeight != plan.frameHeight)
        fault = "param did not record the frame size";
    return fault;
}

} // namespace tavrel
