// The runner's own BMP frames: a header's claims are checked against the host's limits and the
// file's length before anything is allocated; the BMPs other tools write are read too.

#include "runner/frames/bmp_file.h"
#include "tests/runner/logo_images.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace tavrel {

namespace {

void put32(std::string &bytes, std::size_t at, uint32_t value) {
    for (int k = 0; k < 4; ++k)
        bytes[at + k] = static_cast<char>((value >> (8 * k)) & 0xFF);
}

// A 60-byte file: the headers of a 24-bit bitmap of the given size and six bytes of pixels.
std::string claimingFile(int32_t width, int32_t height) {
    std::string bytes(60, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(bytes, 10, 54);
    put32(bytes, 14, 40);
    put32(bytes, 18, static_cast<uint32_t>(width));
    put32(bytes, 22, static_cast<uint32_t>(height));
    bytes[26] = 1;
    bytes[28] = 24;
    return bytes;
}

void writeFile(const char *path, const std::string &bytes) {
    std::FILE *file = std::fopen(path, "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

TEST(BmpFile, HeadersClaimingMoreThanTheFileOrTheHostHoldsAreRefused) {
    const struct {
        const char *what;
        int32_t width, height;
        std::string error;
    } cases[] = {
        {"4 GiB of pixels", 32768, 32768,
         "bmp_claim.bmp: a frame of 32768x32768 pixels: the host takes frames of 1x1 up to 2 GiB"},
        {"just past 2 GiB", 23171, 23171,
         "bmp_claim.bmp: a frame of 23171x23171 pixels: the host takes frames of 1x1 up to 2 GiB"},
        {"top-down, past 2 GiB", 65536, -8192,
         "bmp_claim.bmp: a frame of 65536x8192 pixels: the host takes frames of 1x1 up to 2 GiB"},
        {"more pixels than bytes", 1000, 1000,
         "bmp_claim.bmp: truncated: 1000x1000 pixels need 3000054 bytes, the file has 60"},
        {"no pixels", 0, 5,
         "bmp_claim.bmp: a frame of 0x5 pixels: the host takes frames of 1x1 up to 2 GiB"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("bmp_claim.bmp", claimingFile(c.width, c.height));
        FrameImage frame;
        std::string error;
        EXPECT_FALSE(readBmp("bmp_claim.bmp", frame, error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(frame.pixels.empty()) << "allocated for a picture the file does not hold";
    }
    std::remove("bmp_claim.bmp");
}

TEST(BmpFile, ASmallFileReadsBack) {
    std::string bytes = claimingFile(2, 1); // one row of 2 pixels, padded to 8 bytes: 62 bytes
    bytes.resize(62, '\0');
    for (int k = 0; k < 6; ++k)
        bytes[54 + k] = static_cast<char>(k + 1);
    writeFile("bmp_small.bmp", bytes);
    FrameImage frame;
    std::string error;
    ASSERT_TRUE(readBmp("bmp_small.bmp", frame, error)) << error;
    EXPECT_EQ(frame.pixels, (FramePixels{0x030201, 0x060504}));
    std::remove("bmp_small.bmp");
}

// Under Wine through the system's decoder, natively through FFmpeg's: the same pixels.
TEST(BmpFile, TheBmpsOtherToolsWriteReadAsThePixelsTheyHold) {
    // Channels of 0 and 255, which 16 bits hold exactly; rows of 3 pixels, which need padding.
    const Picture picture = {
        3, 2, {0xFF0000FFu, 0x8000FF00u, 0x00FF0000u, 0xFFFFFFFFu, 0x40000000u, 0xC0FFFF00u}};
    std::vector<uint32_t> colours;
    for (uint32_t pixel : picture.pixels)
        colours.push_back(pixel & 0xFFFFFFu);
    const struct {
        const char *what;
        ImageBytes file;
        std::vector<uint32_t> pixels; // top row first
    } cases[] = {
        {"ImageMagick's, with bit fields and alpha", bmpWithAlphaBitFields(picture),
         picture.pixels},
        {"16 bits with bit fields", bmp565(picture), colours},
        {"a palette", bmpWithPalette(picture), colours},
        {"top-down", topDownBmp24(picture), colours},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("bmp_tool.bmp", c.file);
        FrameImage frame;
        std::string error;
        ASSERT_TRUE(readBmp("bmp_tool.bmp", frame, error)) << error;
        ASSERT_EQ(frame.width, 3);
        ASSERT_EQ(frame.height, 2);
        for (int32_t k = 0; k < 6; ++k)
            EXPECT_EQ(frame.at(k % 3, k / 3), c.pixels[static_cast<std::size_t>(k)])
                << "pixel " << k;
    }
    std::remove("bmp_tool.bmp");
}

} // namespace

} // namespace tavrel
