#pragma once

// The parameter sets a container keeps for an H.264 stream (its extradata): an avcC record (MP4,
// QuickTime, Matroska), which also gives the size of the samples' length fields, or the units
// in Annex B framing (MPEG-TS, raw streams).

#include "runner/video/h264_nal_units.h"

#include <cstdint>
#include <vector>

namespace tavrel {

struct H264StreamHeaders {
    NalFraming framing;                                          // of the stream's samples
    std::vector<std::vector<uint8_t>> sequenceSets, pictureSets; // each a whole NAL unit
    // Of an avcC record: its profile, compatibility and level bytes, and what follows the
    // picture sets (the chroma format and bit depths of the high profiles), as they were.
    uint8_t profile = 0, compatibility = 0, level = 0;
    std::vector<uint8_t> extension;
};

// False when extradata is neither a whole avcC record nor Annex B data. Empty extradata is an
// Annex B stream whose sets come only with its samples.
bool readStreamHeaders(const uint8_t *extradata, size_t size, H264StreamHeaders &headers);

// The headers again as extradata in their framing: an avcC record or Annex B units.
std::vector<uint8_t> streamHeaderBytes(const H264StreamHeaders &headers);

} // namespace tavrel
