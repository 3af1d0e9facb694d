#pragma once

#include "runner/host/frame_image.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace tavrel {

// Where the frames of a run come from and where the filtered frames go: the one place that knows.
// Either pairs of BMP files, input k filtered into output k (written with 32 bits per pixel, so
// the fourth byte the filter wrote is kept), or raw video: frames of width x height 32-bit pixels
// (B, G, R and a fourth byte), top row first and without any header, as video tools pipe them,
// read from rawIn and written to rawOut.
struct FrameStream {
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;

    std::FILE *rawIn = nullptr; // set for raw video
    std::FILE *rawOut = nullptr;
    int32_t rawWidth = 0;
    int32_t rawHeight = 0;

    std::size_t next = 0;             // frames read so far
    std::deque<FrameImage> readAhead; // raw frames read for the preview, delivered first
};

FrameStream bmpFileStream(const std::vector<std::string> &inputs,
                          const std::vector<std::string> &outputs);
// Switches both files to binary mode, where the platform has text mode, and asks for larger
// buffers on those that are pipes, where the system allows it.
FrameStream rawVideoStream(std::FILE *in, std::FILE *out, int32_t width, int32_t height);

// The next frame; false at the end of the stream (error left empty) or on a failure. A raw
// stream reads into frame's pixels in place, so reusing frame costs no allocation.
bool readNextFrame(FrameStream &stream, FrameImage &frame, std::string &error);

// The frame at index (0 the first) for a preview before the pass: a BMP file is read again in the
// pass; raw frames up to it are kept and delivered first by readNextFrame. False with error
// empty when the stream ends before it.
bool readPreviewFrame(FrameStream &stream, std::size_t index, FrameImage &frame,
                      std::string &error);

// Writes frame number index of the stream (counting from 0), once filtered. Reading and writing
// may run on two threads at once.
bool writeFilteredFrame(const FrameStream &stream, std::size_t index, const FrameImage &frame,
                        std::string &error);

} // namespace tavrel
