// Logo images decoded as the runner decodes them, natively by FFmpeg's decoders and under Wine by
// the system's (WIC): the pixels they hold, top row first, and whether they carry alpha; or why
// they are refused. Natively also under valgrind, which sees into FFmpeg's libraries.

#include "tests/runner/logo_images.h"
#include "tests/support/test_bitmap.h"

#include "runner/frames/image_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrel {

namespace {

TEST(ImageFiles, DecodeIntoThePixelsTheyHoldOrSayWhyNot) {
    // Channels of 0 and 255, which every kind holds exactly, and alphas of every kind.
    const Picture picture = {3,
                             2,
                             {bgra(255, 0, 0, 255), bgra(0, 255, 0, 128), bgra(0, 0, 255, 0),
                              bgra(255, 255, 255, 255), bgra(0, 0, 0, 64), bgra(0, 255, 255, 192)}};
    Picture opaque = picture;
    for (uint32_t &pixel : opaque.pixels)
        pixel |= 0xFF000000u;
    const struct {
        const char *name;
        ImageBytes file;
        std::string error; // the message, or its start where it ends in ": "; empty: decoded
        Picture decoded;
        bool hasAlpha;
    } cases[] = {
        {"image.png", png(picture), "", picture, true},
        {"image.tga", tga(picture), "", picture, true},
        {"magick.bmp", bmpWithAlphaBitFields(picture), "", picture, true},
        {"palette.bmp", bmpWithPalette(picture), "", opaque, false},
        {"rgb565.bmp", bmp565(picture), "", opaque, false},
        {"gray.jpg",
         grayJpeg(),
         "",
         {8, 8, std::vector<uint32_t>(64, bgra(128, 128, 128, 255))},
         false},
        {"empty.png",
         pngHeaders(2, 0),
         "empty.png: a PNG of 2x0 pixels: no pixels to draw",
         {},
         false},
        {"empty.bmp",
         bmpHeaders24(0, 3),
         "empty.bmp: a 24-bit BMP of 0x3 pixels: no pixels to draw",
         {},
         false},
        {"huge.png",
         pngHeaders(8193, 8192),
         "huge.png: a PNG of 8193x8192 pixels: the runner takes images of up to 67108864 pixels "
         "(8192x8192)",
         {},
         false},
        {"huffman.jpg", jpegWithOverlongHuffmanTable(), "huffman.jpg: cannot decode: ", {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeImageFile(c.name, c.file));
        ImageFileInfo info;
        std::string error;
        ASSERT_TRUE(inspectImageFile(c.name, info, error)) << error;
        FrameImage image;
        bool hasAlpha = false;
        const bool decoded = decodeImage(c.name, info, image, hasAlpha, error);
        if (!c.error.empty()) {
            EXPECT_FALSE(decoded);
            if (c.error.back() == ' ')
                EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
            else
                EXPECT_EQ(error, c.error);
            continue;
        }
        ASSERT_TRUE(decoded) << error;
        ASSERT_EQ(image.width, c.decoded.width);
        ASSERT_EQ(image.height, c.decoded.height);
        for (int32_t k = 0; k < image.width * image.height; ++k)
            EXPECT_EQ(image.at(k % image.width, k / image.width),
                      c.decoded.pixels[static_cast<std::size_t>(k)])
                << "pixel " << k;
        EXPECT_EQ(hasAlpha, c.hasAlpha);
    }
}

} // namespace

} // namespace tavrel
