#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tavrel {

using Bytes = std::vector<uint8_t>;

// A header field of a BMP file: its offset and its width in bytes.
struct BmpField {
    std::size_t offset;
    std::size_t size;
};

constexpr BmpField kSignature{0, 2};
constexpr BmpField kFileSize{2, 4};
constexpr BmpField kPixelOffset{10, 4};
constexpr BmpField kInfoSize{14, 4};
constexpr BmpField kWidth{18, 4};
constexpr BmpField kHeight{22, 4};
constexpr BmpField kPlanes{26, 2};
constexpr BmpField kBitCount{28, 2};
constexpr BmpField kCompression{30, 4};
constexpr BmpField kImageSize{34, 4};

struct Bgr {
    uint8_t blue, green, red;
};

// The colour a fixture holds at column c of file row k (row 0 is the bottom of the picture):
// unique per place within a few rows and columns, and no two channels alike.
Bgr fixtureColour(int32_t c, int32_t k);

// An uncompressed 24-bit bitmap of width x height pixels in fixtureColour. The info header is
// infoSize bytes long, its bytes past the 40 read by the loader are filler, and the row padding
// bytes are not zero, so that a pixel array found in the wrong place or copied with its padding
// shows in the colours.
Bytes bmp24(int32_t width, int32_t height, uint32_t infoSize = 40);

struct FieldValue {
    BmpField field;
    int64_t value; // its low bytes are written, little-endian
};

Bytes withFields(Bytes file, std::initializer_list<FieldValue> values);
// The first size bytes of file.
Bytes cutTo(Bytes file, std::size_t size);
Bytes withTrailingBytes(Bytes file, std::size_t count);

// Writes bytes as the whole file at path; false when that fails.
bool writeFile(const std::string &path, const Bytes &bytes);

} // namespace tavrel
