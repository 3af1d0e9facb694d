#pragma once

// What the filter changed in a frame, found by comparing its output with its input, and how
// only that goes back into the stream's picture, so that every other sample stays as decoded.

#include "runner/host/frame_image.h"
#include "runner/video/media_handles.h"
#include "runner/video/picture_conversion.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavrel {

// Columns and rows from the top left, right and bottom exclusive.
struct ChangedArea {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool empty() const { return right <= left; }
};

// The pixels whose colour bytes (B, G, R) the filter changed; the fourth byte carries no colour
// and is not compared. area is the smallest rectangle holding them; the rows with a change are
// kept as they were before the filter ran, in order.
struct FrameChanges {
    ChangedArea area;
    std::vector<int32_t> rows;
    std::vector<uint32_t> before; // a frame's width of pixels for each of rows
};

// The filtered frame (top row first) against before, the same frame in BGR as it was before the
// filter ran (a picture of FFmpeg's, its rows pitch bytes apart).
void findChanges(const FrameImage &filtered, const AVFrame &before, FrameChanges &changes);

// Puts the filter's changes into pictures of one format. Each area is converted from the
// filtered frame with a margin around it (so that chroma is filtered from the real neighbours,
// as in a conversion of the whole frame), and of the converted samples only these are written: in a
// plane of full resolution, the samples of changed pixels; in a subsampled chroma plane, the
// samples whose block holds a changed pixel. All others, and any alpha, keep their decoded values.
struct ChangeWriter {
    PictureFormat format;
    AreaConverter converter; // for the size of the last area
    int32_t areaWidth = 0;
    int32_t areaHeight = 0;
    FramePtr bgr; // the area to convert
    FramePtr converted;
    std::vector<uint8_t> changed;       // one flag per pixel of the area
    std::vector<uint8_t> changedBlocks; // one flag per chroma block of the area
};

// True when pictures of this format have every colour sample in bytes of its own, which
// writeChanges copies.
bool hasSamplesInWholeBytes(AVPixelFormat format);

ChangeWriter changeWriterFor(const PictureFormat &format);

// picture must be writable.
bool writeChanges(ChangeWriter &writer, const FrameImage &filtered, const FrameChanges &changes,
                  AVFrame &picture, std::string &error);

} // namespace tavrel
