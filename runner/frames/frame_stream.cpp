/*
 * Carries the frames of a run in and out, over pairs of BMP files or over a raw pipe; a non-null
 * rawIn selects the raw path in each call. A stream is built by one of the two factory functions,
 * may then be previewed, and is read frame by frame while filtered frames are written by index.
 * Reading and previewing change next and readAhead, while writing changes nothing in the stream,
 * so the two sides share no changing state. Previews belong before the first readNextFrame, since
 * an index counts from the front of the queue.
 */
#include "runner/frames/frame_stream.h"

#include "runner/frames/bmp_file.h"
#include "runner/system/file_system.h"
#include "runner/system/interrupt_watch.h"

#include <cerrno>
#include <cstring>
#include <new>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif
#ifdef __linux__
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace tavrel {

namespace {

#ifdef __linux__
// A frame is megabytes; the 64 KiB a pipe holds by default would wake both ends a hundred
// times for each one.
void enlargePipeBuffer(std::FILE *file) {
    const int fd = fileno(file);
    struct stat status;
    // Regular files and terminals have no pipe buffer to resize, so they are left as they are.
    if (fstat(fd, &status) != 0 || !S_ISFIFO(status.st_mode))
        return;
    // Ask for 1 MiB, lowered to the system's limit where that is smaller: a request above the
    // limit fails for an ordinary user instead of being cut down, and the pipe would keep its old
    // size.
    long size = 1 << 20;
    if (std::FILE *limit = std::fopen("/proc/sys/fs/pipe-max-size", "r")) {
        long maximum = 0;
        if (std::fscanf(limit, "%ld", &maximum) == 1 && maximum < size)
            size = maximum;
        std::fclose(limit);
    }
    fcntl(fd, F_SETPIPE_SZ, static_cast<int>(size)); // a smaller buffer still works
}
#endif

// Widened before multiplying, so the product is not computed in 32 bits; 1920x1080 gives 8294400
// bytes.
std::size_t rawFrameBytes(const FrameStream &stream) {
    return static_cast<std::size_t>(stream.rawWidth) * static_cast<std::size_t>(stream.rawHeight) *
           4;
}

// One read of the whole frame: the C library fills a large request straight from the file.
bool readRawFrame(FrameStream &stream, FrameImage &frame, std::string &error) {
    frame.width = stream.rawWidth;
    frame.height = stream.rawHeight;
    frame.topRowFirst = true;
    try {
        frame.pixels.resize(static_cast<std::size_t>(stream.rawWidth) *
                            static_cast<std::size_t>(stream.rawHeight));
    } catch (const std::bad_alloc &) {
        error = "raw input: no memory for a frame of " +
                sizeText(stream.rawWidth, stream.rawHeight) + " pixels";
        return false;
    }
    const std::size_t bytes = rawFrameBytes(stream);
    // fread blocks until the frame is full, the input ends or an error occurs, so a pipe
    // delivering small pieces still yields whole frames.
    const std::size_t got = std::fread(frame.pixels.data(), 1, bytes, stream.rawIn);
    if (got == bytes) {
        ++stream.next;
        return true;
    }
    // Nothing read and no error is the regular end: error stays empty, as the callers cleared it.
    // With 4x2 frames of 32 bytes, 20 leftover bytes are reported as "20 of 32".
    if (std::ferror(stream.rawIn))
        error = std::string("raw input: read failed: ") + std::strerror(errno);
    else if (got > 0)
        error = "raw input: the last frame is short: " + std::to_string(got) + " of " +
                std::to_string(bytes) + " bytes after " + std::to_string(stream.next) +
                " whole frames";
    return false;
}

} // namespace

FrameStream bmpFileStream(const std::vector<std::string> &inputs,
                          const std::vector<std::string> &outputs) {
    FrameStream stream;
    stream.inputs = inputs;
    stream.outputs = outputs;
    return stream;
}

FrameStream rawVideoStream(std::FILE *in, std::FILE *out, int32_t width, int32_t height) {
#ifdef _WIN32
    _setmode(_fileno(in), _O_BINARY);
    _setmode(_fileno(out), _O_BINARY);
#endif
#ifdef __linux__
    enlargePipeBuffer(in);
    enlargePipeBuffer(out);
#endif
    FrameStream stream;
    stream.rawIn = in;
    stream.rawOut = out;
    stream.rawWidth = width;
    stream.rawHeight = height;
    return stream;
}

bool readNextFrame(FrameStream &stream, FrameImage &frame, std::string &error) {
    error.clear();
    // Queued frames were counted in next when they were read, so next is not raised again here.
    if (!stream.readAhead.empty()) {
        frame = std::move(stream.readAhead.front());
        stream.readAhead.pop_front();
        return true;
    }
    if (stream.rawIn)
        return readRawFrame(stream, frame, error);
    if (stream.next >= stream.inputs.size())
        return false;
    // next moves on even if the file cannot be read, so another call would go on to the following
    // input.
    return readBmp(stream.inputs[stream.next++], frame, error);
}

bool readPreviewFrame(FrameStream &stream, std::size_t index, FrameImage &frame,
                      std::string &error) {
    error.clear();
    if (!stream.rawIn)
        return index < stream.inputs.size() && readBmp(stream.inputs[index], frame, error);
    // With an empty queue, index 2 reads three frames. Those read before a failure or the end stay
    // queued for the pass.
    while (stream.readAhead.size() <= index) {
        FrameImage next;
        if (!readRawFrame(stream, next, error))
            return false;
        stream.readAhead.push_back(std::move(next));
    }
    // A copy, because the queued frame must still be delivered to the pass.
    frame = stream.readAhead[index];
    return true;
}

bool writeFilteredFrame(const FrameStream &stream, std::size_t index, const FrameImage &frame,
                        std::string &error) {
    if (!stream.rawIn) {
        // A file half written when the run is interrupted is no output.
        const std::string &path = stream.outputs[index];
        // Registered before the file is created, so no interrupt finds a partial file
        // unregistered; withdrawn whether or not the write succeeded.
        removeOnInterrupt(path);
        const bool written = writeBmp(path, frame, 32, error);
        forgetOnInterrupt(path);
        return written;
    }
    // Flushed frame by frame, so that the next program in the pipe gets each one at once.
    std::string reason;
    // The byte count comes from the stream's size, not the frame's, so the frame must hold at
    // least rawWidth x rawHeight pixels.
    if (!writeFully(stream.rawOut, frame.pixels.data(), rawFrameBytes(stream), reason)) {
        error = "raw output: write failed: " + reason;
        return false;
    }
    return true;
}

} // namespace tavrel
