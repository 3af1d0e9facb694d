#pragma once

// What the smart job needs to know of a codec to encode part of a stream again and copy the
// rest, so that the whole plays as one stream: a codec family. Each family is a plain record of
// functions (keyframe_family.cpp for the intra-only codecs and others that cut at every key
// frame); codecFamilyOf picks one by the input's codec. A family sees the job through
// SmartSetup, and each segment through SegmentState:
//
//   startsDecoding     at indexing, for each packet flagged as a key frame
//   streamParameters   once, before anything is written: the output's video stream, or why the
//                      segments cannot join the copied packets (the job then runs whole)
//   openSegmentEncoder at each segment's first picture
//   rewritePacket      each packet that segment's encoder gives, before it is written
//
// The job cuts the stream into groups, each from a packet that startsDecoding accepts to the
// next, and encodes again the groups that hold a frame of the window (smart_plan.h); a family
// adds a codec by these four functions and a row in codec_family.cpp. The segment's pictures
// reach its encoder in presentation order with the times the input's decoder gave them (in the
// encoder's time base), each with the times of the input's packet of its place in decode order
// (SegmentState::times); the segment's packets are written in the input's video time base, among
// the copied packets, which keep their times, and the segment fails unless its encoder gave as
// many packets as it had pictures.

#include "runner/video/encoder_choice.h"
#include "runner/video/media_input.h"
#include "runner/video/packet_index.h"
#include "runner/video/smart_plan.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace tavrel {

// The times of a packet of the input, as the job read it (the input's video time base).
struct PacketTimes {
    int64_t pts = AV_NOPTS_VALUE;
    int64_t dts = AV_NOPTS_VALUE;
    int64_t duration = 0;
};

struct SmartSetup {
    const MediaInput &input;
    const AVOutputFormat &container;
    const EncoderChoice &choice; // the whole-file job's encoder, opened with its settings
    const PacketIndex &index;
    const std::vector<Segment> &segments;
};

struct SegmentState {
    const Segment *segment = nullptr;
    std::unique_ptr<MediaLog> log = std::make_unique<MediaLog>(); // the encoder's
    EncoderPtr encoder;
    // The times of the segment's packets in decode order, each as its picture reached the
    // encoder, the oldest first; rewritePacket takes one for each packet, and none is left at
    // the segment's end.
    std::deque<PacketTimes> times;
    uint64_t packetsWritten = 0;
};

struct CodecFamily {
    const char *name;
    // Whether decoding can begin at a packet flagged as a key frame, with no earlier packet.
    bool (*startsDecoding)(const AVCodecParameters &video, const AVPacket &packet);
    // The output's video stream, its parameters set from the input's. False with why (a line
    // for the user) when the segments' packets would not play among the copied ones.
    bool (*streamParameters)(const SmartSetup &setup, AVCodecParameters &parameters,
                             std::string &why);
    // Opens state.encoder for the segment state.segment.
    bool (*openSegmentEncoder)(const SmartSetup &setup, SegmentState &state, std::string &error);
    // A packet of the segment's encoder, in its time base, made one of the output's stream:
    // times in the input's video time base, bytes as the stream's parameters have them.
    bool (*rewritePacket)(const SmartSetup &setup, SegmentState &state, AVPacket &packet,
                          std::string &error);
};

// The family of the input's codec; null when the smart job does not know it.
const CodecFamily *codecFamilyOf(AVCodecID codec);

// Why the smart job does not cut a codec whose frames could be cut apart, as a line for the
// user; null for any other.
const char *whyNotCut(AVCodecID codec);

// The family of ProRes, DNxHD, Motion JPEG, FFV1 and the other lossless codecs, VP9, and any
// codec whose every packet is a key frame: each key frame starts decoding afresh.
const CodecFamily &keyframeFamily();

// The family of H.264, cut at IDR pictures (h264_family.cpp).
const CodecFamily &h264Family();

} // namespace tavrel
