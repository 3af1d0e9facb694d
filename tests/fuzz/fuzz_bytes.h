#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tavrel {

// Little-endian fields read from a fuzzer's input; bytes past its end read as 0, so every input
// decodes to some case and the seed writer lays cases out with the same fields.
struct ByteReader {
    const uint8_t *data;
    std::size_t size;
    std::size_t at = 0;

    uint8_t u8() { return at < size ? data[at++] : 0; }
    uint16_t u16() { return static_cast<uint16_t>(u8() | u8() << 8); }
    uint32_t u32() {
        const uint32_t low = u16();
        return low | static_cast<uint32_t>(u16()) << 16;
    }
    // Up to count bytes, fewer at the end of the input.
    std::string text(std::size_t count) {
        const std::size_t taken = at < size ? std::min(count, size - at) : 0;
        std::string bytes(reinterpret_cast<const char *>(data) + at, taken);
        at += taken;
        return bytes;
    }
};

struct ByteWriter {
    std::string bytes;

    void u8(uint8_t value) { bytes += static_cast<char>(value); }
    void u16(uint16_t value) {
        u8(static_cast<uint8_t>(value));
        u8(static_cast<uint8_t>(value >> 8));
    }
    void u32(uint32_t value) {
        u16(static_cast<uint16_t>(value));
        u16(static_cast<uint16_t>(value >> 16));
    }
    void text(const std::string &value) { bytes += value; }
};

} // namespace tavrel
