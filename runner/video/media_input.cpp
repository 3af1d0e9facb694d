#include "runner/video/media_input.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace tavrel {

namespace {

int stopRequested(void *stop) {
    return static_cast<const std::atomic<bool> *>(stop)->load() ? 1 : 0;
}

std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

std::string microsecondsText(int64_t time) {
    return secondsText(static_cast<double>(time) / AV_TIME_BASE);
}

int64_t inMicroseconds(int64_t time, AVRational base) {
    return av_rescale_q(time, base, AV_TIME_BASE_Q);
}

// Video and audio fill their time; a subtitle's packet may span minutes and be followed by
// nothing for as long.
bool fillsItsTime(const AVStream &stream) {
    const AVMediaType type = stream.codecpar->codec_type;
    return type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO;
}

// How far the reading got, in the file's own times (microseconds).
struct ReadingProgress {
    uint64_t videoPackets = 0;
    int64_t videoStart = AV_NOPTS_VALUE;
    int64_t videoEnd = AV_NOPTS_VALUE;  // of the video's data so far
    int64_t filledEnd = AV_NOPTS_VALUE; // of the video's and audio's
    int64_t dataEnd = AV_NOPTS_VALUE;   // of every stream's, subtitles' spans included
};

// The pictures handed on, in the video's time base as handed on.
struct DecodingProgress {
    uint64_t pictures = 0;
    int64_t firstPts = AV_NOPTS_VALUE;
    int64_t lastPts = AV_NOPTS_VALUE;
    int64_t nextPts = AV_NOPTS_VALUE;
};

// The moves of every stream's times (see readMediaInput), in microseconds.
struct Timeline {
    std::vector<int64_t> offset;  // added to the stream's times
    std::vector<int64_t> lastDts; // as handed on; AV_NOPTS_VALUE before the first
    std::vector<int64_t> nextDts;
    bool mayJump = false;
};

struct Reading {
    MediaInput &input;
    const MediaInputHandlers &handlers;
    int64_t frameTime; // of a video frame, microseconds
    ReadingProgress read;
    DecodingProgress decoded;
    Timeline timeline;
};

// "frame N (T s)": the next video frame to come from the file, and where its data has got to.
std::string readWhere(const Reading &reading) {
    const ReadingProgress &read = reading.read;
    const int64_t time = read.videoEnd == AV_NOPTS_VALUE ? 0 : read.videoEnd - read.videoStart;
    return "frame " + std::to_string(read.videoPackets) + " (" + microsecondsText(time) + ")";
}

// "after frame N (T s)": the last picture the decoder gave, and its time.
std::string decodedWhere(const Reading &reading) {
    const DecodingProgress &decoded = reading.decoded;
    if (decoded.pictures == 0)
        return "from its first frame";
    const double time = static_cast<double>(decoded.lastPts - decoded.firstPts) *
                        av_q2d(reading.input.video->time_base);
    return "after frame " + std::to_string(decoded.pictures - 1) + " (" + secondsText(time) + ")";
}

void noteData(Reading &reading, const AVPacket &packet) {
    const AVStream &stream = *reading.input.format->streams[packet.stream_index];
    const int64_t at = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    const bool video = &stream == reading.input.video;
    ReadingProgress &read = reading.read;
    if (video)
        ++read.videoPackets;
    if (at == AV_NOPTS_VALUE)
        return;
    const int64_t start = inMicroseconds(at, stream.time_base);
    // A video packet without a duration lasts a frame.
    const int64_t duration = packet.duration > 0 ? inMicroseconds(packet.duration, stream.time_base)
                             : video             ? reading.frameTime
                                                 : 0;
    const int64_t end = start + duration;
    const auto later = [](int64_t &kept, int64_t time) {
        if (kept == AV_NOPTS_VALUE || time > kept)
            kept = time;
    };
    if (video) {
        if (read.videoStart == AV_NOPTS_VALUE || start < read.videoStart)
            read.videoStart = start;
        later(read.videoEnd, end);
    }
    if (fillsItsTime(stream))
        later(read.filledEnd, end);
    later(read.dataEnd, end);
}

Timeline startTimeline(const MediaInput &input) {
    const AVFormatContext &format = *input.format;
    Timeline timeline;
    const int64_t start = format.start_time == AV_NOPTS_VALUE ? 0 : format.start_time;
    timeline.offset.assign(format.nb_streams, start < 0 ? -start : 0);
    timeline.lastDts.assign(format.nb_streams, AV_NOPTS_VALUE);
    timeline.nextDts.assign(format.nb_streams, AV_NOPTS_VALUE);
    timeline.mayJump = (format.iformat->flags & AVFMT_TS_DISCONT) != 0;
    return timeline;
}

// The packet's times moved along its stream's timeline: a video or audio packet that goes
// back, or jumps too far forward, follows on from the one before; other streams move with the
// video.
void placePacket(Reading &reading, AVPacket &packet) {
    const MediaInput &input = reading.input;
    const int index = packet.stream_index;
    const AVStream &stream = *input.format->streams[index];
    Timeline &timeline = reading.timeline;
    int64_t offset = timeline.offset[static_cast<std::size_t>(input.video->index)];
    if (fillsItsTime(stream)) {
        const auto k = static_cast<std::size_t>(index);
        if (packet.dts != AV_NOPTS_VALUE) {
            int64_t dts = inMicroseconds(packet.dts, stream.time_base) + timeline.offset[k];
            if (timeline.lastDts[k] != AV_NOPTS_VALUE) {
                const int64_t jump = dts - timeline.nextDts[k];
                if (dts < timeline.lastDts[k] || (timeline.mayJump && jump > kLongestTimeJump)) {
                    timeline.offset[k] -= jump;
                    dts -= jump;
                }
            }
            timeline.lastDts[k] = dts;
            timeline.nextDts[k] =
                dts + inMicroseconds(std::max<int64_t>(packet.duration, 1), stream.time_base);
        }
        offset = timeline.offset[k];
    }
    if (offset == 0)
        return;
    const int64_t moved = av_rescale_q(offset, AV_TIME_BASE_Q, stream.time_base);
    if (packet.pts != AV_NOPTS_VALUE)
        packet.pts += moved;
    if (packet.dts != AV_NOPTS_VALUE)
        packet.dts += moved;
}

// Data the decoder refuses ends the run: the rest of the video would be missing or garbled.
std::string decodeFailure(Reading &reading, int result) {
    MediaInput &input = reading.input;
    const std::string reason = mediaErrorText(input.decoderLog, result);
    return result == AVERROR_INVALIDDATA
               ? input.path + " is corrupt: its video cannot be decoded " + decodedWhere(reading) +
                     ": " + reason
               : input.path + ": cannot decode the video " + decodedWhere(reading) + ": " + reason;
}

// Hands on every picture the decoder has ready. false when the handler stopped or on a failure.
bool takePictures(Reading &reading, std::string &error) {
    MediaInput &input = reading.input;
    DecodingProgress &progress = reading.decoded;
    for (;;) {
        FramePtr picture(av_frame_alloc());
        if (!picture) {
            error = "no memory for a frame";
            return false;
        }
        clearLoggedError(input.decoderLog);
        const int result = avcodec_receive_frame(input.decoder.get(), picture.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return true;
        if (result < 0) {
            error = decodeFailure(reading, result);
            return false;
        }
        // Pictures without a time follow the one before.
        int64_t pts = picture->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE)
            pts = progress.nextPts == AV_NOPTS_VALUE ? 0 : progress.nextPts;
        picture->pts = pts;
        const int64_t duration = picture->pkt_duration > 0
                                     ? picture->pkt_duration
                                     : (progress.lastPts != AV_NOPTS_VALUE && pts > progress.lastPts
                                            ? pts - progress.lastPts
                                            : 1);
        if (progress.firstPts == AV_NOPTS_VALUE)
            progress.firstPts = pts;
        progress.nextPts = pts + duration;
        if (picture->decode_error_flags || (picture->flags & AV_FRAME_FLAG_CORRUPT))
            reading.handlers.warning(input.path + ": frame " + std::to_string(progress.pictures) +
                                     " is damaged; the decoder concealed what it could");
        ++progress.pictures;
        progress.lastPts = pts;
        if (!reading.handlers.picture(std::move(picture)))
            return false;
    }
}

bool decodePacket(Reading &reading, const AVPacket *packet, std::string &error) {
    AVCodecContext *decoder = reading.input.decoder.get();
    for (;;) {
        clearLoggedError(reading.input.decoderLog);
        const int result = avcodec_send_packet(decoder, packet);
        if (result == AVERROR(EAGAIN)) { // take pictures out first, then send again
            if (!takePictures(reading, error))
                return false;
            continue;
        }
        if (result < 0 && result != AVERROR_EOF) {
            error = decodeFailure(reading, result);
            return false;
        }
        return takePictures(reading, error);
    }
}

// A packet of the file, whole: decoded or handed on. false when a handler stopped the reading
// or on a failure.
bool takePacket(Reading &reading, AVPacket &packet, std::string &error) {
    noteData(reading, packet);
    placePacket(reading, packet);
    bool go = true;
    if (packet.stream_index != reading.input.video->index)
        go = reading.handlers.otherPacket(packet);
    else
        switch (reading.handlers.videoPacket ? reading.handlers.videoPacket(packet)
                                             : VideoPacketUse::Decode) {
        case VideoPacketUse::Decode:
            go = decodePacket(reading, &packet, error);
            break;
        case VideoPacketUse::DecodeLast:
            go = decodePacket(reading, &packet, error) && decodePacket(reading, nullptr, error);
            avcodec_flush_buffers(reading.input.decoder.get());
            break;
        case VideoPacketUse::Taken:
            break;
        case VideoPacketUse::Stop:
            go = false;
            break;
        }
    av_packet_unref(&packet);
    return go;
}

// Where a stream or file ends by its container, in microseconds of the file's own times:
// AV_NOPTS_VALUE when the container gives no duration, and an estimate from the times of the
// last packets or from the bit rate says nothing about a file cut short. A duration may count
// from zero when the stream starts later (Matroska, ASF), or from the start before zero.
int64_t declaredEnd(const AVFormatContext &format, int64_t start, int64_t duration) {
    if (duration <= 0 || format.duration_estimation_method != AVFMT_DURATION_FROM_STREAM)
        return AV_NOPTS_VALUE;
    return std::min<int64_t>(start == AV_NOPTS_VALUE ? 0 : start, 0) + duration;
}

// A file whose data ends before the frames or the time its container gives was cut short; so
// was one whose demuxer found the end of the file inside its data (damage at the end), unless
// its frames are there anyway. A frame lost is more than the rounding of times, half a frame.
bool checkEnd(const Reading &reading, const std::string &damageAtTheEnd, std::string &error) {
    const MediaInput &input = reading.input;
    const ReadingProgress &read = reading.read;
    const AVStream &video = *input.video;
    const AVFormatContext &format = *input.format;
    const int64_t allowed = reading.frameTime / 2;
    const auto reaches = [&](int64_t reached, int64_t end) {
        return reached != AV_NOPTS_VALUE && reached + allowed >= end;
    };
    const auto since = [](int64_t time, int64_t zero) {
        return microsecondsText(time == AV_NOPTS_VALUE ? 0 : time - zero);
    };
    const std::string cut = input.path + " is cut short: ";
    const std::string why = damageAtTheEnd.empty() ? "" : ": " + damageAtTheEnd;
    const std::string frame = std::to_string(read.videoPackets);

    const int64_t videoDuration =
        video.duration > 0 ? inMicroseconds(video.duration, video.time_base) : 0;
    const int64_t videoStart = video.start_time == AV_NOPTS_VALUE
                                   ? AV_NOPTS_VALUE
                                   : inMicroseconds(video.start_time, video.time_base);
    const int64_t videoEnd = declaredEnd(format, videoStart, videoDuration);
    if (video.nb_frames > 0 || videoEnd != AV_NOPTS_VALUE) {
        // A count may hold frames that come as no packets (an AVI's empty chunks, which repeat
        // the frame before): their time counts.
        const int64_t counted = video.nb_frames * reading.frameTime;
        if ((video.nb_frames > 0 && (read.videoPackets >= static_cast<uint64_t>(video.nb_frames) ||
                                     (read.videoEnd != AV_NOPTS_VALUE &&
                                      reaches(read.videoEnd - read.videoStart, counted)))) ||
            (video.nb_frames <= 0 && reaches(read.videoEnd, videoEnd)))
            return true;
        error = video.nb_frames > 0
                    ? cut + "its video ends at " + readWhere(reading) + " of " +
                          std::to_string(video.nb_frames) + " frames" + why
                    : cut + "its video ends at " + since(read.videoEnd, videoEnd - videoDuration) +
                          " of " + microsecondsText(videoDuration) + ", at frame " + frame + why;
        return false;
    }
    const int64_t end = declaredEnd(format, format.start_time, format.duration);
    if (end != AV_NOPTS_VALUE) {
        if (reaches(read.dataEnd, end) && (damageAtTheEnd.empty() || reaches(read.filledEnd, end)))
            return true;
        error = cut + "its data ends at " + since(read.filledEnd, end - format.duration) + " of " +
                microsecondsText(format.duration) + ", at frame " + frame + why;
        return false;
    }
    if (!damageAtTheEnd.empty()) {
        error = cut + "its data ends in " + readWhere(reading) + why;
        return false;
    }
    return true;
}

int64_t frameTimeOf(const MediaInput &input) {
    const AVRational rate = av_guess_frame_rate(input.format.get(), input.video, nullptr);
    if (rate.num <= 0 || rate.den <= 0)
        return AV_TIME_BASE / 25;
    return av_rescale(AV_TIME_BASE, rate.den, rate.num);
}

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

bool openMediaInput(const std::string &path, const std::atomic<bool> &stop, MediaInput &input,
                    std::string &error) {
    input.path = path;
    AVFormatContext *format = avformat_alloc_context();
    if (!format) {
        error = "no memory to open " + path;
        return false;
    }
    format->interrupt_callback.callback = stopRequested;
    format->interrupt_callback.opaque = const_cast<std::atomic<bool> *>(&stop);
    attachMediaLog(*format, input.log);
    clearLoggedError(input.log);
    int result = avformat_open_input(&format, path.c_str(), nullptr, nullptr);
    if (result < 0) { // the context is freed
        error = "cannot open " + path + ": " + mediaErrorText(input.log, result);
        return false;
    }
    input.format.reset(format);
    clearLoggedError(input.log);
    result = avformat_find_stream_info(format, nullptr);
    if (result < 0) {
        error = "cannot read " + path + ": " + mediaErrorText(input.log, result);
        return false;
    }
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
    input.decoder->pkt_timebase = input.video->time_base;
    input.decoder->thread_count = 0; // as many as the machine has
    clearLoggedError(input.decoderLog);
    result = avcodec_open2(input.decoder.get(), codec, nullptr);
    if (result < 0) {
        error = "cannot open the " + std::string(codec->name) + " decoder for " + path + ": " +
                mediaErrorText(input.decoderLog, result);
        return false;
    }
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
    PacketPtr held(av_packet_alloc()); // a corrupt packet, until it is known not to be the last
    if (!packet || !held) {
        error = "no memory for a packet";
        return false;
    }
    Reading reading{input, handlers, frameTimeOf(input), {}, {}, startTimeline(input)};
    bool holding = false;
    std::string damageAtTheEnd;
    for (;;) {
        clearLoggedError(input.log);
        const int result = av_read_frame(input.format.get(), packet.get());
        const std::string damage = loggedError(input.log);
        if (result == AVERROR_EOF) {
            damageAtTheEnd = damage;
            break;
        }
        if (result < 0) {
            error = input.path + ": cannot read " + readWhere(reading) + ": " +
                    mediaErrorText(input.log, result);
            return false;
        }
        if (!damage.empty())
            handlers.warning(input.path + ": damaged data before " + readWhere(reading) +
                             " was skipped: " + damage);
        // A corrupt packet is whole but damaged, unless the file ends inside it.
        if (holding && !takePacket(reading, *held, error))
            return false;
        holding = (packet->flags & AV_PKT_FLAG_CORRUPT) != 0;
        if (holding)
            std::swap(packet, held);
        else if (!takePacket(reading, *packet, error))
            return false;
    }
    if (holding) { // the file ends inside it
        const uint64_t frames = reading.read.videoPackets;
        error = input.path + " is cut short: its data ends " +
                (held->stream_index == input.video->index ? "in " + readWhere(reading)
                 : frames == 0                            ? std::string("before its first frame")
                               : "after frame " + std::to_string(frames - 1));
        return false;
    }
    return checkEnd(reading, damageAtTheEnd, error) && decodePacket(reading, nullptr, error);
}

} // namespace tavrel
