#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavrel {

// Image files as common tools write them, built byte by byte, and crafted ones that a decoder
// must refuse: for the runner's tests and as the logo fuzzer's seeds.

using ImageBytes = std::string;

// Pixels top row first, blue in the low byte, alpha in the high one.
struct Picture {
    int32_t width, height;
    std::vector<uint32_t> pixels;
};

// BMPs: as ImageMagick writes an image with alpha (a 124-byte header, bit fields with an alpha
// mask); as FFmpeg writes rgb565 (a 40-byte header and three masks); with a palette of the
// picture's colours (8 bits, as FFmpeg and Paint write one); 24-bit top-down.
ImageBytes bmpWithAlphaBitFields(const Picture &picture);
ImageBytes bmp565(const Picture &picture);
ImageBytes bmpWithPalette(const Picture &picture);
ImageBytes topDownBmp24(const Picture &picture);
// A 24-bit BMP's headers claiming width x height, without any pixels.
ImageBytes bmpHeaders24(int32_t width, int32_t height);

// PNG and TGA files by stb_image_write; a PNG whose header claims width x height and holds no
// pixels.
ImageBytes png(const Picture &picture);
ImageBytes tga(const Picture &picture);
ImageBytes pngHeaders(int32_t width, int32_t height);

// A baseline JPEG of 8 x 8 gray pixels of 128; the same whose DC Huffman table declares 300
// codes, more than the 256 a table may hold: stb_image 2.27 writes past its table's end on it.
ImageBytes grayJpeg();
ImageBytes jpegWithOverlongHuffmanTable();

struct NamedImage {
    std::string name; // with the extension of its kind
    ImageBytes bytes;
};
// One file of every kind above: the fuzzer's seeds.
std::vector<NamedImage> logoImageSeeds();

bool writeImageFile(const std::string &path, const ImageBytes &bytes);

} // namespace tavrel
