#pragma once

// The idr_pic_id of one of the input's IDR pictures, read from the file again: an IDR picture
// the smart job writes next to it must have another.

#include "runner/video/h264_nal_units.h"
#include "runner/video/h264_parameter_sets.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavrel {

// The idr_pic_id of the picture of stream streamIndex at pts (as the file has it); -1 when it
// is no IDR picture, cannot be found or read. sets: the stream's parameter sets as its header
// gives them.
int idrPicIdAt(const std::string &path, int streamIndex, int64_t pts, NalFraming framing,
               const std::vector<H264Sps> &sequenceSets, const std::vector<H264Pps> &pictureSets);

} // namespace tavrel
