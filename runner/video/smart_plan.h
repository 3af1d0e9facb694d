#pragma once

// Which of the input's video packets the smart job decodes and encodes again: the groups of
// packets, each from a packet where decoding can begin to the next such packet, that hold a
// frame the filter can change. Every other packet is copied.

#include "runner/video/packet_index.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavrel {

// Packets firstPacket to endPacket (excluded) in decode order, which hold the frames firstFrame
// to endFrame (excluded) in presentation order and no other.
struct Segment {
    uint32_t firstPacket = 0;
    uint32_t endPacket = 0;
    uint32_t firstFrame = 0;
    uint32_t endFrame = 0;
};

// The segments that hold the input's frames first to last (from 0 in presentation order, both
// included; none when first > last), in order. False with why (one line, for the user) when
// they cannot be cut out: no packet where decoding can begin before the first of them, or
// frames of other packets shown among theirs.
bool planSegments(const PacketIndex &index, uint64_t first, uint64_t last,
                  std::vector<Segment> &segments, std::string &why);

} // namespace tavrel
