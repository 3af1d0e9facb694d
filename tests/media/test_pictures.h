#pragma once

// Small pictures made in memory for the tests of the runner's conversions, without a program
// run: samples drawn at random from the formats' whole range.

#include "runner/video/media_handles.h"

#include <cstdint>
#include <string>

namespace tavrel {

// A picture allocated as FFmpeg's are, every sample set from seed.
FramePtr randomPicture(AVPixelFormat format, int width, int height, uint32_t seed);

// The sample of component component at column x, row y of its plane.
uint32_t sampleAt(const AVFrame &picture, int component, int x, int y);

// The size of component's plane.
int planeWidth(const AVFrame &picture, int component);
int planeHeight(const AVFrame &picture, int component);

// "yuv420p".
std::string formatName(AVPixelFormat format);

} // namespace tavrel
