#include "runner/frames/filter_frames.h"

#include "runner/host/filter_pass.h"
#include "runner/system/pipeline.h"

#include <thread>

namespace tavrel {

namespace {

// Enough to keep a frame being read, one being filtered and one being written.
constexpr std::size_t kFramesInRotation = 3;

struct FrameRotation {
    BoundedQueue<FrameImage> spare{kFramesInRotation}; // written, to be read into again
    BoundedQueue<FrameImage> read{kFramesInRotation};
    BoundedQueue<FrameImage> filtered{kFramesInRotation};
    FirstFailure failure;

    // Every stage stops at its next step; what was filtered before is still written.
    void fail(const std::string &message) {
        failure.record(message);
        spare.close();
        read.close();
        filtered.close();
    }
};

void readFrames(FrameStream &stream, FrameRotation &rotation) {
    FrameImage frame;
    std::string error;
    while (rotation.spare.pop(frame)) {
        if (!readNextFrame(stream, frame, error)) {
            if (!error.empty())
                rotation.failure.record(error); // after the frames read before it
            break;
        }
        if (!rotation.read.push(std::move(frame)))
            break;
    }
    rotation.read.close();
}

void writeFrames(const FrameStream &stream, FrameRotation &rotation, ProgressLine *progress,
                 uint64_t &written) {
    FrameImage frame;
    std::string error;
    while (rotation.filtered.pop(frame)) {
        if (!writeFilteredFrame(stream, static_cast<std::size_t>(written), frame, error)) {
            rotation.fail(error);
            break;
        }
        ++written;
        if (progress)
            noteFramesDone(*progress, written, ProgressClock::now());
        rotation.spare.push(std::move(frame));
    }
}

// Runs the filter on the first frame and on each one the reader delivers after it, until the
// input ends or a stage fails.
void runFilter(HostSession &session, FrameRotation &rotation, FrameImage frame,
               uint32_t firstSourceFrame) {
    const int32_t width = frame.width;
    const int32_t height = frame.height;
    for (uint32_t sourceFrame = firstSourceFrame;; ++sourceFrame) {
        if (frame.width != width || frame.height != height) {
            rotation.fail("frame " + std::to_string(sourceFrame) + " is " +
                          sizeText(frame.width, frame.height) + ", the first was " +
                          sizeText(width, height));
            return;
        }
        std::string failure;
        if (!filterFrame(session, frame, sourceFrame, failure)) {
            rotation.fail(failure);
            return;
        }
        if (!rotation.filtered.push(std::move(frame)) || !rotation.read.pop(frame))
            return;
    }
}

} // namespace

bool filterFrames(HostSession &session, FrameStream &stream, uint32_t firstSourceFrame,
                  ProgressLine *progress, std::string &error) {
    // The first frame is read here: its size sets the format, and a pass that cannot start
    // leaves no thread waiting on the input.
    FrameImage first;
    if (!readNextFrame(stream, first, error)) {
        if (error.empty() && stream.rawIn)
            error = "raw input: empty: stdin ended before a first frame of " +
                    sizeText(stream.rawWidth, stream.rawHeight) + " pixels";
        return error.empty(); // no BMP files: no pass
    }
    const FilterPass pass(session, first.width, first.height);
    if (!pass.started) {
        error = pass.error;
        return false;
    }
    // The count of BMP files is known before the first is filtered.
    tellFramesStart(session, first.width, first.height, stream.rawIn ? 0 : stream.inputs.size());
    FrameRotation rotation;
    for (std::size_t k = 1; k < kFramesInRotation; ++k)
        rotation.spare.push(FrameImage{});
    std::thread reader(readFrames, std::ref(stream), std::ref(rotation));
    uint64_t written = 0;
    std::thread writer(writeFrames, std::cref(stream), std::ref(rotation), progress,
                       std::ref(written));
    runFilter(session, rotation, std::move(first), firstSourceFrame);
    rotation.filtered.close();
    writer.join();
    rotation.spare.close(); // the reader may wait for a frame the writer no longer returns
    reader.join();
    if (progress)
        endProgress(*progress, written, ProgressClock::now());
    error = rotation.failure.message();
    if (error.empty())
        tellFramesDone(session, written);
    return !rotation.failure.failed();
}

} // namespace tavrel
