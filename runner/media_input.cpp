/*
 * Opens a media file with FFmpeg's libraries, decodes one video stream and hands its pictures on
 * in order; packets of other streams go to a handler undecoded. openMediaInput must succeed before
 * readMediaInput, which loops over the packets and drains the decoder at the end of the file. A
 * ReadingProgress travels through that loop: it gives untimed pictures a time, error texts a
 * place, and the final check its evidence of whether the file was cut short. A false result with
 * error left untouched means that a handler asked to stop.
 */
#include "runner/media_input.h"

#include "runner/media_log.h"

#include <cstdio>

namespace {

// A container's duration may run past its last packet by a frame whose duration it does not
// give; a file cut short misses more.
constexpr int64_t kDurationSlack = AV_TIME_BASE / 4;

// FFmpeg calls this during blocking operations; a nonzero result makes them fail, so setting the
// flag ends a read that is waiting.
int stopRequested(void *stop) {
    return static_cast<const std::atomic<bool> *>(stop)->load() ? 1 : 0;
}

std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

// How far the reading got: the pictures decoded and the time of the last one.
struct ReadingProgress {
    uint64_t pictures = 0;
    int64_t lastPts = AV_NOPTS_VALUE;
    // Where a picture without a time goes: the last picture's time plus its duration.
    int64_t nextPts = AV_NOPTS_VALUE;
    uint64_t videoPackets = 0;
    int64_t dataEnd = AV_NOPTS_VALUE; // of all streams' packets, in AV_TIME_BASE
};

// Times count from the stream's own start: with a time base of 1/90000 and a start of 90000, pts
// 180000 is 1.00 s. Before the first picture there is no time, and the result is 0.
double secondsOf(const MediaInput &input, int64_t pts) {
    const int64_t start = input.video->start_time == AV_NOPTS_VALUE ? 0 : input.video->start_time;
    return pts == AV_NOPTS_VALUE
               ? 0.0
               : static_cast<double>(pts - start) * av_q2d(input.video->time_base);
}

std::string whereText(const MediaInput &input, const ReadingProgress &progress) {
    return "frame " + std::to_string(progress.pictures) + " (" +
           secondsText(secondsOf(input, progress.lastPts)) + ")";
}

void noteDataEnd(const MediaInput &input, const AVPacket &packet, ReadingProgress &progress) {
    const int64_t time = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    if (time == AV_NOPTS_VALUE)
        return;
    const AVRational base = input.format->streams[packet.stream_index]->time_base;
    // The packet's end, not its start: time 180000 and duration 3000 at 1/90000 give 2033333
    // microseconds. The maximum is kept because streams interleave and reordered video packets do
    // not come in the order of their times.
    const int64_t end = av_rescale_q(time + packet.duration, base, AV_TIME_BASE_Q);
    if (progress.dataEnd == AV_NOPTS_VALUE || end > progress.dataEnd)
        progress.dataEnd = end;
}

// Data the decoder refuses ends the run: the rest of the video would be missing or garbled.
std::string decodeFailure(MediaInput &input, const ReadingProgress &progress, int result) {
    const std::string reason = mediaErrorText(input.decoderLog, result);
    return result == AVERROR_INVALIDDATA
               ? input.path + " is corrupt: its video cannot be decoded after " +
                     whereText(input, progress) + ": " + reason
               : input.path + ": cannot decode the video after " + whereText(input, progress) +
                     ": " + reason;
}

// Hands on every picture the decoder has ready. false when the handler stopped or on a failure.
bool takePictures(MediaInput &input, const MediaInputHandlers &handlers, ReadingProgress &progress,
                  std::string &error) {
    for (;;) {
        FramePtr picture(av_frame_alloc());
        if (!picture) {
            error = "no memory for a frame";
            return false;
        }
        clearLoggedError(input.decoderLog);
        const int result = avcodec_receive_frame(input.decoder.get(), picture.get());
        // EAGAIN means that the decoder wants another packet, EOF that it is drained; both are a
        // normal end of this round.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return true;
        if (result < 0) {
            error = decodeFailure(input, progress, result);
            return false;
        }
        // Pictures without a time follow the one before.
        int64_t pts = picture->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE)
            pts = progress.nextPts == AV_NOPTS_VALUE ? 0 : progress.nextPts;
        picture->pts = pts;
        // Taken from the picture, else from the distance to the one before, else 1. Without
        // durations, pictures at 0 and 40 set nextPts to 1 and then to 80; an untimed third gets
        // 80 and moves it to 120.
        const int64_t duration = picture->pkt_duration > 0
                                     ? picture->pkt_duration
                                     : (progress.lastPts != AV_NOPTS_VALUE && pts > progress.lastPts
                                            ? pts - progress.lastPts
                                            : 1);
        progress.nextPts = pts + duration;
        if (picture->decode_error_flags || (picture->flags & AV_FRAME_FLAG_CORRUPT))
            handlers.warning(input.path + ": frame " + std::to_string(progress.pictures) +
                             " is damaged; the decoder concealed what it could");
        ++progress.pictures;
        progress.lastPts = pts;
        // The picture is moved away here, so its fields are read above. A false leaves error as it
        // was, which tells a stop from a failure.
        if (!handlers.picture(std::move(picture)))
            return false;
    }
}

