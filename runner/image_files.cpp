/*
 * Tells what kind of image a file holds and decodes it into the runner's pixel layout.
 * inspectImageFile reads the first 54 bytes and judges them by signature or, where no signature
 * fits, as a BMP header; stb_image's own answer is taken separately, from the start of the file.
 * Its findings describe the file and leave the choice between passing it on and decoding it to the
 * caller. decodeImage works from the path alone and needs no inspection first.
 */
#include "runner/image_files.h"

#include "runner/file_system.h"

#include <cstdlib>
#include <cstring>
#include <new>

// A side longer than this is no logo; stb_image also checks the sizes' products.
#define STBI_MAX_DIMENSIONS (1 << 16)
#define STBI_FAILURE_USERMSG
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace {

uint32_t get16(const unsigned char *p) {
    return p[0] | p[1] << 8;
}
uint32_t get32(const unsigned char *p) {
    // The top byte is widened before its shift: as an int, a byte of 0x80 or more would be shifted
    // into the sign bit.
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}

bool startsWith(const unsigned char *bytes, std::size_t length, const char *magic) {
    // The magic's length comes from strlen, so it must hold no zero byte. A file shorter than the
    // magic does not match.
    const std::size_t size = std::strlen(magic);
    return length >= size && std::memcmp(bytes, magic, size) == 0;
}

const char *kindByMagic(const unsigned char *bytes, std::size_t length) {
    if (startsWith(bytes, length, "\x89PNG\r\n\x1a\n"))
        return "a PNG";
    if (startsWith(bytes, length, "\xFF\xD8\xFF"))
        return "a JPEG";
    if (startsWith(bytes, length, "GIF8"))
        return "a GIF";
    if (startsWith(bytes, length, "8BPS"))
        return "a PSD";
    if (startsWith(bytes, length, "#?RADIANCE") || startsWith(bytes, length, "#?RGBE"))
        return "an HDR image";
    if (startsWith(bytes, length, "P5") || startsWith(bytes, length, "P6"))
        return "a PNM";
    return nullptr;
}

// A BMP's kind from its info header, in the terms the filter's loader decides by: compression 0
// and 24 bits per pixel, and then a size it takes.
std::string bmpKind(const unsigned char *header, ImageFileInfo &info) {
    const uint32_t bits = get16(header + 28);
    const uint32_t compression = get32(header + 30);
    // Needs width and height already set, height still with its sign: 24 bits, no compression and
    // 640 by -480 gives filterReads false and, further down, the text for a top-down BMP.
    info.filterReads = compression == 0 && bits == 24 && info.width > 0 && info.height > 0;
    switch (compression) {
    case 0:
        break;
    case 1:
    case 2:
        return "a run-length compressed BMP";
    case 3:
    case 6:
        return "a " + std::to_string(bits) + "-bit BMP with bit fields";
    default:
        return "a compressed BMP";
    }
    if (bits != 24)
        return "a " + std::to_string(bits) + "-bit BMP";
    if (info.height < 0)
        return "a top-down 24-bit BMP";
    if (!info.filterReads)
        return "a BMP of " + sizeText(info.width, info.height) + " pixels";
    return "an uncompressed 24-bit BMP";
}

} // namespace

bool inspectImageFile(const std::string &path, ImageFileInfo &info, std::string &error) {
    info = ImageFileInfo{"", false, false, 0, 0};
    std::FILE *file = openForReading(path, error);
    if (!file)
        return false;
    // Room for a BMP's 14-byte file header and 40-byte info header.
    unsigned char header[54] = {};
    const std::size_t length = std::fread(header, 1, sizeof header, file);
    int width = 0, height = 0, channels = 0;
    std::rewind(file);
    info.decodable = stbi_info_from_file(file, &width, &height, &channels) != 0;
    std::fclose(file);

    // Signatures come first, so that the bytes of a PNG or JPEG are not read as BMP fields.
    if (const char *kind = kindByMagic(header, length)) {
        info.kind = kind;
    } else if (length == sizeof header) {
        // The loader reads any file whose header says 24 bits and no compression, signature or not.
        info.width = static_cast<int32_t>(get32(header + 18));
        info.height = static_cast<int32_t>(get32(header + 22));
        const std::string kind = bmpKind(header, info);
        if (startsWith(header, length, "BM") || info.filterReads)
            info.kind = kind;
    }
    if (info.kind.empty() && info.decodable)
        info.kind = "a TGA"; // the one format stb_image reads that has no signature
    if (info.decodable) {
        info.width = width;
        info.height = std::abs(height); // negative for a top-down BMP
    }
    return true;
}

bool decodeImage(const std::string &path, FrameImage &image, bool &hasAlphaChannel,
                 std::string &error) {
    int width = 0, height = 0, channels = 0;
    stbi_uc *rgba = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!rgba) {
        error = path + ": cannot decode: " + stbi_failure_reason();
        return false;
    }
    // channels is the file's own count, not the 4 asked for: 2 is grey with alpha, 4 is colour
    // with alpha.
    hasAlphaChannel = channels == 2 || channels == 4;
    try {
        image.width = width;
        image.height = height;
        image.topRowFirst = true;
        // resize can throw, and rgba is a plain pointer, so the handler below has to free it
        // before returning.
        image.pixels.resize(static_cast<std::size_t>(width) * height);
    } catch (const std::bad_alloc &) {
        stbi_image_free(rgba);
        error = path + ": cannot decode: no memory for " + sizeText(width, height) + " pixels";
        return false;
    }
    const stbi_uc *p = rgba;
    for (uint32_t &pixel : image.pixels) {
        // stb_image gives red, green, blue, alpha: the bytes 10 20 30 FF in hex become 0xFF102030.
        pixel = p[2] | p[1] << 8 | p[0] << 16 | uint32_t(p[3]) << 24;
        p += 4;
    }
    stbi_image_free(rgba);
    return true;
}
