#pragma once

// The smart job's video: the pictures of each segment through an encoder of the codec family's
// of its own, opened at its first picture and emptied at its end, and the copied packets, each
// written as it comes, so that the stream keeps the input's order.

#include "runner/video/codec_family.h"
#include "runner/video/media_output.h"

#include <cstddef>
#include <string>

namespace tavrel {

struct SegmentWriter {
    const SmartSetup &setup;
    const CodecFamily &family;
    MediaOutput &output;
    SegmentState state;
    std::size_t next = 0; // the segment the next picture belongs to
    bool open = false;
    int64_t lastPts = AV_NOPTS_VALUE; // of the last picture encoded, in the encoder's time base
};

// A picture of the segment, in presentation order; times are those of the packet of the same
// place in the segment's decode order.
bool writeSegmentPicture(SegmentWriter &writer, AVFrame &picture, const PacketTimes &times,
                         std::string &error);

// After the segment's last picture: what its encoder holds, written.
bool endSegment(SegmentWriter &writer, std::string &error);

// A packet of the input's video, as it is.
bool writeCopiedVideoPacket(SegmentWriter &writer, AVPacket &packet, std::string &error);

} // namespace tavrel
