// FFmpeg's errors land in the log of the object they are about, whichever thread logs them: a
// decoder's worker threads, another stage's thread clearing its own log meanwhile.

#include "tests/media/media_test_support.h"

#include "runner/system/media_log.h"
#include "runner/video/media_handles.h"

extern "C" {
#include <libavutil/log.h>
}

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace tavrel {

namespace {

using MediaLogs = MediaTest;

TEST_F(MediaLogs, EachObjectKeepsItsOwnErrorsWhileOthersLogAndClear) {
    startMediaLog();
    MediaLog fileLog, encoderLog;
    InputPtr file(avformat_alloc_context());
    CodecContextPtr encoder(avcodec_alloc_context3(nullptr));
    ASSERT_TRUE(file && encoder);
    attachMediaLog(*file, fileLog);
    attachMediaLog(*encoder, encoderLog);

    // One thread keeps clearing the encoder's log and logging about the encoder, as the encoder
    // stage does, while this one reads the file.
    std::atomic<bool> done{false};
    std::thread other([&] {
        do {
            clearLoggedError(encoderLog);
            av_log(encoder.get(), AV_LOG_ERROR, "the encoder's reason\n");
        } while (!done);
    });
    for (int k = 0; k < 2000; ++k) {
        clearLoggedError(fileLog);
        av_log(file.get(), AV_LOG_ERROR, "the file's ");
        av_log(file.get(), AV_LOG_ERROR, "reason %d\n", k);
        av_log(file.get(), AV_LOG_WARNING, "not an error\n");
        ASSERT_EQ(loggedError(fileLog), "the file's reason " + std::to_string(k));
    }
    done = true;
    other.join();
    EXPECT_EQ(loggedError(encoderLog), "the encoder's reason");

    // A context of another kind (a scaler's, say) logs into the log its thread works for.
    static const AVClass kind = [] {
        AVClass made{};
        made.class_name = "scaler";
        made.item_name = av_default_item_name;
        made.version = LIBAVUTIL_VERSION_INT;
        return made;
    }();
    struct {
        const AVClass *kind;
    } scaler = {&kind};
    clearLoggedError(fileLog);
    av_log(&scaler, AV_LOG_ERROR, "the scaler's reason\n");
    EXPECT_EQ(loggedError(fileLog), "the scaler's reason");
    EXPECT_EQ(loggedError(encoderLog), "the encoder's reason");

    // A context that outlives its log logs into nothing.
    CodecContextPtr orphan(avcodec_alloc_context3(nullptr));
    {
        MediaLog gone;
        attachMediaLog(*orphan, gone);
    }
    clearLoggedError(fileLog);
    av_log(orphan.get(), AV_LOG_ERROR, "nobody's\n");
    EXPECT_EQ(loggedError(fileLog), "");
}

// Damaged H.264 decoded on frame threads: the workers log from copies of the decoder's context,
// and their errors are the decoder's, not those of the log the reading thread works for.
TEST_F(MediaLogs, AFrameThreadedDecoderSErrorsAreItsOwn) {
    makeClip("log_clip.h264", "338x190", 40, {"-c:v", "libx264", "-bf", "0"});
    std::string bytes = contents("log_clip.h264");
    for (std::size_t at = bytes.size() / 3; at < bytes.size(); at += 997)
        bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
    std::ofstream("log_damaged.h264", std::ios::binary) << bytes;

    startMediaLog();
    MediaLog fileLog, decoderLog;
    AVFormatContext *opened = nullptr;
    ASSERT_EQ(avformat_open_input(&opened, "log_damaged.h264", nullptr, nullptr), 0);
    InputPtr file(opened);
    attachMediaLog(*file, fileLog);
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    CodecContextPtr decoder(avcodec_alloc_context3(codec));
    ASSERT_TRUE(decoder);
    attachMediaLog(*decoder, decoderLog);
    decoder->thread_count = 4;
    decoder->thread_type = FF_THREAD_FRAME;
    ASSERT_EQ(avcodec_open2(decoder.get(), codec, nullptr), 0);
    ASSERT_EQ(decoder->active_thread_type, FF_THREAD_FRAME);

    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    std::vector<std::string> fromTheDecoder;
    const auto take = [&] {
        const std::string logged = loggedError(decoderLog);
        if (!logged.empty())
            fromTheDecoder.push_back(logged);
    };
    for (;;) {
        clearLoggedError(fileLog);
        const bool more = av_read_frame(file.get(), packet.get()) >= 0;
        clearLoggedError(decoderLog);
        clearLoggedError(fileLog); // the thread works for the file's log while it decodes
        avcodec_send_packet(decoder.get(), more ? packet.get() : nullptr);
        while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0)
            av_frame_unref(frame.get());
        take();
        av_packet_unref(packet.get());
        if (!more)
            break;
    }
    EXPECT_FALSE(fromTheDecoder.empty()) << "no error of the decoder kept";
    EXPECT_EQ(loggedError(fileLog), "");
}

} // namespace

} // namespace tavrel