// A null packet starts draining, in which the decoder gives out the pictures it still holds back
// for reordering or in its threads.
bool decodePacket(MediaInput &input, const AVPacket *packet, const MediaInputHandlers &handlers,
                  ReadingProgress &progress, std::string &error) {
    for (;;) {
        clearLoggedError(input.decoderLog);
        const int result = avcodec_send_packet(input.decoder.get(), packet);
        if (result == AVERROR(EAGAIN)) { // take pictures out first, then send again
            if (!takePictures(input, handlers, progress, error))
                return false;
            continue;
        }
        if (result < 0 && result != AVERROR_EOF) {
            error = decodeFailure(input, progress, result);
            return false;
        }
        return takePictures(input, handlers, progress, error);
    }
}

// A file whose container gives its length, and whose packets end well before it, was cut short.
bool checkEnd(const MediaInput &input, const ReadingProgress &progress, std::string &error) {
    // Each video packet counts as one frame. A container that gives no count has 0 here and is
    // judged by its duration alone.
    const int64_t declared = input.video->nb_frames;
    if (declared > 0 && progress.videoPackets < static_cast<uint64_t>(declared)) {
        error = input.path + " is cut short: its video ends at " + whereText(input, progress) +
                " of " + std::to_string(declared) + " frames";
        return false;
    }
    const AVFormatContext &format = *input.format;
    if (format.duration > 0 && progress.dataEnd != AV_NOPTS_VALUE) {
        const int64_t start = format.start_time == AV_NOPTS_VALUE ? 0 : format.start_time;
        // With a start of 0 and a duration of 10 s, data ending at 9.80 s passes (10.05 is not
        // below 10) and data ending at 9.70 s fails (9.95 is).
        if (progress.dataEnd + kDurationSlack < start + format.duration) {
            error = input.path + " is cut short: its data ends at " +
                    secondsText(static_cast<double>(progress.dataEnd - start) / AV_TIME_BASE) +
                    " of " + secondsText(static_cast<double>(format.duration) / AV_TIME_BASE) +
                    ", after " + whereText(input, progress);
            return false;
        }
    }
    return true;
}

// Gives 0 when the rate or the length is unknown. Adding 0.5 rounds to the nearest frame: 2 s at
// 24000/1001 is 47.95 frames, so 48, where truncation would give 47.
uint64_t expectedFramesOf(const MediaInput &input) {
    if (input.video->nb_frames > 0)
        return static_cast<uint64_t>(input.video->nb_frames);
    const AVRational rate = av_guess_frame_rate(input.format.get(), input.video, nullptr);
    if (rate.num <= 0 || rate.den <= 0)
        return 0;
    double seconds = 0;
    if (input.video->duration > 0)
        seconds = static_cast<double>(input.video->duration) * av_q2d(input.video->time_base);
    else if (input.format->duration > 0)
        seconds = static_cast<double>(input.format->duration) / AV_TIME_BASE;
    return static_cast<uint64_t>(seconds * av_q2d(rate) + 0.5);
}

} // namespace

