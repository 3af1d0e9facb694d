#pragma once

// The start of an H.264 slice header, and the one change the smart job makes to a slice: the
// idr_pic_id of an IDR picture, which must differ from that of an IDR picture right before or
// after it in decode order, or a decoder may take the two for one picture.

#include "runner/video/h264_nal_units.h"
#include "runner/video/h264_parameter_sets.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrel {

struct H264SliceStart {
    int sliceType = 0; // 0 to 9, as coded
    int ppsId = 0;
    bool fieldPicture = false;
    int idrPicId = -1; // -1: not an IDR slice
    // Where idr_pic_id lies in the unescaped payload (after the header byte), in bits.
    size_t idrPicIdBegin = 0, idrPicIdEnd = 0;
};

// The payload of the slice's unit without emulation prevention, and its start. False when it is
// no slice, names a set not given or ends early.
bool parseSliceStart(const NalUnit &unit, const std::vector<H264Sps> &sequenceSets,
                     const std::vector<H264Pps> &pictureSets, std::vector<uint8_t> &payload,
                     H264SliceStart &slice);

// The IDR slice unit again with idr_pic_id set to id, every other bit as it was; false when
// the unit is not an IDR slice this can rewrite (slice groups).
bool rewriteIdrPicId(const NalUnit &unit, const std::vector<H264Sps> &sequenceSets,
                     const std::vector<H264Pps> &pictureSets, uint32_t id,
                     std::vector<uint8_t> &rewritten);

// The first slice of an access unit and its idr_pic_id, -1 for a picture that is not IDR.
// False when the units hold no slice whose start can be read.
bool firstSliceOf(const std::vector<NalUnit> &units, const std::vector<H264Sps> &sequenceSets,
                  const std::vector<H264Pps> &pictureSets, H264SliceStart &slice);

} // namespace tavrel
