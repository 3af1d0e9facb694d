#pragma once

// The input's video packets as the container holds them, read without decoding: what the smart
// job plans its segments on. A few dozen bytes a packet, so that an hour of video takes a few MB.

#include "runner/video/media_handles.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavrel {

struct IndexedPacket {
    int64_t pts = AV_NOPTS_VALUE; // in the stream's time base, as the file has them
    int64_t dts = AV_NOPTS_VALUE;
    int64_t duration = 0;
    uint32_t size = 0;
    bool key = false;   // the container's key frame flag
    bool start = false; // decoding can begin here, without any earlier packet
};

struct PacketIndex {
    std::vector<IndexedPacket> packets; // in decode order, as read
    // For each frame in presentation order, the packet (its place in packets) that holds it.
    std::vector<uint32_t> shown;
    // The bytes of the first key frame's packet, for the settings a family reads from the stream.
    std::vector<uint8_t> firstKeyFrame;
};

// Whether decoding can begin at this packet, which the container flags as a key frame.
using StartCheck = std::function<bool(const AVCodecParameters &video, const AVPacket &packet)>;

// Reads every packet of the file's video stream number streamIndex (its first video stream, as
// openMediaInput picks it). False with error when the file cannot be read to its end, or its
// packets have no times to put them in presentation order. With keyFramesOnly, the reading
// stops at the first packet that is not a key frame, and false comes with error empty.
bool indexPackets(const std::string &path, int streamIndex, const StartCheck &startsDecoding,
                  bool keyFramesOnly, PacketIndex &index, std::string &error);

} // namespace tavrel
