/*
 * Converts between a packet's bytes and the units in it, for both framings. Splitting yields views
 * that point into the caller's buffer, so that buffer must outlive them and stay unchanged;
 * appending copies the bytes into the output vector. A lengthSize of 0 selects start codes in both
 * directions.
 */
#include "runner/video/h264_nal_units.h"

namespace tavrel {

namespace {

// The position of the next start code (00 00 01) at or after from; size when none.
size_t nextStartCode(const uint8_t *data, size_t size, size_t from) {
    // Written as k + 3 <= size because size - 3 would wrap round for data shorter than a start
    // code.
    for (size_t k = from; k + 3 <= size; ++k)
        if (data[k] == 0 && data[k + 1] == 0 && data[k + 2] == 1)
            return k;
    return size;
}

void splitAnnexB(const uint8_t *data, size_t size, std::vector<NalUnit> &units) {
    size_t start = nextStartCode(data, size, 0);
    while (start < size) {
        const size_t begin = start + 3;
        size_t end = nextStartCode(data, size, begin);
        // Keeps the start code's own position, since end moves back below. For 00 00 01 65 88 00
        // 00 00 01 41 the first unit begins at 3 and next is 6; trimming takes end to 5, leaving
        // 65 88, and the search resumes from 6.
        const size_t next = end;
        // The zero before a start code (a four-byte one) and trailing zeros are not the unit's.
        while (end > begin && data[end - 1] == 0)
            --end;
        if (end > begin)
            units.push_back({data + begin, end - begin});
        start = next;
    }
}

} // namespace

bool splitNalUnits(const uint8_t *data, size_t size, NalFraming framing,
                   std::vector<NalUnit> &units) {
    units.clear();
    if (framing.lengthSize == 0) {
        splitAnnexB(data, size, units);
        return true;
    }
    const auto lengthSize = static_cast<size_t>(framing.lengthSize);
    size_t position = 0;
    while (position < size) {
        if (size - position < lengthSize)
            return false;
        size_t length = 0;
        // Big-endian: the bytes 00 00 01 02 give 258.
        for (size_t k = 0; k < lengthSize; ++k)
            length = length << 8 | data[position + k];
        position += lengthSize;
        // Compared with what is left rather than as position + length, which could overflow. Units
        // found before a bad length stay in the vector.
        if (length > size - position)
            return false;
        if (length)
            units.push_back({data + position, length});
        position += length;
    }
    return true;
}

bool appendNalUnit(std::vector<uint8_t> &out, const uint8_t *unit, size_t size,
                   NalFraming framing) {
    if (framing.lengthSize == 0) {
        out.insert(out.end(), {0, 0, 0, 1});
    } else {
        const int bits = 8 * framing.lengthSize;
        // Checked before anything is written, so a refused unit leaves out as it was. With two
        // length bytes, 70000 >> 16 is 1 and the unit is refused. The bits < 64 test avoids
        // shifting by the full width of size.
        if (bits < 64 && (size >> bits) != 0)
            return false;
        for (int shift = bits - 8; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(size >> shift));
    }
    out.insert(out.end(), unit, unit + size);
    return true;
}

} // namespace tavrel
