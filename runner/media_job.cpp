/*
 * Runs a video file through the filter as a pipeline of five stages. One thread reads and decodes,
 * one converts pictures to the filter's format, the calling thread runs the filter, one carries
 * the changes back into the decoded pictures, and one encodes. Bounded queues join the stages; a
 * stage that ends closes the queue it feeds, which ends the next stage in turn. A failure goes
 * through Pipeline::fail, which closes all the queues so that no thread keeps waiting. runJob
 * opens input, conversions, filter pass and output in that order, and looks at the recorded
 * failure once the threads are joined.
 */
#include "runner/media_job.h"

#include "runner/frame_changes.h"
#include "runner/frame_pool.h"
#include "runner/interrupt_watch.h"
#include "runner/media_input.h"
#include "runner/media_log.h"
#include "runner/media_output.h"
#include "runner/picture_conversion.h"
#include "runner/pipeline.h"
#include "runner/progress_line.h"
#include "runner/settings_advice.h"

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

// Pictures waiting between two stages: enough to smooth out their unequal times per picture.
constexpr std::size_t kQueued = 2;
// More frames than can ever be on their way at once (one in each stage, the queues full).
constexpr std::size_t kSpareFrames = 8;
constexpr int kMaxConversionThreads = 8; // the calling one among them

using FrameImagePtr = std::unique_ptr<FrameImage>;

// Both forms travel together: the decoded picture is the basis of what gets encoded, and bgr shows
// where the filter changed it.
struct Picture {
    FramePtr decoded;
    FrameImagePtr bgr; // the filter's frame
};

struct Pipeline {
    BoundedQueue<FramePtr> decoded{kQueued};
    BoundedQueue<Picture> converted{kQueued};
    BoundedQueue<Picture> filtered{kQueued};
    BoundedQueue<FramePtr> encodable{kQueued};
    // Used filter frames come back here from convertFromFilter. At most 7 exist, one in each of
    // three stages and two in each of two queues, so a push into these 8 places does not wait.
    BoundedQueue<FrameImagePtr> spare{kSpareFrames};
    FirstFailure failure;
    std::atomic<bool> stop{false}; // every stage, and the input's reads, give up

    std::mutex warningsMutex;
    std::vector<std::string> warnings; // printed by the filter's thread

    // The message is recorded before stop is set, because stop makes av_read_frame fail as well
    // and readInput reports that too. stop is set before the queues close, so that encodePictures,
    // woken by a close, sees it and does not finish the encoding as if the input had ended.
    void fail(const std::string &message) {
        failure.record(message);
        stop = true;
        decoded.close();
        converted.close();
        filtered.close();
        encodable.close();
        spare.close();
    }

    // Called on the reader's thread; printing there would mix with the progress line, which the
    // filter's thread writes.
    void warn(const std::string &warning) {
        std::lock_guard<std::mutex> lock(warningsMutex);
        warnings.push_back(warning);
    }
};

struct Conversions {
    // The threads before and after the filter both hand work to this one pool, possibly at the
    // same time.
    std::unique_ptr<SlicePool> pool;
    PictureFormat decoded;
    PictureFormat encoded; // what the encoder takes
    PictureConverter toBgr;
    // Separate from toBgr because the two are used on different threads at the same time.
    PictureConverter toBgrAgain; // the same conversion, to find what the filter changed
    PictureConverter toEncoded;  // used when the encoder does not take the decoded format
    FramePool encodedFrames;     // what toEncoded writes, and copies of pictures to write into
    ChangeFinder changeFinder;
    ChangeWriter changeWriter;
};

std::string pictureText(int width, int height, AVPixelFormat format) {
    const char *name = av_get_pix_fmt_name(format);
    return std::to_string(width) + "x" + std::to_string(height) + " " + (name ? name : "?");
}

