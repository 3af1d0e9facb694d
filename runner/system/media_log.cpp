#include "runner/system/media_log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace tavrel {

namespace {

// One lock for every log: errors are rare, and a message must not land in a log being
// destroyed.
struct Logs {
    std::mutex mutex;
    std::vector<MediaLog *> live;
};

Logs &logs() {
    static Logs all;
    return all;
}

thread_local MediaLog *workingFor = nullptr;

bool isLive(const Logs &all, const MediaLog *log) {
    return log && std::find(all.live.begin(), all.live.end(), log) != all.live.end();
}

// The log of a context: a codec's or a file's is the one attached to it, if any (only the
// runner sets their opaque; the libraries' own, such as a demuxer's parsers, have none); any
// other's is the one its thread works for.
MediaLog *logOf(void *context) {
    const AVClass *kind = context ? *static_cast<const AVClass *const *>(context) : nullptr;
    if (kind && kind == avcodec_get_class())
        return static_cast<MediaLog *>(static_cast<AVCodecContext *>(context)->opaque);
    if (kind && kind == avformat_get_class())
        return static_cast<MediaLog *>(static_cast<AVFormatContext *>(context)->opaque);
    return workingFor;
}

void keepErrors(void *context, int level, const char *format, va_list arguments) {
    if (level > AV_LOG_ERROR)
        return;
    char text[1024];
    std::vsnprintf(text, sizeof text, format, arguments);
    const std::string piece(text);
    Logs &all = logs();
    std::lock_guard<std::mutex> lock(all.mutex);
    MediaLog *log = logOf(context);
    if (!isLive(all, log) || piece.empty())
        return;
    log->lastError = log->lineOpen ? log->lastError + piece : piece;
    log->lineOpen = piece.back() != '\n';
}

std::string trimmed(std::string message) {
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return message;
}

} // namespace

MediaLog::MediaLog() {
    Logs &all = logs();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.live.push_back(this);
}

MediaLog::~MediaLog() {
    Logs &all = logs();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.live.erase(std::remove(all.live.begin(), all.live.end(), this), all.live.end());
}

void startMediaLog() {
    av_log_set_callback(keepErrors);
}

void attachMediaLog(AVCodecContext &context, MediaLog &log) {
    context.opaque = &log;
}

void attachMediaLog(AVFormatContext &context, MediaLog &log) {
    context.opaque = &log;
}

void clearLoggedError(MediaLog &log) {
    std::lock_guard<std::mutex> lock(logs().mutex);
    log.lastError.clear();
    log.lineOpen = false;
    workingFor = &log;
}

std::string loggedError(MediaLog &log) {
    std::lock_guard<std::mutex> lock(logs().mutex);
    return trimmed(log.lastError);
}

std::string mediaErrorText(MediaLog &log, int code) {
    const std::string logged = loggedError(log);
    if (!logged.empty())
        return logged;
    char text[AV_ERROR_MAX_STRING_SIZE] = "";
    av_strerror(code, text, sizeof text);
    return text;
}

} // namespace tavrel
