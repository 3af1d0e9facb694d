/*
 * Hands out video frames whose planes lie one after another in a single reference-counted buffer.
 * openFramePool works out the row pitches and plane sizes once, newFrame lays each frame out from
 * them, and copyFrame fills such a frame from another picture. newPicture stands apart from the
 * pool and leaves the allocation to FFmpeg.
 */
#include "runner/video/frame_pool.h"

extern "C" {
#include <libavutil/imgutils.h>
}

namespace tavrel {

namespace {

constexpr int kLineAlignment = 64; // whole cache lines, the widest vectors of the libraries
constexpr int kRowMultiple = 32;   // as av_frame_get_buffer pads a picture's height
constexpr size_t kPlaneMargin = 64;

} // namespace

bool openFramePool(FramePool &pool, AVPixelFormat format, int width, int height) {
    pool.format = format;
    pool.width = width;
    pool.height = height;
    if (av_image_fill_linesizes(pool.pitches, format, width) < 0)
        return false;
    ptrdiff_t pitches[4];
    for (int plane = 0; plane < 4; ++plane) {
        pool.pitches[plane] = FFALIGN(pool.pitches[plane], kLineAlignment);
        pitches[plane] = pool.pitches[plane];
    }
    // The padded height counts only towards the sizes: 1080 rows take the space of 1088, while
    // pool.height stays 1080.
    if (av_image_fill_plane_sizes(pool.planeSizes, format, FFALIGN(height, kRowMultiple), pitches) <
        0)
        return false;
    size_t total = 0;
    for (size_t &size : pool.planeSizes)
        if (size > 0) {
            // For 1920x1080 in YUV 4:2:0 the first plane takes 1920 * 1088 + 64 = 2089024 bytes,
            // so the next one starts on a multiple of 64 too.
            size = FFALIGN(size + kPlaneMargin, kLineAlignment);
            total += size;
        }
    pool.buffers.reset(av_buffer_pool_init(total, nullptr));
    return pool.buffers != nullptr;
}

FramePtr newFrame(FramePool &pool) {
    FramePtr frame(av_frame_alloc());
    if (!frame)
        return nullptr;
    // The one reference in buf[0] keeps every plane alive. The block may still hold an earlier
    // frame's pixels, so the caller has to write them all.
    frame->buf[0] = av_buffer_pool_get(pool.buffers.get());
    if (!frame->buf[0])
        return nullptr;
    frame->format = pool.format;
    frame->width = pool.width;
    frame->height = pool.height;
    uint8_t *at = frame->buf[0]->data;
    for (int plane = 0; plane < 4 && pool.planeSizes[plane] > 0; ++plane) {
        frame->data[plane] = at;
        frame->linesize[plane] = pool.pitches[plane];
        at += pool.planeSizes[plane];
    }
    return frame;
}

FramePtr copyFrame(FramePool &pool, const AVFrame &picture) {
    FramePtr copy = newFrame(pool);
    if (!copy || av_frame_copy(copy.get(), &picture) < 0 ||
        av_frame_copy_props(copy.get(), &picture) < 0)
        return nullptr;
    return copy;
}

FramePtr newPicture(AVPixelFormat format, int width, int height) {
    FramePtr picture(av_frame_alloc());
    if (!picture)
        return nullptr;
    // av_frame_get_buffer reads these three fields to size the planes, so they are set first.
    picture->format = format;
    picture->width = width;
    picture->height = height;
    if (av_frame_get_buffer(picture.get(), kLineAlignment) < 0)
        return nullptr;
    return picture;
}

} // namespace tavrel
