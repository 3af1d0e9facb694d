#pragma once

// The NAL units of H.264 data, in either of its two framings: each unit after a start code
// (Annex B, as MPEG-TS carries it), or each after its length in a few bytes (as MP4, QuickTime
// and Matroska store samples, the avcC record giving that length's size).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrel {

struct NalUnit {
    const uint8_t *data = nullptr; // from its header byte
    size_t size = 0;
};

enum H264NalType : int {
    kNalSlice = 1,
    kNalIdrSlice = 5,
    kNalSei = 6,
    kNalSps = 7,
    kNalPps = 8,
    kNalDelimiter = 9,
};

inline int nalType(const NalUnit &unit) {
    return unit.size ? unit.data[0] & 0x1F : 0;
}

// How a stream's samples are framed: lengthSize 0 is Annex B, else 1, 2 or 4.
struct NalFraming {
    int lengthSize = 0;
};

// The units of data; false when a length runs past its end or a length field is cut short.
bool splitNalUnits(const uint8_t *data, size_t size, NalFraming framing,
                   std::vector<NalUnit> &units);

// A unit added to out in that framing. False when its size does not fit the length field.
bool appendNalUnit(std::vector<uint8_t> &out, const uint8_t *unit, size_t size, NalFraming framing);

} // namespace tavrel
