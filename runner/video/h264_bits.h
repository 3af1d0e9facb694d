#pragma once

// The bits of H.264's parameter sets and slice headers: the payload of a NAL unit without its
// emulation prevention bytes, read and written a field at a time, exp-Golomb codes included.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrel {

// A NAL unit's payload with every emulation prevention byte (the 03 of 00 00 03) taken out.
std::vector<uint8_t> unescapedPayload(const uint8_t *data, size_t size);

// The payload with emulation prevention bytes put in wherever 00 00 is followed by 00 to 03.
std::vector<uint8_t> escapedPayload(const std::vector<uint8_t> &payload);

// Reading past the end gives zeros and sets failed, so that a parser checks once at its end.
struct BitReader {
    const uint8_t *data = nullptr;
    size_t size = 0;
    size_t position = 0; // in bits
    bool failed = false;
};

BitReader bitReaderOf(const std::vector<uint8_t> &bytes);
uint32_t readBits(BitReader &reader, int count); // up to 32
bool readFlag(BitReader &reader);
uint32_t readUnsignedCode(BitReader &reader); // ue(v)
// ue(v) of a field whose values end at most: a larger one fails the reader, and gives most.
int readField(BitReader &reader, int most);
int32_t readSignedCode(BitReader &reader); // se(v)
// True while more than the stop bit and its zeros are left (more_rbsp_data).
bool moreData(const BitReader &reader);

struct BitWriter {
    std::vector<uint8_t> bytes;
    int used = 8; // bits of the last byte written
};

void writeBits(BitWriter &writer, uint32_t value, int count); // up to 32
void writeUnsignedCode(BitWriter &writer, uint32_t value);

} // namespace tavrel
