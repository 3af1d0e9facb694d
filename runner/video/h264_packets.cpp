/*
 * Works on whole packets: tells whether one holds an IDR picture, collects the parameter sets it
 * carries, and moves a start-code packet into another framing. The caller's set vectors are shared
 * state that grows from packet to packet, and slices are rewritten against them, so a packet's own
 * sets go in before its slices are handled.
 */
#include "runner/video/h264_packets.h"

#include "runner/video/h264_slice_header.h"

namespace tavrel {

namespace {

// Holds at most one set per id: a later set with the same id overwrites the earlier one in place.
template <class Set> void keep(std::vector<Set> &sets, const Set &set) {
    for (Set &known : sets)
        if (known.id == set.id) {
            known = set;
            return;
        }
    sets.push_back(set);
}

} // namespace

bool isIdrPacket(const uint8_t *data, size_t size, NalFraming framing) {
    std::vector<NalUnit> units;
    splitNalUnits(data, size, framing, units);
    // The first unit of type 1 to 5 decides; delimiters, SEI and parameter sets ahead of it are
    // passed over. A packet without a slice gives false.
    for (const NalUnit &unit : units)
        if (nalType(unit) >= kNalSlice && nalType(unit) <= kNalIdrSlice)
            return nalType(unit) == kNalIdrSlice;
    return false;
}

bool takeParameterSets(const std::vector<NalUnit> &units, std::vector<H264Sps> &sequenceSets,
                       std::vector<H264Pps> &pictureSets) {
    for (const NalUnit &unit : units) {
        if (nalType(unit) == kNalSps) {
            H264Sps sps;
            if (!parseSps(unit, sps))
                return false;
            keep(sequenceSets, sps);
        } else if (nalType(unit) == kNalPps) {
            H264Pps pps;
            // A picture set is parsed against the sequence sets gathered so far, including one
            // from earlier in this same packet. On failure, the sets already taken in stay.
            if (!parsePps(unit, sequenceSets, pps))
                return false;
            keep(pictureSets, pps);
        }
    }
    return true;
}

bool reframePacket(const uint8_t *data, size_t size, NalFraming framing, int newId,
                   std::vector<H264Sps> &sequenceSets, std::vector<H264Pps> &pictureSets,
                   std::vector<uint8_t> &out) {
    std::vector<NalUnit> units;
    // The input is always split at start codes; framing describes only the output.
    splitNalUnits(data, size, NalFraming{0}, units);
    if (!takeParameterSets(units, sequenceSets, pictureSets))
        return false;
    out.clear();
    // Four more bytes a unit cover a start code or the longest length field.
    out.reserve(size + units.size() * 4);
    std::vector<uint8_t> rewritten;
    for (const NalUnit &unit : units) {
        if (newId >= 0 && nalType(unit) == kNalIdrSlice) {
            if (!rewriteIdrPicId(unit, sequenceSets, pictureSets, static_cast<uint32_t>(newId),
                                 rewritten) ||
                !appendNalUnit(out, rewritten.data(), rewritten.size(), framing))
                return false;
        } else if (!appendNalUnit(out, unit.data, unit.size, framing)) {
            return false;
        }
    }
    return true;
}

} // namespace tavrel
