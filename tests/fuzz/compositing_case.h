#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavrel {

// One input of the compositing fuzzer: a frame and a logo of any small size, placed anywhere.
struct CompositingCase {
    int32_t frameWidth;  // 1 to 200
    int32_t frameHeight; // 1 to 40
    int32_t padding;     // 0 to 7 pixels after each frame row
    bool topDown;        // rows stored top row first: a negative pitch
    int32_t logoWidth;   // 1 to 200
    int32_t logoHeight;  // 1 to 40
    uint32_t x, y;
    uint8_t level;
    bool useMask;
    uint32_t seed;          // of the pixels' contents
    bool maskShort = false; // the mask one column narrower than the logo
};

CompositingCase decodeCompositingCase(const uint8_t *data, std::size_t size);
std::string encodeCompositingCase(const CompositingCase &c);

} // namespace tavrel
