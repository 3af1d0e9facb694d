#pragma once

// The fields of H.264 sequence and picture parameter sets that say how a stream was coded:
// enough to encode a stretch of it again the same way and to read its slice headers.

#include "runner/video/h264_nal_units.h"

#include <cstdint>
#include <vector>

namespace tavrel {

struct H264Sps {
    int id = 0;
    int profile = 0;     // profile_idc
    int constraints = 0; // the constraint_set flags, set0 the highest bit of the byte
    int level = 0;       // level_idc
    int chromaFormat = 1;
    bool separateColourPlanes = false;
    int lumaBits = 8;
    int chromaBits = 8;
    int log2MaxFrameNum = 4;
    int pocType = 0;
    int log2MaxPocLsb = 4;
    bool deltaPocAlwaysZero = false;
    int maxRefFrames = 0;
    int widthInMbs = 0;
    int heightInMapUnits = 0;
    bool frameMbsOnly = true;
    bool mbAdaptive = false; // MBAFF
    bool direct8x8 = false;
    // VUI, where present.
    int sarWidth = 0, sarHeight = 0; // 0: unspecified
    bool fullRange = false;
    int primaries = 2, transfer = 2, matrix = 2; // 2: unspecified
    int chromaLocation = -1;                     // of the top field; -1: not given
    bool picStruct = false;                      // pic_timing SEIs say how frames are shown
    bool restricted = false;                     // the two below are given
    int reorderFrames = 0;                       // max_num_reorder_frames
    int decodeBuffer = 0;                        // max_dec_frame_buffering
};

struct H264Pps {
    int id = 0;
    int spsId = 0;
    bool cabac = false;
    bool bottomFieldPoc = false; // bottom_field_pic_order_in_frame_present_flag
    int sliceGroups = 1;
    bool weightedPrediction = false;
    int weightedBipred = 0;
    bool deblockingControl = false;
    bool redundantPictureCount = false;
    bool transform8x8 = false;
};

// False when the unit is not a parameter set of that kind or ends inside it.
bool parseSps(const NalUnit &unit, H264Sps &sps);
// sets: the sequence parameter sets known, one of which the picture set names.
bool parsePps(const NalUnit &unit, const std::vector<H264Sps> &sets, H264Pps &pps);

const H264Sps *findSps(const std::vector<H264Sps> &sets, int id);
const H264Pps *findPps(const std::vector<H264Pps> &sets, int id);

} // namespace tavrel
