#include "compositing/bitmap_loader.h"

#include "compositing/bmp_headers.h"
#include "platform/platform_services.h"

#include <cstddef>
#include <cstdlib>

namespace tavrel {

namespace {

// Byte counts of a picture: a file row padded to 4 bytes, the whole pixel array, the image.
struct PixelLayout {
    uint32_t fileRowBytes;
    uint32_t fileBytes;
    uint32_t imageBytes;
};

// False for sizes the loader does not take: not positive, or counts beyond 32 bits.
bool layoutOf(int32_t width, int32_t height, PixelLayout &layout) {
    if (width <= 0 || height <= 0)
        return false;
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * 3 + 3) & ~uint64_t{3};
    const uint64_t fileBytes = rowBytes * static_cast<uint64_t>(height);
    const uint64_t imageBytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
    if (fileBytes > UINT32_MAX || imageBytes > UINT32_MAX)
        return false;
    layout = {static_cast<uint32_t>(rowBytes), static_cast<uint32_t>(fileBytes),
              static_cast<uint32_t>(imageBytes)};
    return true;
}

// The pixel array at offset, or null when the file does not hold all of it. The file's length is
// checked first, so that a tiny file claiming a huge picture never costs a huge allocation.
uint8_t *readPixelArray(PlatformFile *file, uint32_t offset, const PixelLayout &layout) {
    uint64_t fileSize = 0;
    if (!queryFileSize(file, fileSize) || uint64_t{offset} + layout.fileBytes > fileSize ||
        !seekFileFromStart(file, offset))
        return nullptr;
    auto *bytes = static_cast<uint8_t *>(std::malloc(layout.fileBytes));
    if (bytes && !readFileExactly(file, bytes, layout.fileBytes)) {
        std::free(bytes);
        return nullptr;
    }
    return bytes;
}

void convertRows(const uint8_t *fileRows, const PixelLayout &layout, int32_t width, int32_t height,
                 uint32_t *pixels) {
    for (int32_t row = 0; row < height; ++row) {
        const uint8_t *source = fileRows + static_cast<std::size_t>(row) * layout.fileRowBytes;
        for (int32_t column = 0; column < width; ++column, source += 3)
            *pixels++ = uint32_t{source[0]} | uint32_t{source[1]} << 8 | uint32_t{source[2]} << 16 |
                        0xFF000000u;
    }
}

int closeAndFail(PlatformFile *file) {
    closeFile(file);
    return 0;
}

// Closed before the caller shows the reason, so that the user may fix the file meanwhile.
int rejectFormat(PlatformFile *file, const char *reason, const char *&formatError) {
    closeFile(file);
    formatError = reason;
    return 0;
}

} // namespace

int loadBitmap24(const char *path, LogoImage &image, const char *&formatError) {
    formatError = nullptr;
    PlatformFile *file = openFileForReading(path);
    if (!file)
        return 0;
    // Read as two headers, as the loader always has: neither the signature nor the info
    // header's size is looked at.
    uint8_t headers[kBmpHeadersSize];
    if (!readFileExactly(file, headers, kBmpFileHeaderSize) ||
        !readFileExactly(file, headers + kBmpFileHeaderSize, kBmpHeadersSize - kBmpFileHeaderSize))
        return closeAndFail(file);
    const BmpHeaders bmp = bmpHeadersOf(headers);
    if (bmp.compression != 0)
        return rejectFormat(file, "Bitmap Compressed", formatError);
    if (bmp.bitsPerPixel != 24)
        return rejectFormat(file, "BitCount of Bitmap is not 24 Bit", formatError);

    const int32_t width = bmp.width;
    const int32_t height = bmp.height;
    PixelLayout layout{};
    if (!layoutOf(width, height, layout))
        return closeAndFail(file);
    uint8_t *fileRows = readPixelArray(file, bmp.pixelOffset, layout);
    closeFile(file);
    if (!fileRows)
        return 0;

    auto *pixels = static_cast<uint32_t *>(std::malloc(layout.imageBytes));
    if (pixels)
        convertRows(fileRows, layout, width, height, pixels);
    std::free(fileRows);
    if (!pixels)
        return 0;
    image.width = width;
    image.height = height;
    image.pixels = pixels;
    return 1;
}

} // namespace tavrel
