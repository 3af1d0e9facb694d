#include "runner/video/media_job.h"

#include "runner/host/filter_pass.h"
#include "runner/system/interrupt_watch.h"
#include "runner/system/media_log.h"
#include "runner/system/pipeline.h"
#include "runner/system/print_line.h"
#include "runner/system/progress_line.h"
#include "runner/video/codec_family.h"
#include "runner/video/frame_changes.h"
#include "runner/video/frame_pool.h"
#include "runner/video/machine_memory.h"
#include "runner/video/media_input.h"
#include "runner/video/media_output.h"
#include "runner/video/picture_conversion.h"
#include "runner/video/picture_orientation.h"
#include "runner/video/segment_writer.h"
#include "runner/video/smart_choice.h"

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <thread>

namespace tavrel {

namespace {

// Pictures waiting between two stages: enough to smooth out their unequal times per picture.
constexpr std::size_t kQueued = 2;
// More frames than can ever be on their way at once (one in each stage, the queues full).
constexpr std::size_t kSpareFrames = 8;
// swscale's threads for each conversion: with more, a 1080p frame took longer, the decoder's and
// the encoder's threads busy beside them.
constexpr int kMaxConversionThreads = 4;
// Pictures an encoder that delays its output holds for its look-ahead (libx264's default).
constexpr uint64_t kLookAheadPictures = 40;

using FrameImagePtr = std::unique_ptr<FrameImage>;

// What goes from stage to stage: a decoded picture, a packet of the video copied as it is, or
// the end of a segment of the smart job.
struct Picture {
    FramePtr decoded;
    FramePtr before;   // converted to BGR, kept as the filter got it
    FrameImagePtr bgr; // the filter's frame; none for a picture the filter cannot change
    PacketPtr copied;
    uint64_t frame = 0; // of the input's, from 0 in presentation order
    bool changeable = false;
    bool segmentEnd = false;
    PacketTimes times; // in the smart job, of the packet of the picture's place in decode order
};

struct Pipeline {
    BoundedQueue<Picture> decoded{kQueued};
    BoundedQueue<Picture> converted{kQueued};
    BoundedQueue<Picture> filtered{kQueued};
    BoundedQueue<Picture> encodable{kQueued};
    BoundedQueue<FrameImagePtr> spare{kSpareFrames};
    FirstFailure failure;
    std::atomic<bool> stop{false}; // every stage, and the input's reads, give up

    std::mutex warningsMutex;
    std::vector<std::string> warnings; // printed by the filter's thread

    void fail(const std::string &message) {
        failure.record(message);
        stop = true;
        decoded.close();
        converted.close();
        filtered.close();
        encodable.close();
        spare.close();
    }

