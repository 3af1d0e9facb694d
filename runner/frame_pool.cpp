/*
 * Hands out video frames whose planes lie in one pooled buffer, so that steady use recycles memory
 * instead of allocating it for each picture. openFramePool fixes the layout, and newFrame and
 * copyFrame rely on it having succeeded.
 */
#include "runner/frame_pool.h"

extern "C" {
#include <libavutil/imgutils.h>
}

namespace {

constexpr int kLineAlignment = 64; // whole cache lines, as the SIMD code of the libraries likes

} // namespace

bool openFramePool(FramePool &pool, AVPixelFormat format, int width, int height) {
    pool.format = format;
    pool.width = width;
    pool.height = height;
    if (av_image_fill_linesizes(pool.pitches, format, width) < 0)
        return false;
    ptrdiff_t pitches[4];
    for (int plane = 0; plane < 4; ++plane) {
        // Rounds each row up to whole cache lines: for yuv420p at width 1000 the pitches 1000, 500
        // and 500 become 1024, 512 and 512. The plane sizes below must be computed from these
        // padded pitches.
        pool.pitches[plane] = FFALIGN(pool.pitches[plane], kLineAlignment);
        pitches[plane] = pool.pitches[plane];
    }
    if (av_image_fill_plane_sizes(pool.planeSizes, format, height, pitches) < 0)
        return false;
    size_t total = 0;
    for (const size_t size : pool.planeSizes)
        total += FFALIGN(size, kLineAlignment);
    pool.buffers.reset(av_buffer_pool_init(total, nullptr));
    return pool.buffers != nullptr;
}

FramePtr newFrame(FramePool &pool) {
    FramePtr frame(av_frame_alloc());
    if (!frame)
        return nullptr;
    frame->buf[0] = av_buffer_pool_get(pool.buffers.get());
    if (!frame->buf[0])
        return nullptr;
    frame->format = pool.format;
    frame->width = pool.width;
    frame->height = pool.height;
    uint8_t *at = frame->buf[0]->data;
    // Places the planes with the same rounding that gave the total, so the last one ends within
    // the buffer. Unused planes have size 0 and keep their null pointers.
    for (int plane = 0; plane < 4 && pool.planeSizes[plane] > 0; ++plane) {
        frame->data[plane] = at;
        frame->linesize[plane] = pool.pitches[plane];
        at += FFALIGN(pool.planeSizes[plane], kLineAlignment);
    }
    return frame;
}

// The picture must have the pool's format and fit its size, or av_frame_copy fails and the result
// is null. The properties, such as timestamps, need their own call.
FramePtr copyFrame(FramePool &pool, const AVFrame &picture) {
    FramePtr copy = newFrame(pool);
    if (!copy || av_frame_copy(copy.get(), &picture) < 0 ||
        av_frame_copy_props(copy.get(), &picture) < 0)
        return nullptr;
    return copy;
}
