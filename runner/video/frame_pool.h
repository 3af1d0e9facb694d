#pragma once

// Frames of one format and size whose memory is used again once the last holder of a frame lets
// it go: a new block of megabytes for each frame would be zeroed page by page by the kernel.
// Their planes are laid out as FFmpeg's own frames are, since its scalers and encoders read and
// write whole vectors past the ends of rows and planes: rows on whole cache lines, the height
// made a multiple of 32 rows, and a margin after each plane.

#include "runner/video/media_handles.h"

namespace tavrel {

struct FramePool {
    BufferPoolPtr buffers;
    AVPixelFormat format = AV_PIX_FMT_NONE;
    int width = 0;
    int height = 0;
    int pitches[4] = {};
    size_t planeSizes[4] = {}; // with the margin
};

bool openFramePool(FramePool &pool, AVPixelFormat format, int width, int height);

// A frame with its buffers, or null without memory.
FramePtr newFrame(FramePool &pool);

// A copy of picture's pixels and properties in a frame of the pool (picture's format and size).
FramePtr copyFrame(FramePool &pool, const AVFrame &picture);

// One picture allocated by FFmpeg itself, its rows on whole cache lines; null without memory.
FramePtr newPicture(AVPixelFormat format, int width, int height);

} // namespace tavrel