// Copied packets of the other streams are written from this thread while encodePictures works on
// the same output from its own, so MediaOutput has to take calls from both.
void readInput(MediaInput &input, MediaOutput &output, Pipeline &pipeline) {
    MediaInputHandlers handlers;
    handlers.picture = [&](FramePtr picture) { return pipeline.decoded.push(std::move(picture)); };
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
    // An empty error means that a handler stopped the reading: its push was refused by a closed
    // queue, or it has reported the failure itself.
    if (!readMediaInput(input, handlers, error) && !error.empty())
        pipeline.fail(error);
    pipeline.decoded.close();
}

void convertForFilter(Conversions &conversions, Pipeline &pipeline) {
    const PictureFormat &format = conversions.decoded;
    FramePtr decoded;
    std::string error;
    for (uint64_t number = 0; !pipeline.stop && pipeline.decoded.pop(decoded); ++number) {
        // The converters are set up for one size and pixel format, and a stream may change either
        // midway.
        if (decoded->width != format.width || decoded->height != format.height ||
            decoded->format != format.pixelFormat) {
            pipeline.fail("frame " + std::to_string(number) + " is " +
                          pictureText(decoded->width, decoded->height,
                                      static_cast<AVPixelFormat>(decoded->format)) +
                          ", the video began as " +
                          pictureText(format.width, format.height, format.pixelFormat));
            break;
        }
        FrameImagePtr bgr;
        // No waiting here: at the start no frame has come back yet, and a wait would never end.
        if (!pipeline.spare.tryPop(bgr))
            bgr = std::make_unique<FrameImage>();
        convertToBgr(conversions.toBgr, *conversions.pool, *decoded, *bgr);
        if (!pipeline.converted.push(Picture{std::move(decoded), std::move(bgr)}))
            break;
    }
    pipeline.converted.close();
}

void printWarnings(Pipeline &pipeline, ProgressLine *progress) {
    std::vector<std::string> warnings;
    {
        // Swapped out under the lock and printed after it, so that the reader is not held up by
        // the terminal.
        std::lock_guard<std::mutex> lock(pipeline.warningsMutex);
        warnings.swap(pipeline.warnings);
    }
    for (const std::string &warning : warnings)
        if (progress)
            printAboveProgress(*progress, warning);
        else
            std::fprintf(stderr, "%s\n", warning.c_str());
}

