/*
 * Ties each FFmpeg object to a unique_ptr whose deleter calls the matching free function. Most of
 * these functions take the pointer's address to set it to null; here that clears only the
 * deleter's own copy.
 */
#pragma once

// Owners of FFmpeg's objects, each freed by its library's own function.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace tavrel {

struct FrameFree {
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
struct CodecContextFree {
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
struct InputClose {
    // Closes the file as well as freeing the context.
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};
struct OutputFree {
    void operator()(AVFormatContext *context) const {
        // avformat_free_context does not close the output file, so that comes first, while pb can
        // still be reached. Formats with AVFMT_NOFILE do their own input and output, so their pb
        // is left alone.
        if (context && context->pb && !(context->oformat->flags & AVFMT_NOFILE))
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
struct BufferPoolFree {
    // The pool's memory is released only once its last buffer has been returned.
    void operator()(AVBufferPool *pool) const { av_buffer_pool_uninit(&pool); }
};
struct ScalerFree {
    void operator()(SwsContext *context) const { sws_freeContext(context); }
};

using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using InputPtr = std::unique_ptr<AVFormatContext, InputClose>;
using OutputPtr = std::unique_ptr<AVFormatContext, OutputFree>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerFree>;
using BufferPoolPtr = std::unique_ptr<AVBufferPool, BufferPoolFree>; // buffers outlive it

} // namespace tavrel
