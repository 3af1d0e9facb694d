/*
 * Reads a stream's extradata into lists of parameter sets and writes them back in the same
 * framing. A first byte of 1 marks an avcC record, since Annex B data begins with the zeros of a
 * start code. From then on framing.lengthSize tells the two apart, 0 standing for Annex B. After a
 * failed read the headers may be partly filled.
 */
#include "runner/video/h264_stream_headers.h"

namespace tavrel {

namespace {

bool readSets(const uint8_t *data, size_t size, size_t &position, size_t count,
              std::vector<std::vector<uint8_t>> &sets) {
    for (size_t k = 0; k < count; ++k) {
        // position never passes size, as each step forward is checked first, so the unsigned
        // subtraction cannot wrap.
        if (size - position < 2)
            return false;
        // A big-endian length of 16 bits: the bytes 0x00 0x19 give 25.
        const size_t length = static_cast<size_t>(data[position] << 8 | data[position + 1]);
        position += 2;
        if (length == 0 || length > size - position)
            return false;
        sets.emplace_back(data + position, data + position + length);
        position += length;
    }
    return true;
}

void writeSets(std::vector<uint8_t> &out, const std::vector<std::vector<uint8_t>> &sets) {
    for (const std::vector<uint8_t> &set : sets) {
        out.push_back(static_cast<uint8_t>(set.size() >> 8));
        out.push_back(static_cast<uint8_t>(set.size()));
        out.insert(out.end(), set.begin(), set.end());
    }
}

bool readConfigRecord(const uint8_t *data, size_t size, H264StreamHeaders &headers) {
    // Seven bytes is the shortest record: version, three profile and level bytes, length size, and
    // two counts of zero.
    if (size < 7 || data[0] != 1)
        return false;
    headers.profile = data[1];
    headers.compatibility = data[2];
    headers.level = data[3];
    // The low two bits hold the size less one, so 0xFF gives 4. A size of 3 is not allowed by the
    // format.
    headers.framing.lengthSize = (data[4] & 3) + 1;
    if (headers.framing.lengthSize == 3)
        return false;
    size_t position = 6;
    // The count has only the low five bits of its byte. A byte must remain after these sets for
    // the count of picture sets.
    if (!readSets(data, size, position, data[5] & 0x1F, headers.sequenceSets) || position >= size)
        return false;
    const size_t pictureCount = data[position++];
    if (!readSets(data, size, position, pictureCount, headers.pictureSets))
        return false;
    headers.extension.assign(data + position, data + size);
    return true;
}

} // namespace

bool readStreamHeaders(const uint8_t *extradata, size_t size, H264StreamHeaders &headers) {
    // The sets are appended below, so those of an earlier read must go first.
    headers = H264StreamHeaders{};
    if (size == 0)
        return true;
    if (extradata[0] == 1)
        return readConfigRecord(extradata, size, headers);
    std::vector<NalUnit> units;
    splitNalUnits(extradata, size, NalFraming{0}, units);
    if (units.empty())
        return false;
    // Units of other types, such as SEI, are not kept and so do not come back from
    // streamHeaderBytes.
    for (const NalUnit &unit : units) {
        if (nalType(unit) == kNalSps)
            headers.sequenceSets.emplace_back(unit.data, unit.data + unit.size);
        else if (nalType(unit) == kNalPps)
            headers.pictureSets.emplace_back(unit.data, unit.data + unit.size);
    }
    return true;
}

std::vector<uint8_t> streamHeaderBytes(const H264StreamHeaders &headers) {
    std::vector<uint8_t> out;
    if (headers.framing.lengthSize == 0) {
        // Sequence sets go first, as picture sets refer to them.
        for (const auto *sets : {&headers.sequenceSets, &headers.pictureSets})
            for (const std::vector<uint8_t> &set : *sets)
                appendNalUnit(out, set.data(), set.size(), headers.framing);
        return out;
    }
    // The reserved bits are written as ones: a length size of 4 gives 0xFF, and one sequence set
    // gives 0xE1.
    out = {1,
           headers.profile,
           headers.compatibility,
           headers.level,
           static_cast<uint8_t>(0xFC | (headers.framing.lengthSize - 1)),
           static_cast<uint8_t>(0xE0 | headers.sequenceSets.size())};
    writeSets(out, headers.sequenceSets);
    out.push_back(static_cast<uint8_t>(headers.pictureSets.size()));
    writeSets(out, headers.pictureSets);
    out.insert(out.end(), headers.extension.begin(), headers.extension.end());
    return out;
}

} // namespace tavrel
