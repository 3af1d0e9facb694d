#pragma once

#include "runner/frame_image.h"

#include <cstddef>
#include <string>
#include <vector>

// Where the frames of a run come from and where the filtered frames go: the one place that knows.
// Pairs of BMP files now, input k filtered into output k (written with 32 bits per pixel, so
// the fourth byte the filter wrote is kept).
struct FrameStream {
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    std::size_t next = 0; // the input to read next
};

// The next frame; false at the end of the stream (error left empty) or on a failure.
bool readNextFrame(FrameStream &stream, FrameImage &frame, std::string &error);

// Writes the frame that the last readNextFrame delivered, once filtered.
bool writeFilteredFrame(FrameStream &stream, const FrameImage &frame, std::string &error);
