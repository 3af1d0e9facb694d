/*
 * Builds bitmaps in memory and writes them to disk. bmp24 makes the whole file; withFields, cutTo
 * and withTrailingBytes take it by value and return it changed, so calls can be nested and the
 * caller's bytes stay as they were.
 */
#include "tests/loader/bmp_fixture.h"

#include <fstream>

namespace tavrel {

namespace {

constexpr uint8_t kFiller = 0x5A;
constexpr uint8_t kPadding = 0xAB;

} // namespace

// Column 8 of row 0 and column 0 of row 1 share blue 9, but green 0x98 against 0x85 tells them
// apart.
Bgr fixtureColour(int32_t c, int32_t k) {
    return {static_cast<uint8_t>(1 + c + 8 * k), static_cast<uint8_t>(0x80 + 3 * c + 5 * k),
            static_cast<uint8_t>(0xF0 - c - 16 * k)};
}

Bytes bmp24(int32_t width, int32_t height, uint32_t infoSize) {
    // Rounds up to a multiple of 4: width 2 needs 6 bytes and gets 8, width 4 needs 12 and gets
    // 12.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    const std::size_t pixelOffset = 14 + infoSize;
    Bytes file(pixelOffset, kFiller);
    for (int32_t k = 0; k < height; ++k) {
        for (int32_t c = 0; c < width; ++c) {
            const Bgr colour = fixtureColour(c, k);
            file.insert(file.end(), {colour.blue, colour.green, colour.red});
        }
        file.insert(file.end(), rowBytes - static_cast<std::size_t>(width) * 3, kPadding);
    }
    // Taken before the call below, which moves from file while its other arguments are built in no
    // fixed order.
    const int64_t fileSize = static_cast<int64_t>(file.size());
    return withFields(std::move(file), {{kSignature, 'B' | 'M' << 8},
                                        {kFileSize, fileSize},
                                        {{6, 4}, 0}, // reserved
                                        {kPixelOffset, static_cast<int64_t>(pixelOffset)},
                                        {kInfoSize, infoSize},
                                        {kWidth, width},
                                        {kHeight, height},
                                        {kPlanes, 1},
                                        {kBitCount, 24},
                                        {kCompression, 0},
                                        {kImageSize, static_cast<int64_t>(rowBytes) * height},
                                        {{38, 4}, 2835}, // 72 dpi
                                        {{42, 4}, 2835},
                                        {{46, 4}, 0}, // colours used and important
                                        {{50, 4}, 0}});
}

// Values are applied in order, so a later one wins. A -2 in four bytes becomes FE FF FF FF. A
// field past the end of the file throws, through at().
Bytes withFields(Bytes file, std::initializer_list<FieldValue> values) {
    for (const FieldValue &value : values)
        for (std::size_t i = 0; i < value.field.size; ++i)
            file.at(value.field.offset + i) =
                static_cast<uint8_t>(static_cast<uint64_t>(value.value) >> (8 * i));
    return file;
}

Bytes cutTo(Bytes file, std::size_t size) {
    // A size above the file's would append zero bytes instead.
    file.resize(size);
    return file;
}

Bytes withTrailingBytes(Bytes file, std::size_t count) {
    file.insert(file.end(), count, kFiller);
    return file;
}

bool writeFile(const std::string &path, const Bytes &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Flushing first lets an error in writing the buffered bytes count too.
    return static_cast<bool>(out.flush());
}

} // namespace tavrel
