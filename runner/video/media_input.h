#pragma once

// The file a media job reads: its first video stream decoded, every other stream's packets as
// they are, and the checks that tell a file cut short from one that ends.

#include "runner/system/media_log.h"
#include "runner/video/media_handles.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace tavrel {

struct MediaInput {
    MediaLog log; // of the file: its demuxer, its reading and parsing
    MediaLog decoderLog;
    std::string path;
    InputPtr format;
    AVStream *video = nullptr;
    CodecContextPtr decoder;
    uint64_t expectedFrames = 0; // the container's count or an estimate from its duration; 0 none
};

// Opens the file, picks its first video stream that is not a cover picture and opens its
// decoder on threads of its own. Reading gives up as soon as stop is set.
bool openMediaInput(const std::string &path, const std::atomic<bool> &stop, MediaInput &input,
                    std::string &error);

// What becomes of a packet of the video: decoded; decoded as the last of a run of packets, after
// which the decoder gives every picture it holds and starts afresh at the next; taken by the
// handler (moved out), not decoded; or the reading stops.
enum class VideoPacketUse { Decode, DecodeLast, Taken, Stop };

struct MediaInputHandlers {
    // Each decoded picture of the video stream, in presentation order, with its pts set (in the
    // stream's time base). false stops the reading.
    std::function<bool(FramePtr picture)> picture;
    // Where set, each packet of the video, its times moved as the pictures' are, before it is
    // decoded; else each is decoded.
    std::function<VideoPacketUse(AVPacket &packet)> videoPacket;
    // Each packet of the other streams, as read. false stops the reading.
    std::function<bool(AVPacket &packet)> otherPacket;
    // Corrupt data that the demuxer or the decoder skipped or concealed; the reading goes on, as
    // ffmpeg's does.
    std::function<void(const std::string &warning)> warning;
};

// Reads the input to its end. false when a handler stopped it (error left empty) or on a
// failure: a read error, data the decoder refuses, or a file cut short: one whose data ends
// inside a packet, or before the frames or the length its container gives (error says how far
// it got).
//
// Every stream's times are handed on as the file has them, but moved so that a file that
// starts before zero starts at zero, and so that no video or audio stream goes back in time,
// nor, in a container whose times may jump (a broadcast's MPEG-TS), forward by more than
// kLongestTimeJump: each frame keeps its place after the one before.
bool readMediaInput(MediaInput &input, const MediaInputHandlers &handlers, std::string &error);

constexpr int64_t kLongestTimeJump = 10 * 1000000; // in microseconds, AV_TIME_BASE

} // namespace tavrel
