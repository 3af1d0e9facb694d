#pragma once

// H.264 packets as the smart job sees them: whether one is an IDR picture, where decoding can
// begin with nothing before it, and a segment's packet from x264 (Annex B) put into the framing
// of the stream it joins, its IDR picture's idr_pic_id changed where it must differ from a
// neighbour's.

#include "runner/video/h264_nal_units.h"
#include "runner/video/h264_parameter_sets.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrel {

// True when the packet's first slice is one of an IDR picture.
bool isIdrPacket(const uint8_t *data, size_t size, NalFraming framing);

// The parameter sets a packet carries, added to (or replacing those of the same id in) sets.
// False when one does not parse.
bool takeParameterSets(const std::vector<NalUnit> &units, std::vector<H264Sps> &sequenceSets,
                       std::vector<H264Pps> &pictureSets);

// x264's packet (Annex B) in framing, its IDR slices given idr_pic_id newId where newId >= 0.
// sets: those the packet's slices name, its own in-band sets taken in. False when a unit is too
// large for the framing's length field or a slice cannot be rewritten.
bool reframePacket(const uint8_t *data, size_t size, NalFraming framing, int newId,
                   std::vector<H264Sps> &sequenceSets, std::vector<H264Pps> &pictureSets,
                   std::vector<uint8_t> &out);

} // namespace tavrel