    void warn(const std::string &warning) {
        std::lock_guard<std::mutex> lock(warningsMutex);
        warnings.push_back(warning);
    }
};

struct Conversions {
    PictureFormat decoded;
    PictureFormat encoded;    // what the encoder takes
    Orientation orientation;  // how the decoded pictures are shown
    int32_t uprightWidth = 0; // the filter's frames, as the pictures are shown
    int32_t uprightHeight = 0;
    PictureConverter toBgr;
    FramePool bgrFrames;        // what toBgr writes, kept to find what the filter changed
    PictureConverter toEncoded; // used when the encoder does not take the decoded format
    FramePool encodedFrames;    // what toEncoded writes, and copies of pictures to write into
    ChangeWriter changeWriter;
};

std::string pictureText(int width, int height, AVPixelFormat format) {
    const char *name = av_get_pix_fmt_name(format);
    return std::to_string(width) + "x" + std::to_string(height) + " " + (name ? name : "?");
}

// The smart job's reading: which packets its segments decode, and the numbers of their pictures.
struct SegmentReading {
    const std::vector<Segment> &segments;
    std::size_t segment = 0;       // the one the next picture belongs to
    uint32_t packet = 0;           // the next video packet's place in decode order
    uint32_t pictures = 0;         // of the segment, given
    std::deque<PacketTimes> times; // of its packets read, not yet given to a picture
};

std::string picturesMissing(const Segment &segment, uint32_t pictures) {
    return "the decoder gave " + std::to_string(pictures) + " pictures for the " +
           std::to_string(segment.endFrame - segment.firstFrame) + " frames of packets " +
           std::to_string(segment.firstPacket) + " to " + std::to_string(segment.endPacket - 1);
}

VideoPacketUse takeVideoPacket(SegmentReading &reading, AVPacket &packet, Pipeline &pipeline) {
    const uint32_t number = reading.packet++;
    const std::vector<Segment> &segments = reading.segments;
    if (reading.segment < segments.size()) {
        const Segment &segment = segments[reading.segment];
        if (number >= segment.endPacket) {
            pipeline.fail(picturesMissing(segment, reading.pictures));
            return VideoPacketUse::Stop;
        }
        if (number >= segment.firstPacket) {
            reading.times.push_back({packet.pts, packet.dts, packet.duration});
            return number + 1 == segment.endPacket ? VideoPacketUse::DecodeLast
                                                   : VideoPacketUse::Decode;
        }
    }
    Picture copied;
    copied.copied.reset(av_packet_alloc());
    if (!copied.copied) {
        pipeline.fail("no memory for a packet");
        return VideoPacketUse::Stop;
    }
    av_packet_move_ref(copied.copied.get(), &packet);
    return pipeline.decoded.push(std::move(copied)) ? VideoPacketUse::Taken : VideoPacketUse::Stop;
}

bool takeSegmentPicture(SegmentReading &reading, FramePtr decoded,
                        const ChangeableFrames &changeable, uint32_t firstSourceFrame,
                        Pipeline &pipeline) {
    if (reading.segment >= reading.segments.size() || reading.times.empty()) {
        pipeline.fail("the decoder gave more pictures than the segments' frames");
        return false;
    }
    const Segment &segment = reading.segments[reading.segment];
    Picture picture;
    picture.decoded = std::move(decoded);
    picture.frame = segment.firstFrame + reading.pictures++;
    picture.changeable = changeable.holds(static_cast<uint32_t>(firstSourceFrame + picture.frame));
    picture.times = reading.times.front();
    reading.times.pop_front();
    if (!pipeline.decoded.push(std::move(picture)))
        return false;
    if (segment.firstFrame + reading.pictures < segment.endFrame)
        return true;
    ++reading.segment;
    reading.pictures = 0;
    Picture end;
    end.segmentEnd = true;
    return pipeline.decoded.push(std::move(end));
}

// segments: those of the smart job, whose packets alone are decoded; null for the whole file.
void readInput(MediaInput &input, MediaOutput &output, const MediaJob &job,
               const std::vector<Segment> *segments, Pipeline &pipeline) {
    MediaInputHandlers handlers;
    std::unique_ptr<SegmentReading> reading;
    uint64_t frame = 0;
    if (segments) {
        reading = std::make_unique<SegmentReading>(SegmentReading{*segments, 0, 0, 0, {}});
        handlers.videoPacket = [&](AVPacket &packet) {
            return takeVideoPacket(*reading, packet, pipeline);
        };
        handlers.picture = [&](FramePtr decoded) {
            return takeSegmentPicture(*reading, std::move(decoded), job.changeable,
                                      job.firstSourceFrame, pipeline);
        };
    } else {
        handlers.picture = [&](FramePtr decoded) {
            Picture picture;
            picture.decoded = std::move(decoded);
            picture.frame = frame++;
            // Numbered as the filter numbers them, wrapping past the last frame number.
            picture.changeable =
                job.changeable.holds(static_cast<uint32_t>(job.firstSourceFrame + picture.frame));
            return pipeline.decoded.push(std::move(picture));
        };
    }
    handlers.otherPacket = [&](AVPacket &packet) {
        std::string error;
        if (writeCopiedPacket(output, input, packet, error))
            return true;
        pipeline.fail(error);
        return false;
    };
    handlers.warning = [&](const std::string &warning) {
        pipeline.warn("runner: warning: " + warning);
    };
    std::string error;
    if (!readMediaInput(input, handlers, error) && !error.empty())
        pipeline.fail(error);
    else if (reading && reading->segment < segments->size() && !pipeline.stop)
        pipeline.fail(picturesMissing((*segments)[reading->segment], reading->pictures));
    pipeline.decoded.close();
}

void convertForFilter(Conversions &conversions, Pipeline &pipeline) {
    const PictureFormat &format = conversions.decoded;
    Picture picture;
    std::string error;
    while (!pipeline.stop && pipeline.decoded.pop(picture)) {
        const AVFrame *decoded = picture.decoded.get();
        if (decoded && (decoded->width != format.width || decoded->height != format.height ||
                        decoded->format != format.pixelFormat)) {
            pipeline.fail("frame " + std::to_string(picture.frame) + " is " +
                          pictureText(decoded->width, decoded->height,
                                      static_cast<AVPixelFormat>(decoded->format)) +
                          ", the video began as " +
                          pictureText(format.width, format.height, format.pixelFormat));
            break;
        }
        if (decoded && picture.changeable) {
            if (!pipeline.spare.tryPop(picture.bgr))
                picture.bgr = std::make_unique<FrameImage>();
            if (!(picture.before = newFrame(conversions.bgrFrames))) {
                pipeline.fail("no memory for a frame");
                break;
            }
            if (!convertFrame(conversions.toBgr, *decoded, *picture.before, error)) {
                pipeline.fail(error);
                break;
            }
        }
        if (!pipeline.converted.push(std::move(picture)))
            break;
    }
    pipeline.converted.close();
}

void printWarnings(Pipeline &pipeline, ProgressLine *progress) {
    std::vector<std::string> warnings;
    {
        std::lock_guard<std::mutex> lock(pipeline.warningsMutex);
        warnings.swap(pipeline.warnings);
    }
    for (const std::string &warning : warnings)
        if (progress)
            printAboveProgress(*progress, warning);
        else
            std::fprintf(stderr, "%s\n", warning.c_str());
}

// The filter's stage, on the calling thread. Returns the frames that went through, filtered,
// passed on or copied.
uint64_t filterPictures(HostSession &session, const Orientation &orientation, Pipeline &pipeline,
                        uint32_t firstSourceFrame, ProgressLine *progress) {
    Picture picture;
    uint64_t done = 0;
    while (!pipeline.stop && pipeline.converted.pop(picture)) {
        // Copied on this thread, which mostly waits, rather than lengthen a conversion's stage.
        if (picture.bgr)
            copyForFilter(*picture.before, orientation, *picture.bgr);
        std::string failure;
        if (picture.bgr &&
            !filterFrame(session, *picture.bgr,
                         static_cast<uint32_t>(firstSourceFrame + picture.frame), failure)) {
            pipeline.fail(failure);
            break;
        }
        const bool frame = !picture.segmentEnd;
        if (!pipeline.filtered.push(std::move(picture)))
            break;
        if (!frame)
            continue;
        ++done;
        printWarnings(pipeline, progress);
        if (progress)
            noteFramesDone(*progress, done, ProgressClock::now());
    }
    pipeline.filtered.close();
    return done;
}

// The picture as the encoder takes it: the decoded one itself, or converted to its format.
FramePtr encodablePicture(Conversions &conversions, FramePtr decoded, std::string &error) {
    if (conversions.encoded.pixelFormat == conversions.decoded.pixelFormat)
        return decoded;
    FramePtr converted = newFrame(conversions.encodedFrames);
    if (!converted || av_frame_copy_props(converted.get(), decoded.get()) < 0) {
        error = "no memory for a frame";
        return nullptr;
    }
    if (!convertFrame(conversions.toEncoded, *decoded, *converted, error))
        return nullptr;
    return converted;
}

// The filter's frame in the orientation of the stored pictures.
const FrameImage &turnBack(Conversions &conversions, const FrameImage &upright,
                           FrameImage &stored) {
    const PictureFormat &format = conversions.decoded;
    stored.width = format.width;
    stored.height = format.height;
    stored.topRowFirst = true;
    stored.pixels.resize(static_cast<std::size_t>(format.width) * format.height);
    turnRowsBack(conversions.orientation, upright, 0, format.height, stored);
    return stored;
}

void convertFromFilter(Conversions &conversions, Pipeline &pipeline) {
    Picture picture;
    FrameChanges changes;
    FrameImage stored; // for pictures shown turned
    std::string error;
    while (!pipeline.stop && pipeline.filtered.pop(picture)) {
        if (!picture.decoded) {
            if (!pipeline.encodable.push(std::move(picture)))
                break;
            continue;
        }
        // Pictures the filter cannot change go on as decoded, not compared.
        const FrameImage *filtered = nullptr;
        changes.area = {};
        if (picture.bgr) {
            filtered = conversions.orientation.upright()
                           ? picture.bgr.get()
                           : &turnBack(conversions, *picture.bgr, stored);
            findChanges(*filtered, *picture.before, changes);
            picture.before.reset();
        }
        FramePtr out = encodablePicture(conversions, std::move(picture.decoded), error);
        if (!out) {
            pipeline.fail(error);
            break;
        }
        if (!changes.area.empty()) {
            // A copy of the decoded picture, where the decoder keeps it as a reference.
            if (!av_frame_is_writable(out.get()) &&
                !(out = copyFrame(conversions.encodedFrames, *out))) {
                pipeline.fail("no memory for a frame");
                break;
            }
            if (!writeChanges(conversions.changeWriter, *filtered, changes, *out, error)) {
                pipeline.fail(error);
                break;
            }
        }
        out->pict_type = AV_PICTURE_TYPE_NONE; // the encoder chooses its own key frames
        if (picture.bgr)
            pipeline.spare.push(std::move(picture.bgr));
        picture.decoded = std::move(out);
        if (!pipeline.encodable.push(std::move(picture)))
            break;
    }
    pipeline.encodable.close();
}

// Into the output's encoder, or for the smart job into the segments' encoders, among the copied
// packets.
void encodePictures(MediaOutput &output, SegmentWriter *segments, Pipeline &pipeline) {
    Picture picture;
    std::string error;
    while (!pipeline.stop && pipeline.encodable.pop(picture)) {
        const bool written =
            !segments        ? encodePicture(output, picture.decoded.get(), error)
            : picture.copied ? writeCopiedVideoPacket(*segments, *picture.copied, error)
            : picture.segmentEnd
                ? endSegment(*segments, error)
                : writeSegmentPicture(*segments, *picture.decoded, picture.times, error);
        if (!written) {
            pipeline.fail(error);
            return;
        }
    }
    if (!pipeline.stop && !segments && !encodePicture(output, nullptr, error))
        pipeline.fail(error);
}

// How the video is shown, from its display matrix. A warning where that turns it by other than
// quarter turns: the filter then sees the pictures as stored.
Orientation shownOrientation(const MediaInput &input, std::string &warning) {
    Orientation orientation;
    std::size_t size = 0;
    const uint8_t *data = av_stream_get_side_data(input.video, AV_PKT_DATA_DISPLAYMATRIX, &size);
    int32_t matrix[9];
    if (!data || size < sizeof matrix)
        return orientation;
    std::memcpy(matrix, data, sizeof matrix);
    if (!orientationOf(matrix, orientation)) {
        const double clockwise = -av_display_rotation_get(matrix);
        char degrees[32];
        std::snprintf(degrees, sizeof degrees, "%.0f", clockwise < 0 ? clockwise + 360 : clockwise);
        warning = "runner: warning: " + input.path + " is shown turned by " + degrees +
                  " degrees clockwise, not by quarter turns: --x and --y count in its pictures "
                  "as stored";
    }
    return orientation;
}

bool openConversions(const MediaInput &input, AVPixelFormat encoderFormat, Conversions &conversions,
                     std::string &warning, std::string &error) {
    conversions.decoded = pictureFormatOf(*input.decoder);
    conversions.encoded = inPixelFormat(conversions.decoded, encoderFormat);
    const PictureFormat &decoded = conversions.decoded;
    if (!frameFitsHost(decoded.width, decoded.height)) {
        error = input.path + ": its " + sizeText(decoded.width, decoded.height) +
                " pictures are larger than the filter's frames can be (2 GiB)";
        return false;
    }
    conversions.orientation = shownOrientation(input, warning);
    uprightSize(conversions.orientation, decoded.width, decoded.height, conversions.uprightWidth,
                conversions.uprightHeight);
    const int threads = std::min(av_cpu_count(), kMaxConversionThreads);
    if (!openFrameConverter(decoded, bgrFormat(decoded.width, decoded.height), threads,
                            conversions.toBgr, error))
        return false;
    if (encoderFormat != decoded.pixelFormat &&
        !openFrameConverter(decoded, conversions.encoded, threads, conversions.toEncoded, error))
        return false;
    if (!openFramePool(conversions.bgrFrames, AV_PIX_FMT_BGR0, decoded.width, decoded.height) ||
        !openFramePool(conversions.encodedFrames, encoderFormat, decoded.width, decoded.height)) {
        error = "no memory for frames";
        return false;
    }
    conversions.changeWriter = changeWriterFor(conversions.encoded);
    return true;
}

uint64_t pictureBytes(AVPixelFormat format, int width, int height) {
    int pitches[4] = {};
    const AVPixFmtDescriptor *descriptor = av_pix_fmt_desc_get(format);
    if (!descriptor || av_image_fill_linesizes(pitches, format, width) < 0)
        return 0;
    uint64_t bytes = 0;
    for (int plane = 0; plane < 4; ++plane) {
        const bool chroma = plane == 1 || plane == 2;
        const int rows = chroma ? AV_CEIL_RSHIFT(height, descriptor->log2_chroma_h) : height;
        bytes += static_cast<uint64_t>(pitches[plane]) * static_cast<uint64_t>(rows);
    }
    return bytes;
}

// The frames the job holds at once, at the least: the decoder's (one for each of its threads, its
// references and the one it returns), the decoded pictures in the stages and their queues, the
// filter's frames, the pictures made for the encoder, and the encoder's look-ahead. Without a
// codec, before one is chosen, only what the job holds with any encoder.
uint64_t framesInFlight(const MediaInput &input, const AVCodec *codec,
                        AVPixelFormat encoderFormat) {
    const AVCodecContext &decoder = *input.decoder;
    const int width = decoder.width, height = decoder.height;
    const uint64_t decodedPictures = static_cast<uint64_t>(std::max(decoder.thread_count, 1)) +
                                     static_cast<uint64_t>(std::max(decoder.refs, 1)) + 1 +
                                     4 * kQueued + 4;
    // One in each stage and queued, each with its copy from before the filter, and one turned back.
    const uint64_t filterFrames = 2 * (2 * kQueued + 3) + 1;
    const uint64_t encoderPictures =
        kQueued + 2 +
        (codec && (codec->capabilities & AV_CODEC_CAP_DELAY) ? kLookAheadPictures : 1);
    return decodedPictures * pictureBytes(decoder.pix_fmt, width, height) +
           filterFrames * static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 +
           encoderPictures * pictureBytes(encoderFormat, width, height);
}

// Before anything is decoded: a size whose frames would not fit in memory is refused, rather
// than found out once the machine swaps or the kernel ends the run. Once before the encoders that
// are tried open, which take memory of their own, and once with the one chosen.
bool checkMemory(const MediaInput &input, const AVCodec *codec, AVPixelFormat encoderFormat,
                 std::string &error) {
    const uint64_t needed = framesInFlight(input, codec, encoderFormat);
    const uint64_t usable = usableMemory();
    if (needed <= usable)
        return true;
    error = input.path + ": its " + sizeText(input.decoder->width, input.decoder->height) +
            " pictures need " + memoryText(needed) +
            " of memory for the frames a run holds at once, more than the " + memoryText(usable) +
            " it may use";
    return false;
}

// The output's container and its encoder, opened; a line says so where the pictures are
// converted for it.
bool chooseEncoding(const MediaJob &job, const MediaInput &input, const AVOutputFormat *&container,
                    EncoderChoice &choice, std::string &error) {
    if (!outputContainer(job.output, container, error))
        return false;
    if (!chooseEncoder(*container, input, {job.output, job.codec, job.codecOptions}, choice, error))
        return false;
    for (const std::string &warning : choice.warnings)
        std::fprintf(stderr, "%s\n", warning.c_str());
    return true;
}

// Runs every stage until the input ends or one fails; returns the frames that went through.
// smart: the smart job's plan, or null for the whole file.
uint64_t runStages(HostSession &session, const MediaJob &job, MediaInput &input,
                   MediaOutput &output, const SmartJob *smart, SegmentWriter *segments,
                   Conversions &conversions, Pipeline &pipeline) {
    ProgressLine progress =
        startProgress(stderr, ProgressClock::now(), input.expectedFrames, isTerminal(stderr));
    ProgressLine *shown = job.quiet ? nullptr : &progress;
    // Which frames, once, and their numbers on every progress line, short enough for a terminal.
    if (smart && shown) {
        printAboveProgress(progress, "runner: note: " + smartJobText(*smart, job.firstSourceFrame));
        progress.note = smartJobCounts(*smart);
    }
    const std::vector<Segment> *plan = smart ? &smart->segments : nullptr;
    std::thread reader(readInput, std::ref(input), std::ref(output), std::cref(job), plan,
                       std::ref(pipeline));
    std::thread toFilter(convertForFilter, std::ref(conversions), std::ref(pipeline));
    std::thread fromFilter(convertFromFilter, std::ref(conversions), std::ref(pipeline));
    std::thread encoder(encodePictures, std::ref(output), segments, std::ref(pipeline));
    const uint64_t done =
        filterPictures(session, conversions.orientation, pipeline, job.firstSourceFrame, shown);
    encoder.join();
    fromFilter.join();
    toFilter.join();
    reader.join();
    printWarnings(pipeline, shown);
    if (shown && pipeline.failure.failed())
        abandonProgress(progress);
    else if (shown)
        endProgress(progress, done, ProgressClock::now());
    return done;
}

bool runJob(HostSession &session, const MediaJob &job, Pipeline &pipeline, std::string &error) {
    if (!checkOutputIsNotInput(job.input, job.output, error))
        return false;
    MediaInput input;
    if (!openMediaInput(job.input, pipeline.stop, input, error))
        return false;
    const AVOutputFormat *container = nullptr;
    EncoderChoice encoding;
    Conversions conversions;
    std::string orientationWarning;
    if (!checkMemory(input, nullptr, input.decoder->pix_fmt, error) ||
        !chooseEncoding(job, input, container, encoding, error) ||
        !checkMemory(input, encoding.encoder->codec, encoding.picture.pixelFormat, error) ||
        !openConversions(input, encoding.picture.pixelFormat, conversions, orientationWarning,
                         error))
        return false;
    printLine(stderr, orientationWarning);
    SmartJob smart;
    std::string whole;
    const bool isSmart =
        !job.reencodeAll && chooseSmartJob(job, input, *container, encoding, smart, whole);
    if (!whole.empty())
        printLine(stderr, "runner: note: the whole video is re-encoded: " + whole);
    const FilterPass pass(session, conversions.uprightWidth, conversions.uprightHeight);
    if (!pass.started) {
        error = pass.error;
        return false;
    }
    MediaOutput output;
    std::vector<std::string> warnings;
    const bool opened =
        isSmart ? openMediaOutput(job.output, *container, input, *smart.parameters, output,
                                  warnings, error)
                : openMediaOutput(job.output, *container, input, encoding, output, warnings, error);
    for (const std::string &warning : warnings)
        std::fprintf(stderr, "%s\n", warning.c_str());
    if (!opened)
        return false;
    tellFramesStart(session, conversions.uprightWidth, conversions.uprightHeight, 0);
    uint64_t done = 0;
    if (isSmart) {
        const SmartSetup setup{input, *container, encoding, smart.index, smart.segments};
        SegmentWriter segments{setup, *smart.family, output, {}};
        done = runStages(session, job, input, output, &smart, &segments, conversions, pipeline);
    } else {
        done = runStages(session, job, input, output, nullptr, nullptr, conversions, pipeline);
    }
    if (pipeline.failure.failed()) {
        discardMediaOutput(output);
        error = pipeline.failure.message();
        return false;
    }
    if (!finishMediaOutput(output, error))
        return false;
    tellFramesDone(session, done);
    return true;
}

} // namespace

bool runMediaJob(HostSession &session, const MediaJob &job, std::string &error) {
    startMediaLog();
    sayOnInterrupt("; " + job.output + " is left as it was");
    Pipeline pipeline;
    return runJob(session, job, pipeline, error);
}

} // namespace tavrel
