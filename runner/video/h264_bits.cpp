/*
 * Converts between the bytes of a NAL unit and its payload, and reads and writes that payload bit
 * by bit, highest bit first. All reading goes through readBits, which moves the position and sets
 * failed for good once the data runs out; the exp-Golomb readers build on it. Writing mirrors this
 * through writeBits.
 */
#include "runner/video/h264_bits.h"

namespace tavrel {

std::vector<uint8_t> unescapedPayload(const uint8_t *data, size_t size) {
    std::vector<uint8_t> payload;
    payload.reserve(size);
    int zeros = 0;
    for (size_t k = 0; k < size; ++k) {
        if (zeros >= 2 && data[k] == 3) {
            // The count starts afresh after a dropped byte, so 00 00 03 00 00 03 loses both of its
            // 03s.
            zeros = 0;
            continue;
        }
        zeros = data[k] == 0 ? zeros + 1 : 0;
        payload.push_back(data[k]);
    }
    return payload;
}

std::vector<uint8_t> escapedPayload(const std::vector<uint8_t> &payload) {
    std::vector<uint8_t> escaped;
    escaped.reserve(payload.size() + payload.size() / 64 + 1);
    int zeros = 0;
    for (uint8_t byte : payload) {
        // Zeros in the payload count again after an inserted 03: four zero bytes become 00 00 03
        // 00 00, and the ending below adds another 03.
        if (zeros >= 2 && byte <= 3) {
            escaped.push_back(3);
            zeros = 0;
        }
        zeros = byte == 0 ? zeros + 1 : 0;
        escaped.push_back(byte);
    }
    // A payload ending in a zero (cabac_zero_words) would run into the next start code.
    if (!escaped.empty() && escaped.back() == 0)
        escaped.push_back(3);
    return escaped;
}

BitReader bitReaderOf(const std::vector<uint8_t> &bytes) {
    BitReader reader;
    // The reader only points into bytes, which must outlive it and not be resized meanwhile.
    reader.data = bytes.data();
    reader.size = bytes.size();
    return reader;
}

uint32_t readBits(BitReader &reader, int count) {
    uint32_t value = 0;
    for (int k = 0; k < count; ++k) {
        uint32_t bit = 0;
        if (reader.position < reader.size * 8)
            bit = (reader.data[reader.position / 8] >> (7 - reader.position % 8)) & 1u;
        else
            reader.failed = true;
        ++reader.position;
        value = (value << 1) | bit;
    }
    return value;
}

bool readFlag(BitReader &reader) {
    return readBits(reader, 1) != 0;
}

uint32_t readUnsignedCode(BitReader &reader) {
    int zeros = 0;
    while (!readFlag(reader)) {
        // Past the end every bit reads as zero, so failed ends the loop there. With at most 31
        // zeros the value stays within 32 bits.
        if (reader.failed || ++zeros > 31) {
            reader.failed = true;
            return 0;
        }
    }
    // The bits 00101 have two leading zeros, giving 4 - 1 + 1 = 4.
    return static_cast<uint32_t>((uint64_t{1} << zeros) - 1 + readBits(reader, zeros));
}

int readField(BitReader &reader, int most) {
    const uint32_t code = readUnsignedCode(reader);
    // most must not be negative, as the cast would turn it into a huge bound. A code that could
    // not be read arrives here as 0, with failed already set.
    if (code <= static_cast<uint32_t>(most))
        return static_cast<int>(code);
    reader.failed = true;
    return most;
}

int32_t readSignedCode(BitReader &reader) {
    const uint32_t code = readUnsignedCode(reader);
    // Codes 1, 2, 3, 4 give 1, -1, 2, -2. Halving before adding keeps the largest codes from
    // wrapping.
    const auto magnitude = static_cast<int32_t>(code / 2 + code % 2);
    return code % 2 ? magnitude : -magnitude;
}

bool moreData(const BitReader &reader) {
    size_t last = reader.size * 8; // one past the stop bit
    // Steps back over trailing zeros to the last set bit, the stop bit. In the single byte A0 last
    // becomes 3, so there is more data at position 1 but none at position 2.
    while (last > reader.position && !((reader.data[(last - 1) / 8] >> (7 - (last - 1) % 8)) & 1u))
        --last;
    return last > reader.position + 1;
}

void writeBits(BitWriter &writer, uint32_t value, int count) {
    for (int k = count - 1; k >= 0; --k) {
        // used starts at 8, so the first bit written adds the first byte. Bits not yet written in
        // the last byte are zero.
        if (writer.used == 8) {
            writer.bytes.push_back(0);
            writer.used = 0;
        }
        const auto bit = static_cast<uint8_t>((value >> k) & 1u);
        writer.bytes.back() = static_cast<uint8_t>(writer.bytes.back() | bit << (7 - writer.used));
        ++writer.used;
    }
}

void writeUnsignedCode(BitWriter &writer, uint32_t value) {
    // In 64 bits, adding one to the largest value does not wrap. For 4, coded is 101 in binary and
    // length 2, which writes 00, 1 and 01.
    const uint64_t coded = uint64_t{value} + 1;
    int length = 0;
    while ((coded >> (length + 1)) != 0)
        ++length;
    writeBits(writer, 0, length);
    writeBits(writer, 1, 1);
    writeBits(writer, static_cast<uint32_t>(coded & ((uint64_t{1} << length) - 1)), length);
}

} // namespace tavrel
