// The segments the smart job encodes again, planned on indexes of packets made here: groups of
// pictures of every shape, windows at both ends and past them, and the layouts it cannot cut.

#include "runner/video/smart_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace tavrel {

namespace {

// Packets in decode order: each one's pts, and 'S' where decoding can begin, '.' elsewhere.
PacketIndex indexOf(const std::vector<int64_t> &pts, const std::string &starts) {
    PacketIndex index;
    for (std::size_t k = 0; k < pts.size(); ++k) {
        IndexedPacket packet;
        packet.pts = pts[k];
        packet.dts = static_cast<int64_t>(k);
        packet.key = packet.start = starts[k] == 'S';
        index.packets.push_back(packet);
    }
    index.shown.resize(pts.size());
    std::iota(index.shown.begin(), index.shown.end(), 0u);
    std::sort(index.shown.begin(), index.shown.end(),
              [&](uint32_t a, uint32_t b) { return pts[a] < pts[b]; });
    return index;
}

std::string segmentsText(const std::vector<Segment> &segments) {
    std::string text;
    for (const Segment &s : segments)
        text += "[" + std::to_string(s.firstPacket) + "," + std::to_string(s.endPacket) + ") " +
                std::to_string(s.firstFrame) + "-" + std::to_string(s.endFrame - 1) + " ";
    return text;
}

TEST(SmartPlan, CutsAtTheStartsAroundTheFramesOrSaysWhyNot) {
    const std::vector<int64_t> ten = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Closed groups with B-frames: I0 P3 B1 B2, I4 P7 B5 B6, I8 P11 B9 B10.
    const std::vector<int64_t> bFrames = {0, 3, 1, 2, 4, 7, 5, 6, 8, 11, 9, 10};
    struct Case {
        const char *what;
        PacketIndex index;
        uint64_t first, last;
        std::string segments; // or why not
    };
    const std::vector<Case> cases = {
        {"intra: the frames themselves", indexOf(ten, "SSSSSSSSSS"), 3, 5, "[3,6) 3-5 "},
        {"intra, from frame 0", indexOf(ten, "SSSSSSSSSS"), 0, 0, "[0,1) 0-0 "},
        {"intra, to the last frame and past it", indexOf(ten, "SSSSSSSSSS"), 8, 400, "[8,10) 8-9 "},
        {"past the last frame", indexOf(ten, "SSSSSSSSSS"), 10, 12, ""},
        {"no frame", indexOf(ten, "SSSSSSSSSS"), 5, 4, ""},
        {"inside one group", indexOf(ten, "S...S...S."), 5, 6, "[4,8) 4-7 "},
        {"over the join of two groups", indexOf(ten, "S...S...S."), 3, 4, "[0,8) 0-7 "},
        {"in the last, short group", indexOf(ten, "S...S...S."), 9, 9, "[8,10) 8-9 "},
        {"B-frames, shown out of decode order", indexOf(bFrames, "S...S...S..."), 6, 6,
         "[4,8) 4-7 "},
        {"no start before the frames", indexOf(ten, "....S....."), 2, 5,
         "no frame before frame 2 where decoding can begin"},
        {"no start, but the frames after one", indexOf(ten, "....S....."), 6, 7, "[4,10) 4-9 "},
        {"a group's frame shown among the group before's", indexOf({0, 2, 3, 1, 4, 5}, "S.S.S."), 3,
         3,
         "frames around frame 1 are shown among frames of packets decoded apart from them (open "
         "groups of pictures)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Segment> segments;
        std::string why;
        const bool planned = planSegments(c.index, c.first, c.last, segments, why);
        EXPECT_EQ(planned ? segmentsText(segments) : why, c.segments);
    }
}

} // namespace

} // namespace tavrel
