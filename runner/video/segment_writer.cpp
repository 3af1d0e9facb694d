/*
 * Encodes each planned segment with an encoder of its own and writes copied packets to the same
 * output. The first picture after a finished segment opens the next encoder, further pictures feed
 * it, and endSegment drains it, checks that each picture gave a packet, and moves on. The caller
 * must end a segment before it sends pictures of the next, since nothing here compares a picture
 * with the segment's bounds.
 */
#include "runner/video/segment_writer.h"

namespace tavrel {

namespace {

// Sends the picture (null: the end) and writes every packet the encoder has ready.
bool encode(SegmentWriter &writer, AVFrame *picture, std::string &error) {
    SegmentState &state = writer.state;
    return encodeInto(
        *state.encoder, *state.log, picture,
        [&](AVPacket &packet, std::string &failure) {
            // rewritePacket gets the state with the queued times, which endSegment expects to find
            // used up. A packet is counted only once it is written.
            if (!writer.family.rewritePacket(writer.setup, state, packet, failure) ||
                !writeVideoPacket(writer.output, packet, writer.setup.input.video->time_base,
                                  failure))
                return false;
            ++state.packetsWritten;
            return true;
        },
        error);
}

} // namespace

bool writeSegmentPicture(SegmentWriter &writer, AVFrame &picture, const PacketTimes &times,
                         std::string &error) {
    SegmentState &state = writer.state;
    if (!writer.open) {
        if (writer.next >= writer.setup.segments.size()) {
            error = "the decoder gave more pictures than the segments hold";
            return false;
        }
        // Starts from a clean state, so that no times or packet count carry over from the segment
        // before.
        state = SegmentState{};
        // Points into the setup's list, which must not change while the segment is open.
        state.segment = &writer.setup.segments[writer.next];
        if (!writer.family.openSegmentEncoder(writer.setup, state, error))
            return false;
        writer.open = true;
        writer.lastPts = AV_NOPTS_VALUE;
    }
    // Queued before encoding, as the encoder may hand out packets during this same call.
    state.times.push_back(times);
    const AVCodecContext &encoder = *state.encoder;
    if (picture.pts != AV_NOPTS_VALUE) {
        // Rounded into a coarser time base, each picture still comes after the one before.
        picture.pts =
            av_rescale_q(picture.pts, writer.setup.input.video->time_base, encoder.time_base);
        // For example, from milliseconds into 1/30 s, times 33 and 34 both round to 1, so the
        // second becomes 2.
        if (writer.lastPts != AV_NOPTS_VALUE && picture.pts <= writer.lastPts)
            picture.pts = writer.lastPts + 1;
        writer.lastPts = picture.pts;
    }
    return encode(writer, &picture, error);
}

bool endSegment(SegmentWriter &writer, std::string &error) {
    if (!writer.open) {
        error = "a segment ended before its first picture";
        return false;
    }
    if (!encode(writer, nullptr, error))
        return false;
    SegmentState &state = writer.state;
    // Times left over are pictures that got no packet: 3 packets written and 1 time left are
    // reported as 3 packets for 4 pictures.
    if (!state.times.empty()) {
        error = "the encoder " + std::string(state.encoder->codec->name) + " gave " +
                std::to_string(state.packetsWritten) + " packets for " +
                std::to_string(state.packetsWritten + state.times.size()) + " pictures";
        return false;
    }
    state.encoder.reset();
    writer.open = false;
    ++writer.next;
    return true;
}

bool writeCopiedVideoPacket(SegmentWriter &writer, AVPacket &packet, std::string &error) {
    return writeVideoPacket(writer.output, packet, writer.setup.input.video->time_base, error);
}

} // namespace tavrel
