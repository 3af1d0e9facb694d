#include "runner/filter_frames.h"

namespace {

std::string sizeText(const FrameImage &frame) {
    return std::to_string(frame.width) + "x" + std::to_string(frame.height);
}

} // namespace

bool filterFrames(HostSession &session, FrameStream &stream, uint32_t firstSourceFrame,
                  ProgressLine *progress, std::string &error) {
    FrameImage frame;
    if (!readNextFrame(stream, frame, error))
        return error.empty(); // no frames: no pass
    const int32_t width = frame.width;
    const int32_t height = frame.height;
    setFrameFormat(session, width, height);
    if (!startPass(session)) {
        error =
            session.errors.empty() ? "the filter's start callback failed" : session.errors.back();
        endPass(session);
        return false;
    }
    const std::size_t errorsBefore = session.errors.size();
    uint64_t written = 0;
    for (uint32_t sourceFrame = firstSourceFrame;; ++sourceFrame) {
        if (frame.width != width || frame.height != height) {
            error = "frame " + std::to_string(sourceFrame) + " is " + sizeText(frame) +
                    ", the first was " + std::to_string(width) + "x" + std::to_string(height);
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
    return error.empty();
}
