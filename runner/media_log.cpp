/*
 * Takes over FFmpeg's log and keeps the text of the latest error under a mutex, since messages may
 * come from several threads. The callback must be installed first, and the stored error cleared
 * before each call to be explained, or an older error would be given as its reason.
 */
#include "runner/media_log.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

std::mutex loggedMutex;
std::string lastError;

void keepErrors(void *, int level, const char *format, va_list arguments) {
    // FFmpeg's levels grow as messages get less serious, so warnings and chatter are dropped here.
    if (level > AV_LOG_ERROR)
        return;
    char text[1024];
    std::vsnprintf(text, sizeof text, format, arguments);
    std::string message(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    // A message of nothing but newlines and spaces must not replace a real error.
    if (message.empty())
        return;
    std::lock_guard<std::mutex> lock(loggedMutex);
    lastError = message;
}

} // namespace

void startMediaLog() {
    av_log_set_callback(keepErrors);
}

void clearLoggedError() {
    std::lock_guard<std::mutex> lock(loggedMutex);
    lastError.clear();
}

std::string loggedError() {
    std::lock_guard<std::mutex> lock(loggedMutex);
    return lastError;
}

std::string mediaErrorText(int code) {
    const std::string logged = loggedError();
    if (!logged.empty())
        return logged;
    char text[AV_ERROR_MAX_STRING_SIZE] = "";
    av_strerror(code, text, sizeof text);
    return text;
}
