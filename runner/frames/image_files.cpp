/*
 * Classifies an image file from its first bytes and checks that an image's size is acceptable
 * before it is decoded. inspectImageFile reads one header-sized block and tries the fixed
 * signatures, WebP, PNM and BMP in turn, leaving the file name's extension as the last resort.
 * Size fields are filled in just for the headers parsed here, and sizeKnown tells the decoder
 * whether it can apply imageSizeTaken before opening the file.
 */
#include "runner/frames/image_files.h"

#include "compositing/bmp_headers.h"
#include "runner/system/file_system.h"

#include <cctype>
#include <cstdint>
#include <cstring>

namespace tavrel {

namespace {

// Each byte is widened to unsigned before its shift, as a first byte of 0x80 or more would not fit
// a signed int shifted by 24. The bytes 00 00 01 00 give 256.
uint32_t getBigEndian32(const unsigned char *p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// The size bytes of magic at offset at, where a magic may hold a byte 0.
bool bytesAt(const unsigned char *bytes, std::size_t length, std::size_t at, const char *magic,
             std::size_t size) {
    // The length test comes first and keeps memcmp inside the bytes that were read.
    return length >= at + size && std::memcmp(bytes + at, magic, size) == 0;
}
// Measures the magic with strlen, so it suits text without a zero byte; the table's signatures go
// through bytesAt with a stored size instead.
bool startsWith(const unsigned char *bytes, std::size_t length, const char *magic,
                std::size_t at = 0) {
    return bytesAt(bytes, length, at, magic, std::strlen(magic));
}

struct Signature {
    const char *magic;
    std::size_t size;
    const char *kind;
    ImageFormat format;
};

// The size is spelled out because the TIFF marks contain a zero byte: strlen would see 3 bytes in
// "II*\0" and 2 in "MM\0*".
const Signature kSignatures[] = {
    {"\x89PNG\r\n\x1a\n", 8, "a PNG", ImageFormat::Png},
    {"\xFF\xD8\xFF", 3, "a JPEG", ImageFormat::Jpeg},
    {"GIF87a", 6, "a GIF", ImageFormat::Gif},
    {"GIF89a", 6, "a GIF", ImageFormat::Gif},
    {"II*\0", 4, "a TIFF", ImageFormat::Tiff},
    {"MM\0*", 4, "a TIFF", ImageFormat::Tiff},
    {"8BPS", 4, "a PSD", ImageFormat::Psd},
};

bool isWebp(const unsigned char *bytes, std::size_t length) {
    // RIFF also starts WAV and AVI files, so the type at offset 8, after the four-byte length, has
    // to match too.
    return startsWith(bytes, length, "RIFF") && startsWith(bytes, length, "WEBP", 8);
}

// "P1" to "P7" and a blank: the portable bitmap, graymap, pixmap and arbitrary map.
ImageFormat pnmFormat(const unsigned char *bytes, std::size_t length) {
    // The blank after the digit keeps a text that merely starts with "P5x" from passing as a
    // graymap.
    if (length < 3 || bytes[0] != 'P' || !std::isspace(bytes[2]))
        return ImageFormat::None;
    switch (bytes[1]) {
    case '1':
    case '4':
        return ImageFormat::Pbm;
    case '2':
    case '5':
        return ImageFormat::Pgm;
    case '3':
    case '6':
        return ImageFormat::Ppm;
    case '7':
        return ImageFormat::Pam;
    default:
        return ImageFormat::None;
    }
}

// A BMP's kind from its info header, in the terms the filter's loader decides by: compression 0
// and 24 bits per pixel, and then a size it takes.
std::string bmpKind(const BmpHeaders &bmp, ImageFileInfo &info) {
    const uint32_t bits = bmp.bitsPerPixel;
    const uint32_t compression = bmp.compression;
    // Needs info.width and info.height already set, with the height's sign as stored: a negative
    // height means top-down rows, which makes filterReads false.
    info.filterReads = compression == 0 && bits == 24 && info.width > 0 && info.height > 0;
    info.fourthByteUnused = compression == 0 && bits == 32;
    // The article follows the spoken number: "an 8-bit BMP", but "a 32-bit BMP".
    const std::string bitCount =
        (bits == 8 || bits == 11 || bits == 18 ? "an " : "a ") + std::to_string(bits) + "-bit BMP";
    switch (compression) {
    case 0:
        break;
    case 1:
    case 2:
        return "a run-length compressed BMP";
    case 3:
    case 6:
        return bitCount + " with bit fields";
    default:
        return "a compressed BMP";
    }
    if (bits != 24)
        return bitCount;
    if (info.height < 0)
        return "a top-down 24-bit BMP";
    if (!info.filterReads)
        return "a 24-bit BMP";
    return "an uncompressed 24-bit BMP";
}

// From the first kBmpHeadersSize bytes of the file, length of them read.
void readBmpHeader(const unsigned char *header, std::size_t length, ImageFileInfo &info) {
    // The bit count ends at byte 30 and the compression field at byte 34, hence the two length
    // checks. The older header has no compression field, so 30 bytes are enough for it.
    if (length < 30)
        return;
    const BmpHeaders bmp = bmpHeadersOf(header);
    if (bmp.infoSize == 12) { // the old OS/2 header: 16-bit sizes, no compression
        info.width = readLittleEndian16(header + 18);
        info.height = readLittleEndian16(header + 20);
        info.sizeKnown = true;
        info.kind = "an OS/2 BMP";
        return;
    }
    if (length < 34)
        return;
    info.width = bmp.width;
    info.height = bmp.height;
    info.sizeKnown = true;
    // Must run before the height is made positive below, or a top-down BMP would be taken for one
    // the filter reads.
    info.kind = bmpKind(bmp, info);
    if (info.height < 0) // a top-down BMP
        info.height = info.height == INT32_MIN ? INT32_MAX : -info.height;
}

bool hasExtension(const std::string &path, const char *extension) {
    const std::size_t size = std::strlen(extension);
    if (path.size() < size)
        return false;
    // Folds the case of the path alone, so extension has to be given in lower case; "LOGO.TGA"
    // matches ".tga".
    for (std::size_t k = 0; k < size; ++k)
        if (std::tolower(static_cast<unsigned char>(path[path.size() - size + k])) != extension[k])
            return false;
    return true;
}

} // namespace

bool inspectImageFile(const std::string &path, ImageFileInfo &info, std::string &error) {
    info = ImageFileInfo{"", ImageFormat::None, false, false, false, 0, 0};
    std::FILE *file = openForReading(path, error);
    if (!file)
        return false;
    unsigned char header[kBmpHeadersSize] = {};
    // A file shorter than the buffer is no failure: length records what was read, the rest stays
    // zero, and the checks below go by length.
    const std::size_t length = std::fread(header, 1, sizeof header, file);
    std::fclose(file);

    for (const Signature &signature : kSignatures) {
        if (bytesAt(header, length, 0, signature.magic, signature.size)) {
            info.kind = signature.kind;
            info.format = signature.format;
            break;
        }
    }
    if (isWebp(header, length)) {
        info.kind = "a WebP";
        info.format = ImageFormat::Webp;
    }
    // A PNG has 8 signature bytes, a 4-byte chunk length and "IHDR" at 12, then width at 16 and
    // height at 20, so 24 bytes are needed. A value above INT32_MAX turns negative and is refused
    // by imageSizeTaken.
    if (info.format == ImageFormat::Png && length >= 24 && startsWith(header, length, "IHDR", 12)) {
        info.width = static_cast<int32_t>(getBigEndian32(header + 16));
        info.height = static_cast<int32_t>(getBigEndian32(header + 20));
        info.sizeKnown = true;
    } else if (info.format == ImageFormat::Gif && length >= 10) {
        info.width = readLittleEndian16(header + 6);
        info.height = readLittleEndian16(header + 8);
        info.sizeKnown = true;
    } else if (info.format == ImageFormat::None) {
        if (const ImageFormat pnm = pnmFormat(header, length); pnm != ImageFormat::None) {
            info.kind = "a PNM";
            info.format = pnm;
        } else if (startsWith(header, length, "BM") || length == sizeof header) {
            // The loader reads any file whose header says 24 bits and no compression, signature
            // or not.
            ImageFileInfo bmp = info;
            // Parsed into a copy, since without "BM" these bytes may be anything; the result is
            // kept only if it describes a BMP the filter reads, and format then stays None.
            readBmpHeader(header, length, bmp);
            if (startsWith(header, length, "BM")) {
                info = bmp;
                info.format = ImageFormat::Bmp;
                if (info.kind.empty())
                    info.kind = "a BMP";
            } else if (bmp.filterReads) {
                info = bmp;
            }
        }
    }
    // Comes last because an extension is weaker evidence than content: a PNG named "logo.tga"
    // remains a PNG.
    if (info.format == ImageFormat::None && !info.filterReads && hasExtension(path, ".tga")) {
        info.kind = "a TGA";
        info.format = ImageFormat::Tga;
    }
    return true;
}

bool imageSizeTaken(const std::string &path, const std::string &kind, int64_t width, int64_t height,
                    std::string &error) {
    const std::string what = path + ": " + kind + " of " + sizeText(width, height) + " pixels: ";
    if (width <= 0 || height <= 0) {
        error = what + "no pixels to draw";
        return false;
    }
    // Testing width first bounds the product: with width at most 2^26 and a 32-bit height it stays
    // below 2^58. 8192x8192 is exactly the limit and passes, 8193x8192 does not.
    if (width > kMaxImagePixels || width * height > kMaxImagePixels) {
        error = what + "the runner takes images of up to " + std::to_string(kMaxImagePixels) +
                " pixels (8192x8192)";
        return false;
    }
    return true;
}

} // namespace tavrel
