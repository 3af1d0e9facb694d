#include "tests/runner/logo_images.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC // beside another copy in a program
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>

namespace tavrel {

namespace {

void put16(ImageBytes &bytes, uint32_t value) {
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>((value >> 8) & 0xFF);
}
void put32(ImageBytes &bytes, uint32_t value) {
    put16(bytes, value & 0xFFFF);
    put16(bytes, value >> 16);
}
void putBigEndian16(ImageBytes &bytes, uint32_t value) {
    bytes += static_cast<char>((value >> 8) & 0xFF);
    bytes += static_cast<char>(value & 0xFF);
}
void putBigEndian32(ImageBytes &bytes, uint32_t value) {
    putBigEndian16(bytes, value >> 16);
    putBigEndian16(bytes, value & 0xFFFF);
}

uint32_t rowBytes(int32_t width, uint32_t bits) {
    return (static_cast<uint32_t>(width) * bits + 31) / 32 * 4;
}

// The file header and a BITMAPINFOHEADER of the given size (40 bytes or a later, longer one,
// its extra fields 0 but for the masks), the masks right after the 40 bytes, the palette after
// the header; the pixels follow.
ImageBytes bmpHeaders(int32_t width, int32_t height, uint32_t bits, uint32_t compression,
                      uint32_t headerSize, const std::vector<uint32_t> &masks,
                      const std::vector<uint32_t> &palette, uint32_t pixelBytes) {
    const uint32_t masksAfter = headerSize == 40 ? static_cast<uint32_t>(masks.size()) * 4 : 0;
    const uint32_t offset =
        14 + headerSize + masksAfter + static_cast<uint32_t>(palette.size()) * 4;
    ImageBytes bytes = "BM";
    put32(bytes, offset + pixelBytes);
    put32(bytes, 0);
    put32(bytes, offset);
    put32(bytes, headerSize);
    put32(bytes, static_cast<uint32_t>(width));
    put32(bytes, static_cast<uint32_t>(height));
    put16(bytes, 1);
    put16(bytes, bits);
    put32(bytes, compression);
    put32(bytes, pixelBytes);
    put32(bytes, 2835); // 72 dpi
    put32(bytes, 2835);
    put32(bytes, static_cast<uint32_t>(palette.size()));
    put32(bytes, 0);
    for (uint32_t mask : masks)
        put32(bytes, mask);
    if (headerSize > 40) {
        if (headerSize >= 108)
            put32(bytes, 0x73524742); // 'sRGB', after the four masks of the longer headers
        bytes.resize(14 + headerSize, '\0');
    }
    for (uint32_t colour : palette)
        put32(bytes, colour & 0xFFFFFFu);
    return bytes;
}

// The picture's rows bottom row first, each pixel by pixelOf, rows padded to 4 bytes.
template <class PixelOf>
ImageBytes bmp(const Picture &picture, uint32_t bits, uint32_t compression, uint32_t headerSize,
               const std::vector<uint32_t> &masks, const std::vector<uint32_t> &palette,
               bool topDown, PixelOf pixelOf) {
    const uint32_t stride = rowBytes(picture.width, bits);
    ImageBytes bytes =
        bmpHeaders(picture.width, topDown ? -picture.height : picture.height, bits, compression,
                   headerSize, masks, palette, stride * static_cast<uint32_t>(picture.height));
    for (int32_t k = 0; k < picture.height; ++k) {
        const int32_t row = topDown ? k : picture.height - 1 - k;
        const std::size_t start = bytes.size();
        for (int32_t c = 0; c < picture.width; ++c)
            pixelOf(bytes, picture.pixels[static_cast<std::size_t>(row * picture.width + c)]);
        bytes.resize(start + stride, '\0');
    }
    return bytes;
}

void appendBytes(void *context, void *data, int size) {
    static_cast<ImageBytes *>(context)->append(static_cast<const char *>(data),
                                               static_cast<std::size_t>(size));
}

// The picture as R, G, B and A bytes, as stb_image_write takes it.
std::vector<unsigned char> rgba(const Picture &picture) {
    std::vector<unsigned char> bytes;
    for (uint32_t pixel : picture.pixels)
        for (int shift : {16, 8, 0, 24})
            bytes.push_back(static_cast<unsigned char>((pixel >> shift) & 0xFF));
    return bytes;
}

uint32_t crc32(const ImageBytes &bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

// A PNG chunk: its length, type and data, and their CRC.
void pngChunk(ImageBytes &bytes, const char *type, const ImageBytes &data) {
    putBigEndian32(bytes, static_cast<uint32_t>(data.size()));
    const ImageBytes typed = type + data;
    bytes += typed;
    putBigEndian32(bytes, crc32(typed));
}

void jpegSegment(ImageBytes &bytes, unsigned char marker, const ImageBytes &data) {
    bytes += '\xFF';
    bytes += static_cast<char>(marker);
    putBigEndian16(bytes, static_cast<uint32_t>(data.size() + 2));
    bytes += data;
}

// A baseline JPEG of one 8 x 8 block of one component, its DC table given (the counts of codes of
// each length and their values), its AC table of one code: a block of 128 throughout.
ImageBytes baselineJpeg(const ImageBytes &dcTable) {
    ImageBytes bytes = "\xFF\xD8"; // start of image
    jpegSegment(bytes, 0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
    jpegSegment(bytes, 0xDB, '\0' + std::string(64, '\x01')); // one table of quantisers 1
    // 8 x 8 pixels, one component, sampled 1 x 1, quantised by table 0.
    jpegSegment(bytes, 0xC0, std::string("\x08\0\x08\0\x08\x01\x01\x11\0", 9));
    jpegSegment(bytes, 0xC4, '\x00' + dcTable);
    jpegSegment(bytes, 0xC4, "\x10\x01" + std::string(15, '\0') + '\0');
    jpegSegment(bytes, 0xDA, std::string("\x01\x01\0\0\x3F\0", 6)); // the scan
    bytes += '\x3F';     // DC difference 0, end of block, the rest of the byte ones
    bytes += "\xFF\xD9"; // end of image
    return bytes;
}

const Picture kSeedPicture = {
    3, 2, {0xFF0000FFu, 0x8000FF00u, 0x00FF0000u, 0xFFFFFFFFu, 0x40000000u, 0xFF808080u}};

} // namespace

ImageBytes bmpWithAlphaBitFields(const Picture &picture) {
    return bmp(picture, 32, 3, 124, {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}, {}, false,
               [](ImageBytes &bytes, uint32_t pixel) { put32(bytes, pixel); });
}

ImageBytes bmp565(const Picture &picture) {
    return bmp(picture, 16, 3, 40, {0xF800u, 0x07E0u, 0x001Fu}, {}, false,
               [](ImageBytes &bytes, uint32_t pixel) {
                   const uint32_t blue = pixel & 0xFF, green = (pixel >> 8) & 0xFF,
                                  red = (pixel >> 16) & 0xFF;
                   put16(bytes, (red >> 3) << 11 | (green >> 2) << 5 | blue >> 3);
               });
}

ImageBytes bmpWithPalette(const Picture &picture) {
    std::vector<uint32_t> palette;
    for (uint32_t pixel : picture.pixels)
        if (std::find(palette.begin(), palette.end(), pixel & 0xFFFFFFu) == palette.end())
            palette.push_back(pixel & 0xFFFFFFu);
    return bmp(picture, 8, 0, 40, {}, palette, false, [&](ImageBytes &bytes, uint32_t pixel) {
        bytes += static_cast<char>(std::find(palette.begin(), palette.end(), pixel & 0xFFFFFFu) -
                                   palette.begin());
    });
}

ImageBytes topDownBmp24(const Picture &picture) {
    return bmp(picture, 24, 0, 40, {}, {}, true, [](ImageBytes &bytes, uint32_t pixel) {
        put16(bytes, pixel & 0xFFFF);
        bytes += static_cast<char>((pixel >> 16) & 0xFF);
    });
}

ImageBytes bmpHeaders24(int32_t width, int32_t height) {
    return bmpHeaders(width, height, 24, 0, 40, {}, {}, 0);
}

ImageBytes png(const Picture &picture) {
    ImageBytes bytes;
    const std::vector<unsigned char> pixels = rgba(picture);
    stbi_write_png_to_func(appendBytes, &bytes, picture.width, picture.height, 4, pixels.data(),
                           picture.width * 4);
    return bytes;
}

ImageBytes tga(const Picture &picture) {
    ImageBytes bytes;
    const std::vector<unsigned char> pixels = rgba(picture);
    stbi_write_tga_to_func(appendBytes, &bytes, picture.width, picture.height, 4, pixels.data());
    return bytes;
}

ImageBytes pngHeaders(int32_t width, int32_t height) {
    ImageBytes bytes = "\x89PNG\r\n\x1a\n";
    ImageBytes header;
    putBigEndian32(header, static_cast<uint32_t>(width));
    putBigEndian32(header, static_cast<uint32_t>(height));
    header += std::string("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, deflate, no filter, no lace
    pngChunk(bytes, "IHDR", header);
    pngChunk(bytes, "IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)); // no bytes
    pngChunk(bytes, "IEND", "");
    return bytes;
}

ImageBytes grayJpeg() {
    // One code of 1 bit in each table: difference category 0 in the DC one, end of block in the
    // AC one.
    return baselineJpeg("\x01" + std::string(15, '\0') + '\0');
}

ImageBytes jpegWithOverlongHuffmanTable() {
    // 45 codes of 15 bits and 255 of 16, 300 in all, and their 300 values.
    ImageBytes table = std::string(14, '\0') + "\x2D\xFF";
    for (int k = 0; k < 300; ++k)
        table += static_cast<char>(k % 12);
    return baselineJpeg(table);
}

std::vector<NamedImage> logoImageSeeds() {
    return {
        {"alpha-bit-fields.bmp", bmpWithAlphaBitFields(kSeedPicture)},
        {"rgb565.bmp", bmp565(kSeedPicture)},
        {"palette.bmp", bmpWithPalette(kSeedPicture)},
        {"top-down.bmp", topDownBmp24(kSeedPicture)},
        {"no-pixels.bmp", bmpHeaders24(2, 0)},
        {"logo.png", png(kSeedPicture)},
        {"no-pixels.png", pngHeaders(2, 0)},
        {"gray.jpg", grayJpeg()},
        {"logo.tga", tga(kSeedPicture)},
        {"overlong-huffman-table.jpg", jpegWithOverlongHuffmanTable()},
    };
}

bool writeImageFile(const std::string &path, const ImageBytes &bytes) {
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

} // namespace tavrel
