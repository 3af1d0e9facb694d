#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrel {

// The two headers a BMP file begins with: the file header, then the info header, 40 bytes in
// the form every reader here takes (12 in the old OS/2 form, more in later ones).
constexpr std::size_t kBmpFileHeaderSize = 14;
constexpr std::size_t kBmpHeadersSize = kBmpFileHeaderSize + 40;

inline uint16_t readLittleEndian16(const uint8_t *bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

inline uint32_t readLittleEndian32(const uint8_t *bytes) {
    return readLittleEndian16(bytes) | static_cast<uint32_t>(readLittleEndian16(bytes + 2)) << 16;
}

// The fields the readers decide by, each at its offset in the 40-byte form, whatever the info
// header's size says: a reader checks infoSize where that matters to it.
struct BmpHeaders {
    bool signature; // "BM"
    uint32_t pixelOffset;
    uint32_t infoSize;
    int32_t width;
    int32_t height; // negative for rows stored top row first
    uint16_t bitsPerPixel;
    uint32_t compression; // 0 for none
};

// From the first kBmpHeadersSize bytes of a file: those past the end of a shorter file read as 0.
inline BmpHeaders bmpHeadersOf(const uint8_t *bytes) {
    return BmpHeaders{bytes[0] == 'B' && bytes[1] == 'M',
                      readLittleEndian32(bytes + 10),
                      readLittleEndian32(bytes + 14),
                      static_cast<int32_t>(readLittleEndian32(bytes + 18)),
                      static_cast<int32_t>(readLittleEndian32(bytes + 22)),
                      readLittleEndian16(bytes + 28),
                      readLittleEndian32(bytes + 30)};
}

} // namespace tavrel
