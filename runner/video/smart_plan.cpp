#include "runner/video/smart_plan.h"

#include <algorithm>

namespace tavrel {

namespace {

std::string frameText(uint64_t frame) {
    return "frame " + std::to_string(frame);
}

} // namespace

bool planSegments(const PacketIndex &index, uint64_t first, uint64_t last,
                  std::vector<Segment> &segments, std::string &why) {
    segments.clear();
    const auto count = static_cast<uint32_t>(index.packets.size());
    if (count == 0 || first > last || first >= count)
        return true;
    last = std::min<uint64_t>(last, count - 1);
    std::vector<uint32_t> rank(count); // each packet's place in presentation order
    for (uint32_t k = 0; k < count; ++k)
        rank[index.shown[k]] = k;

    // The groups of packets, each from one where decoding begins to the next, in decode order;
    // those holding one of the frames, joined where they follow one another.
    uint32_t groupStart = 0;
    for (uint32_t packet = 0; packet <= count; ++packet) {
        if (packet < count && (packet == 0 || !index.packets[packet].start))
            continue;
        const uint32_t end = packet;
        uint32_t lowest = count, highest = 0;
        for (uint32_t k = groupStart; k < end; ++k) {
            lowest = std::min(lowest, rank[k]);
            highest = std::max(highest, rank[k]);
        }
        const bool touched = highest >= first && lowest <= last;
        if (touched && !index.packets[groupStart].start) {
            why = "no frame before " + frameText(std::max<uint64_t>(first, lowest)) +
                  " where decoding can begin";
            return false;
        }
        if (touched && !segments.empty() && segments.back().endPacket == groupStart)
            segments.back().endPacket = end;
        else if (touched)
            segments.push_back({groupStart, end, 0, 0});
        groupStart = end;
    }
    // Each segment's frames must be shown one after the other, none of the copied among them.
    for (Segment &segment : segments) {
        uint32_t lowest = count, highest = 0;
        for (uint32_t k = segment.firstPacket; k < segment.endPacket; ++k) {
            lowest = std::min(lowest, rank[k]);
            highest = std::max(highest, rank[k]);
        }
        if (highest - lowest + 1 != segment.endPacket - segment.firstPacket) {
            why = "frames around " + frameText(lowest) +
                  " are shown among frames of packets decoded apart from them (open groups of "
                  "pictures)";
            return false;
        }
        segment.firstFrame = lowest;
        segment.endFrame = highest + 1;
    }
    return true;
}

} // namespace tavrel
