/*
 * Drives a rendering pass on one thread: a frame is read, filtered in place and written before the
 * next is read, with a single FrameImage reused throughout. Once the pass has started, failures
 * leave the loop by break, so the progress line and the pass are ended on one path, and an empty
 * error marks success.
 */
#include "runner/filter_frames.h"

#include "runner/settings_advice.h"

namespace {

void warn(std::FILE *warnings, const std::string &line) {
    if (!line.empty())
        std::fprintf(warnings, "%s\n", line.c_str());
}

} // namespace

bool filterFrames(HostSession &session, FrameStream &stream, uint32_t firstSourceFrame,
                  ProgressLine *progress, std::FILE *warnings, std::string &error) {
    FrameImage frame;
    if (!readNextFrame(stream, frame, error)) {
        if (error.empty() && stream.rawIn)
            error = "raw input: empty: stdin ended before a first frame of " +
                    sizeText(stream.rawWidth, stream.rawHeight) + " pixels";
        return error.empty(); // no BMP files: no pass
    }
    const int32_t width = frame.width;
    const int32_t height = frame.height;
    // The Config line of the filter, when it has one, for the warnings.
    ConfigSettings settings;
    std::string notConfig;
    const bool hasSettings = readConfigLine(filterScriptLine(session), settings, notConfig);

    setFrameFormat(session, width, height);
    if (!startPass(session)) {
        error =
            session.errors.empty() ? "the filter's start callback failed" : session.errors.back();
        // The pass is ended even though its start failed, so that each startPass is matched by one
        // endPass.
        endPass(session);
        return false;
    }
    if (hasSettings) {
        warn(warnings, placementWarning(settings, width, height));
        if (!stream.rawIn) // the count of BMP files is known before the first is filtered
            warn(warnings, fadeWindowWarning(settings, firstSourceFrame, stream.inputs.size()));
    }
    // The session's list may already hold errors, so a frame is judged by whether the list has
    // grown, not by whether it is empty.
    const std::size_t errorsBefore = session.errors.size();
    uint64_t written = 0;
    for (uint32_t sourceFrame = firstSourceFrame;; ++sourceFrame) {
        // The format was set once, from the first frame, so a frame of another size has to stop
        // the pass before the filter gets it.
        if (frame.width != width || frame.height != height) {
            error = "frame " + std::to_string(sourceFrame) + " is " +
                    sizeText(frame.width, frame.height) + ", the first was " +
                    sizeText(width, height);
            break;
        }
        const int result = runFrame(session, frame, sourceFrame);
        if (session.errors.size() != errorsBefore) {
            error = session.errors.back();
            break;
        }
        if (result != 0) {
            error = "the filter failed on frame " + std::to_string(sourceFrame);
            break;
        }
        // Must come before the next read, which overwrites frame and moves the stream on to
        // another output.
        if (!writeFilteredFrame(stream, frame, error))
            break;
        ++written;
        if (progress)
            noteFramesDone(*progress, written, ProgressClock::now());
        if (!readNextFrame(stream, frame, error))
            break; // at the end of the stream error stays empty
    }
    if (progress)
        endProgress(*progress, written, ProgressClock::now());
    endPass(session);
    // The length of raw video is known only once it ends, so this warning waits for the written
    // count.
    if (hasSettings && stream.rawIn && error.empty())
        warn(warnings, fadeWindowWarning(settings, firstSourceFrame, written));
    return error.empty();
}
