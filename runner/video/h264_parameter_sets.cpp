/*
 * Walks the bit fields of sequence and picture parameter sets in stream order, keeping the values
 * the structs have room for and reading past the others. No field can be left out: each one's
 * position depends on all those before it, so an unread flag or code would shift everything that
 * follows. Escaping bytes are removed first, and the reader remembers a failure, which the parsers
 * report at the end. A picture set can be parsed only once its sequence set is known.
 */
#include "runner/video/h264_parameter_sets.h"

#include "runner/video/h264_bits.h"

namespace tavrel {

namespace {

// The profiles whose sequence sets say their chroma format and bit depths.
bool hasChromaFields(int profile) {
    for (int listed : {100, 110, 122, 244, 44, 83, 86, 118, 128, 138, 139, 134, 135})
        if (profile == listed)
            return true;
    return false;
}

void skipScalingList(BitReader &reader, int size) {
    int last = 8, next = 8;
    for (int k = 0; k < size; ++k) {
        // Each code is a difference from the last scale, modulo 256. A result of 0 ends the coded
        // part: with last at 8, a code of -8 gives next = 0, and from then on no more codes are
        // read though the loop runs out its count. The sum is made in 64 bits so that an extreme
        // code cannot overflow int.
        if (next != 0)
            next =
                static_cast<int>((last + int64_t{readSignedCode(reader)} + 256) % 256 + 256) % 256;
        last = next == 0 ? last : next;
    }
}

void skipScalingLists(BitReader &reader, int count) {
    // Each list has a flag saying whether it is present. The first six are 4x4 lists of 16
    // entries, the rest 8x8 lists of 64.
    for (int k = 0; k < count; ++k)
        if (readFlag(reader))
            skipScalingList(reader, k < 6 ? 16 : 64);
}

void skipHrd(BitReader &reader) {
    // The count is stored less one, so there is always at least one entry of two codes and a flag.
    const int count = 1 + readField(reader, 31);
    readBits(reader, 8); // bit rate and buffer size scales
    for (int k = 0; k < count; ++k) {
        readUnsignedCode(reader);
        readUnsignedCode(reader);
        readFlag(reader);
    }
    readBits(reader, 20); // the four lengths of the timing fields
}

// Sample aspect ratios by aspect_ratio_idc, from 1.
constexpr int kAspectRatios[16][2] = {{1, 1},    {12, 11}, {10, 11}, {16, 11}, {40, 33}, {24, 11},
                                      {20, 11},  {32, 11}, {80, 33}, {18, 11}, {15, 11}, {64, 33},
                                      {160, 99}, {4, 3},   {3, 2},   {2, 1}};

void readVui(BitReader &reader, H264Sps &sps) {
    if (readFlag(reader)) {
        const uint32_t ratio = readBits(reader, 8);
        // 255 means that width and height follow explicitly. 1 to 16 index the table, so 2 gives
        // 12:11; 0 and the values between leave both at 0, unspecified.
        if (ratio == 255) {
            sps.sarWidth = static_cast<int>(readBits(reader, 16));
            sps.sarHeight = static_cast<int>(readBits(reader, 16));
        } else if (ratio >= 1 && ratio <= 16) {
            sps.sarWidth = kAspectRatios[ratio - 1][0];
            sps.sarHeight = kAspectRatios[ratio - 1][1];
        }
    }
    if (readFlag(reader))
        readFlag(reader); // overscan_appropriate
    if (readFlag(reader)) {
        readBits(reader, 3); // video_format
        sps.fullRange = readFlag(reader);
        if (readFlag(reader)) {
            sps.primaries = static_cast<int>(readBits(reader, 8));
            sps.transfer = static_cast<int>(readBits(reader, 8));
            sps.matrix = static_cast<int>(readBits(reader, 8));
        }
    }
    if (readFlag(reader)) {
        sps.chromaLocation = readField(reader, 5);
        // The bottom field's location, read only to get past it.
        readUnsignedCode(reader);
    }
    if (readFlag(reader)) { // timing: num_units_in_tick, time_scale, fixed_frame_rate_flag
        readBits(reader, 32);
        readBits(reader, 32);
        readFlag(reader);
    }
    const bool nalHrd = readFlag(reader);
    if (nalHrd)
        skipHrd(reader);
    const bool vclHrd = readFlag(reader);
    if (vclHrd)
        skipHrd(reader);
    // Present once if either HRD block is, not once for each. Reading it without one would take
    // picStruct's bit instead.
    if (nalHrd || vclHrd)
        readFlag(reader); // low_delay_hrd_flag
    sps.picStruct = readFlag(reader);
    sps.restricted = readFlag(reader);
    if (sps.restricted) {
        readFlag(reader);
        for (int k = 0; k < 4; ++k)
            readUnsignedCode(reader);
        sps.reorderFrames = readField(reader, 16);
        sps.decodeBuffer = readField(reader, 16);
    }
}

// More macroblocks a side than any level has.
constexpr int kMostMbs = 1 << 12;

} // namespace

bool parseSps(const NalUnit &unit, H264Sps &sps) {
    if (nalType(unit) != kNalSps)
        return false;
    // The type test above also rules out an empty unit, whose type is 0, so size - 1 cannot wrap.
    const std::vector<uint8_t> payload = unescapedPayload(unit.data + 1, unit.size - 1);
    BitReader reader = bitReaderOf(payload);
    // Starts from the defaults, as fields absent from the stream are never assigned: a main
    // profile set (77) keeps chroma format 1 and 8 bits.
    sps = H264Sps{};
    sps.profile = static_cast<int>(readBits(reader, 8));
    sps.constraints = static_cast<int>(readBits(reader, 8));
    sps.level = static_cast<int>(readBits(reader, 8));
    sps.id = readField(reader, 31);
    if (hasChromaFields(sps.profile)) {
        sps.chromaFormat = readField(reader, 3);
        if (sps.chromaFormat == 3)
            sps.separateColourPlanes = readFlag(reader);
        sps.lumaBits = 8 + readField(reader, 6);
        sps.chromaBits = 8 + readField(reader, 6);
        readFlag(reader); // qpprime_y_zero_transform_bypass_flag
        // 4:4:4 has four more 8x8 lists than the other chroma formats, for its two chroma planes.
        if (readFlag(reader))
            skipScalingLists(reader, sps.chromaFormat != 3 ? 8 : 12);
    }
    // Stored less 4: a coded 0 means that frame_num takes 4 bits in slice headers.
    sps.log2MaxFrameNum = 4 + readField(reader, 12);
    sps.pocType = readField(reader, 2);
    if (sps.pocType == 0) {
        sps.log2MaxPocLsb = 4 + readField(reader, 12);
    } else if (sps.pocType == 1) {
        sps.deltaPocAlwaysZero = readFlag(reader);
        readSignedCode(reader);
        readSignedCode(reader);
        // Order count type 1 lists one offset for each reference frame in its cycle.
        const int cycle = readField(reader, 255);
        for (int k = 0; k < cycle; ++k)
            readSignedCode(reader);
    }
    sps.maxRefFrames = readField(reader, 16);
    readFlag(reader); // gaps_in_frame_num_value_allowed_flag
    // Sizes are stored less one and count macroblocks of 16 samples, before cropping: a width of
    // 1920 is coded as 119 and gives 120.
    sps.widthInMbs = 1 + readField(reader, kMostMbs);
    sps.heightInMapUnits = 1 + readField(reader, kMostMbs);
    sps.frameMbsOnly = readFlag(reader);
    if (!sps.frameMbsOnly)
        sps.mbAdaptive = readFlag(reader);
    sps.direct8x8 = readFlag(reader);
    if (readFlag(reader))
        for (int k = 0; k < 4; ++k)
            readUnsignedCode(reader); // cropping
    if (readFlag(reader))
        readVui(reader, sps);
    // The one check for all the reads above; when it is false, sps may be partly filled.
    return !reader.failed;
}

bool parsePps(const NalUnit &unit, const std::vector<H264Sps> &sets, H264Pps &pps) {
    if (nalType(unit) != kNalPps)
        return false;
    const std::vector<uint8_t> payload = unescapedPayload(unit.data + 1, unit.size - 1);
    BitReader reader = bitReaderOf(payload);
    pps = H264Pps{};
    pps.id = readField(reader, 255);
    pps.spsId = readField(reader, 31);
    // Only the presence of the sequence set matters here; an unknown one makes the picture set
    // unusable.
    const H264Sps *sps = findSps(sets, pps.spsId);
    if (!sps || reader.failed)
        return false;
    pps.cabac = readFlag(reader);
    pps.bottomFieldPoc = readFlag(reader);
    pps.sliceGroups = 1 + readField(reader, 7);
    if (pps.sliceGroups > 1) {
        const uint32_t mapType = readUnsignedCode(reader);
        if (mapType == 0) {
            for (int k = 0; k < pps.sliceGroups; ++k)
                readUnsignedCode(reader);
        } else if (mapType == 2) {
            // A pair of corners for each slice group but the last, which is the background: three
            // groups give four codes.
            for (int k = 0; k < 2 * (pps.sliceGroups - 1); ++k)
                readUnsignedCode(reader);
        } else if (mapType >= 3 && mapType <= 5) {
            readFlag(reader);
            readUnsignedCode(reader);
        } else if (mapType == 6) {
            const int units = 1 + readField(reader, kMostMbs * kMostMbs);
            int bits = 0;
            // The fewest bits that can number the groups: five groups need 3, as 1 << 2 is 4 and 1
            // << 3 is 8.
            while ((1 << bits) < pps.sliceGroups)
                ++bits;
            // Stops at the first failure, since the coded count can run to millions however short
            // the unit is.
            for (int k = 0; k < units && !reader.failed; ++k)
                readBits(reader, bits);
        }
    }
    readUnsignedCode(reader); // num_ref_idx_l0_default_active_minus1
    readUnsignedCode(reader); // num_ref_idx_l1_default_active_minus1
    pps.weightedPrediction = readFlag(reader);
    pps.weightedBipred = static_cast<int>(readBits(reader, 2));
    readSignedCode(reader); // pic_init_qp_minus26
    readSignedCode(reader); // pic_init_qs_minus26
    readSignedCode(reader); // chroma_qp_index_offset
    pps.deblockingControl = readFlag(reader);
    readFlag(reader); // constrained_intra_pred_flag
    pps.redundantPictureCount = readFlag(reader);
    // The tail of a picture set is optional; without it transform8x8 stays false. Fields after
    // this flag are left unread, as nothing here needs them.
    if (moreData(reader))
        pps.transform8x8 = readFlag(reader);
    return !reader.failed;
}

// The pointer is into sets itself, so it lasts only until that vector is changed.
const H264Sps *findSps(const std::vector<H264Sps> &sets, int id) {
    for (const H264Sps &sps : sets)
        if (sps.id == id)
            return &sps;
    return nullptr;
}

const H264Pps *findPps(const std::vector<H264Pps> &sets, int id) {
    for (const H264Pps &pps : sets)
        if (pps.id == id)
            return &pps;
    return nullptr;
}

} // namespace tavrel
