#include "tests/support/test_bitmap.h"

#include "runner/frames/bmp_file.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace tavrel {

FrameImage filledFrame(int32_t width, int32_t height, uint32_t pixel) {
    FrameImage frame;
    frame.width = width;
    frame.height = height;
    // Both factors are widened before the multiplication, so the product is not computed in 32-bit
    // signed arithmetic.
    frame.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), pixel);
    return frame;
}

void writeTestBitmap(const std::string &path, int32_t width, int32_t height,
                     const std::vector<uint32_t> &topRowFirst, int bitsPerPixel) {
    ASSERT_EQ(topRowFirst.size(),
              static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        << path;
    FrameImage image;
    image.width = width;
    image.height = height;
    image.topRowFirst = true;
    image.pixels.assign(topRowFirst.begin(), topRowFirst.end());
    std::string error;
    ASSERT_TRUE(writeBmp(path, image, bitsPerPixel, error)) << error;
}

void setBitmapCompression(const std::string &path, uint32_t compression) {
    std::FILE *file = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr) << path;
    unsigned char bytes[4];
    // Lowest byte first, whatever the byte order of the machine: 1 becomes 01 00 00 00.
    for (int k = 0; k < 4; ++k)
        bytes[k] = static_cast<unsigned char>(compression >> (8 * k));
    // Compression is 16 bytes into the info header, which follows the 14-byte file header: offset
    // 30.
    std::fseek(file, 30, SEEK_SET);
    std::fwrite(bytes, 1, sizeof bytes, file);
    std::fclose(file);
}

} // namespace tavrel