// Expects a fresh input: the stream search below stops at once if video is already set. The
// address of stop is kept, so the flag must outlive input.
bool openMediaInput(const std::string &path, const std::atomic<bool> &stop, MediaInput &input,
                    std::string &error) {
    input.path = path;
    AVFormatContext *format = avformat_alloc_context();
    if (!format) {
        error = "no memory to open " + path;
        return false;
    }
    // Set before the open, which can itself block.
    format->interrupt_callback.callback = stopRequested;
    format->interrupt_callback.opaque = const_cast<std::atomic<bool> *>(&stop);
    attachMediaLog(*format, input.log);
    clearLoggedError(input.log);
    int result = avformat_open_input(&format, path.c_str(), nullptr, nullptr);
    if (result < 0) { // the context is freed
        error = "cannot open " + path + ": " + mediaErrorText(input.log, result);
        return false;
    }
    // Owned by input from here on. avformat_open_input frees the context itself when it fails, so
    // taking ownership earlier would free it twice.
    input.format.reset(format);
    clearLoggedError(input.log);
    result = avformat_find_stream_info(format, nullptr);
    if (result < 0) {
        error = "cannot read " + path + ": " + mediaErrorText(input.log, result);
        return false;
    }
    // Takes the first video stream that is not an attached picture: cover art is stored as a video
    // stream too.
    for (unsigned k = 0; k < format->nb_streams && !input.video; ++k) {
        AVStream *stream = format->streams[k];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            input.video = stream;
    }
    if (!input.video) {
        error = path + " has no video stream";
        return false;
    }
    const AVCodecParameters &parameters = *input.video->codecpar;
    const AVCodec *codec = avcodec_find_decoder(parameters.codec_id);
    if (!codec) {
        error = path + ": no decoder for its video (" + avcodec_get_name(parameters.codec_id) + ")";
        return false;
    }
    input.decoder.reset(avcodec_alloc_context3(codec));
    if (!input.decoder || avcodec_parameters_to_context(input.decoder.get(), &parameters) < 0) {
        error = "no memory for the decoder of " + path;
        return false;
    }
    attachMediaLog(*input.decoder, input.decoderLog);
    // Tells the decoder the unit of the packets' times and durations.
    input.decoder->pkt_timebase = input.video->time_base;
    input.decoder->thread_count = 0; // as many as the machine has
    clearLoggedError(input.decoderLog);
    result = avcodec_open2(input.decoder.get(), codec, nullptr);
    if (result < 0) {
        error = "cannot open the " + std::string(codec->name) + " decoder for " + path + ": " +
                mediaErrorText(input.decoderLog, result);
        return false;
    }
    // Checked now because the conversions are set up from the decoder's fields, before any picture
    // has been decoded.
    if (input.decoder->width <= 0 || input.decoder->height <= 0 ||
        input.decoder->pix_fmt == AV_PIX_FMT_NONE) {
        error = path + ": the size or pixel format of its video is unknown";
        return false;
    }
    input.expectedFrames = expectedFramesOf(input);
    return true;
}

bool readMediaInput(MediaInput &input, const MediaInputHandlers &handlers, std::string &error) {
    PacketPtr packet(av_packet_alloc());
    if (!packet) {
        error = "no memory for a packet";
        return false;
    }
    ReadingProgress progress;
    for (;;) {
        clearLoggedError(input.log);
        const int result = av_read_frame(input.format.get(), packet.get());
        if (result == AVERROR_EOF)
            break;
        if (result < 0) {
            error = input.path + ": cannot read after " + whereText(input, progress) + ": " +
                    mediaErrorText(input.log, result);
            return false;
        }
        if (packet->flags & AV_PKT_FLAG_CORRUPT) { // a packet that the file ends inside of
            error = input.path + " is cut short: its data ends after " + whereText(input, progress);
            return false;
        }
        // Noted before the handler runs, which gets the packet as non-const and may change it.
        noteDataEnd(input, *packet, progress);
        if (packet->stream_index != input.video->index) {
            const bool go = handlers.otherPacket(*packet);
            // The one packet is reused for each read, so its data is released before the result is
            // tested.
            av_packet_unref(packet.get());
            if (!go)
                return false;
            continue;
        }
        ++progress.videoPackets;
        const bool decoded = decodePacket(input, packet.get(), handlers, progress, error);
        av_packet_unref(packet.get());
        if (!decoded)
            return false;
    }
    // checkEnd comes after the drain, so that its texts name the last picture decoded.
    return decodePacket(input, nullptr, handlers, progress, error) &&
           checkEnd(input, progress, error);
}
