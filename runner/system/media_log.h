#pragma once

// FFmpeg's libraries report through a log of their own, from any of their threads. The runner
// keeps it off the terminal and keeps the errors about each object it works on (a file read, a
// decoder, an encoder, a file written) in a log of that object's own. Its last error is often the
// most precise reason a failure has ("moov atom not found"), and a failure is told with the
// message of the object that failed, whatever the others log on other threads meanwhile.

#include <string>

struct AVCodecContext;
struct AVFormatContext;

namespace tavrel {

// The errors logged about one object: those of the codec and file contexts attached to it,
// wherever they are logged from (a frame-threaded decoder logs from copies of its context, which
// carry the attachment), and those of other kinds of context (a scaler, a file's I/O, a muxer's
// bitstream filter) logged on a thread after its last clearLoggedError of this log. Known to the
// log from construction to destruction, so a context may outlive its log.
struct MediaLog {
    MediaLog();
    ~MediaLog();
    MediaLog(const MediaLog &) = delete;
    MediaLog &operator=(const MediaLog &) = delete;

    // Guarded by the log's own lock.
    std::string lastError;
    bool lineOpen = false; // the libraries log a line in pieces
};

void startMediaLog();

void attachMediaLog(AVCodecContext &context, MediaLog &log);
void attachMediaLog(AVFormatContext &context, MediaLog &log);

// Forgets the error logged last, before a call whose failure is to be explained; messages of
// unattached contexts on the calling thread go to log from now on.
void clearLoggedError(MediaLog &log);

// Why a call of the libraries failed with code: the error logged since clearLoggedError, or
// else the text of the code ("No such file or directory").
std::string mediaErrorText(MediaLog &log, int code);

// The error logged since clearLoggedError; empty if none.
std::string loggedError(MediaLog &log);

} // namespace tavrel
