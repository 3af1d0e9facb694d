#pragma once

// How x264 encodes a stretch of an H.264 stream again so that it plays among the stream's own
// packets: the input's profile, level and coding tools, read from its parameter sets; no more
// pictures held back for reordering than the input's times leave room for; parameter sets of an
// id of their own, in every segment's first packet; one IDR picture at the segment's start and
// no other key picture inside it.

#include "runner/video/encoder_table.h"
#include "runner/video/h264_parameter_sets.h"

#include <string>
#include <vector>

namespace tavrel {

struct H264SegmentShape {
    int reorderDepth = 0; // the most pictures the input's times let be decoded ahead of one shown
    int keyint = 1;       // the longest segment, in pictures: x264 starts none inside one
    int setId = 0;        // of the segments' sequence and picture parameter sets
};

// x264's options (libx264's own and its x264-params) that encode a segment of a stream with
// these parameter sets. False with why when x264 cannot write the stream's profile.
bool x264SegmentOptions(const H264Sps &sps, const H264Pps &pps, const H264SegmentShape &shape,
                        std::vector<CodecOption> &options, std::string &why);

// The highest id no given set has, for the segments' parameter sets (x264 gives its picture set
// the id of its sequence set); -1 when every one is taken. Encoders number their sets from 0,
// so a set that only comes with the input's packets, unseen in its header, is not likely to
// have it either.
int freeParameterSetId(const std::vector<H264Sps> &sequenceSets,
                       const std::vector<H264Pps> &pictureSets);

} // namespace tavrel