// The filter's stage, on the calling thread. Returns the pictures filtered.
uint64_t filterPictures(HostSession &session, Pipeline &pipeline, uint32_t firstSourceFrame,
                        ProgressLine *progress) {
    Picture picture;
    uint64_t done = 0;
    // Frame numbers follow the order of the pictures: with a firstSourceFrame of 100, the third
    // picture is filtered as frame 102.
    for (uint32_t sourceFrame = firstSourceFrame; !pipeline.stop && pipeline.converted.pop(picture);
         ++sourceFrame) {
        std::string failure;
        if (!filterFrame(session, *picture.bgr, sourceFrame, failure)) {
            pipeline.fail(failure);
            break;
        }
        if (!pipeline.filtered.push(std::move(picture)))
            break;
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
    // openConversions opens toEncoded just where these formats differ, so the same test decides
    // here.
    if (conversions.encoded.pixelFormat == conversions.decoded.pixelFormat)
        return decoded;
    FramePtr converted = newFrame(conversions.encodedFrames);
    // Carries over the picture's time and colour properties, which converting the pixels alone
    // would lose.
    if (!converted || av_frame_copy_props(converted.get(), decoded.get()) < 0) {
        error = "no memory for a frame";
        return nullptr;
    }
    convertFrame(conversions.toEncoded, *conversions.pool, *decoded, *converted);
    return converted;
}

void convertFromFilter(Conversions &conversions, Pipeline &pipeline) {
    Picture picture;
    FrameChanges changes;
    std::string error;
    while (!pipeline.stop && pipeline.filtered.pop(picture)) {
        // Converting the decoded picture again and comparing shows which pixels the filter
        // touched; the rest need not go to BGR and back, which would cost quality. This must come
        // before decoded is moved from.
        findChanges(conversions.changeFinder, *picture.bgr, conversions.toBgrAgain,
                    *conversions.pool, *picture.decoded, changes);
        FramePtr out = encodablePicture(conversions, std::move(picture.decoded), error);
        if (!out) {
            pipeline.fail(error);
            break;
        }
        // Unchanged pictures skip this block and its copy. Writing into buffers that the decoder
        // still refers to would spoil later pictures predicted from them.
        if (!changes.area.empty()) {
            // A copy of the decoded picture, where the decoder keeps it as a reference.
            if (!av_frame_is_writable(out.get()) &&
                !(out = copyFrame(conversions.encodedFrames, *out))) {
                pipeline.fail("no memory for a frame");
                break;
            }
            if (!writeChanges(conversions.changeWriter, *picture.bgr, changes, *out, error)) {
                pipeline.fail(error);
                break;
            }
        }
        out->pict_type = AV_PICTURE_TYPE_NONE; // the encoder chooses its own key frames
        pipeline.spare.push(std::move(picture.bgr));
        if (!pipeline.encodable.push(std::move(out)))
            break;
    }
    pipeline.encodable.close();
}

void encodePictures(MediaOutput &output, Pipeline &pipeline) {
    FramePtr picture;
    std::string error;
    while (!pipeline.stop && pipeline.encodable.pop(picture))
        if (!encodePicture(output, picture.get(), error)) {
            pipeline.fail(error);
            return;
        }
    // A null picture flushes the encoder at the end of the input. After a failure this is left
    // out, since runJob then discards the output.
    if (!pipeline.stop && !encodePicture(output, nullptr, error))
        pipeline.fail(error);
}

bool openConversions(const MediaInput &input, AVPixelFormat encoderFormat, Conversions &conversions,
                     std::string &error) {
    conversions.decoded = pictureFormatOf(*input.decoder);
    conversions.encoded = inPixelFormat(conversions.decoded, encoderFormat);
    const PictureFormat &decoded = conversions.decoded;
    // The calling thread works too, so one less is asked for: 4 processors give 3, and 16 are
    // capped at 8 and give 7.
    conversions.pool =
        std::make_unique<SlicePool>(std::min(av_cpu_count(), kMaxConversionThreads) - 1);
    const int slices = conversions.pool->slices();
    const PictureFormat bgr = bgrFormat(decoded.width, decoded.height);
    if (!openFrameConverter(decoded, bgr, slices, conversions.toBgr, error) ||
        !openFrameConverter(decoded, bgr, slices, conversions.toBgrAgain, error))
        return false;
    if (encoderFormat != decoded.pixelFormat &&
        !openFrameConverter(decoded, conversions.encoded, slices, conversions.toEncoded, error))
        return false;
    if (!openFramePool(conversions.encodedFrames, encoderFormat, decoded.width, decoded.height)) {
        error = "no memory for frames";
        return false;
    }
    conversions.changeWriter = changeWriterFor(conversions.encoded);
    return true;
}

// The output's container and its encoder, opened; a line says so where the pictures are
// converted for it.
bool chooseEncoding(const RunnerOptions &options, const MediaInput &input,
                    const AVOutputFormat *&container, EncoderChoice &choice, std::string &error) {
    if (!outputContainer(options.mediaOutput, container, error))
        return false;
    if (!chooseEncoder(*container, input,
                       {options.mediaOutput, options.codec, options.codecOptions}, choice, error))
        return false;
    for (const std::string &warning : choice.warnings)
        std::fprintf(stderr, "%s\n", warning.c_str());
    return true;
}

void warn(const std::string &line) {
    if (!line.empty())
        std::fprintf(stderr, "%s\n", line.c_str());
}

bool startFilterPass(HostSession &session, const PictureFormat &format, std::string &error) {
    setFrameFormat(session, format.width, format.height);
    if (startPass(session))
        return true;
    // The filter's own last message is preferred to the general text. A failed start is closed
    // with endPass here, so a caller ends the pass just after a true result.
    error = session.errors.empty() ? "the filter's start callback failed" : session.errors.back();
    endPass(session);
    return false;
}

// Runs every stage until the input ends or one fails; returns the pictures filtered.
uint64_t runStages(HostSession &session, const RunnerOptions &options, MediaInput &input,
                   MediaOutput &output, Conversions &conversions, Pipeline &pipeline) {
    ProgressLine progress =
        startProgress(stderr, ProgressClock::now(), input.expectedFrames, isTerminal(stderr));
    ProgressLine *shown = options.quiet ? nullptr : &progress;
    // std::thread copies its arguments, so references go through std::ref; the objects outlive the
    // threads because all four are joined below.
    std::thread reader(readInput, std::ref(input), std::ref(output), std::ref(pipeline));
    std::thread toFilter(convertForFilter, std::ref(conversions), std::ref(pipeline));
    std::thread fromFilter(convertFromFilter, std::ref(conversions), std::ref(pipeline));
    std::thread encoder(encodePictures, std::ref(output), std::ref(pipeline));
    const uint64_t done = filterPictures(session, pipeline, options.firstSourceFrame, shown);
    encoder.join();
    fromFilter.join();
    toFilter.join();
    reader.join();
    // Picks up warnings that came after the filter's thread last looked.
    printWarnings(pipeline, shown);
    if (shown && pipeline.failure.failed())
        abandonProgress(progress);
    else if (shown)
        endProgress(progress, done, ProgressClock::now());
    return done;
}

bool runJob(HostSession &session, const RunnerOptions &options, Pipeline &pipeline,
            std::string &error) {
    // Comes before anything is opened: writing over the input would destroy it while it is being
    // read.
    if (!checkOutputIsNotInput(options.mediaInput, options.mediaOutput, error))
        return false;
    MediaInput input;
    if (!openMediaInput(options.mediaInput, pipeline.stop, input, error))
        return false;
    const AVOutputFormat *container = nullptr;
    EncoderChoice encoding;
    Conversions conversions;
    // The pass starts last, so that the failures before it have no pass to end.
    if (!chooseEncoding(options, input, container, encoding, error) ||
        !openConversions(input, encoding.picture.pixelFormat, conversions, error) ||
        !startFilterPass(session, conversions.decoded, error))
        return false;
    MediaOutput output;
    std::vector<std::string> warnings;
    const bool opened =
        openMediaOutput(options.mediaOutput, *container, input, encoding, output, warnings, error);
    for (const std::string &warning : warnings)
        std::fprintf(stderr, "%s\n", warning.c_str());
    if (!opened) {
        endPass(session);
        return false;
    }
    // The Config line of the filter, when it has one, for the warnings.
    ConfigSettings settings;
    std::string notConfig;
    const bool hasSettings = readConfigLine(filterScriptLine(session), settings, notConfig);
    if (hasSettings)
        warn(placementWarning(settings, conversions.decoded.width, conversions.decoded.height));
    const uint64_t done = runStages(session, options, input, output, conversions, pipeline);
    // The threads are joined by now, so no stage still uses output when it is discarded or
    // finished.
    endPass(session);
    if (pipeline.failure.failed()) {
        discardMediaOutput(output);
        error = pipeline.failure.message();
        return false;
    }
    if (!finishMediaOutput(output, error))
        return false;
    // Needs done, the number of pictures filtered, and so has to wait for the end of the run.
    if (hasSettings)
        warn(fadeWindowWarning(settings, options.firstSourceFrame, done));
    return true;
}

} // namespace

bool runMediaJob(HostSession &session, const RunnerOptions &options, std::string &error) {
    startMediaLog();
    sayOnInterrupt("; " + options.mediaOutput + " is left as it was");
    // Outlives runJob's MediaInput, whose interrupt callback reads pipeline.stop through a
    // pointer.
    Pipeline pipeline;
    return runJob(session, options, pipeline, error);
}
