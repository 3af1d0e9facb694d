#include "compositing/bitmap_loader.h"

#include "platform/platform_services.h"

#include <cstddef>
#include <cstdlib>

namespace tavrel {

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;

uint16_t readU16(const uint8_t *bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint32_t readU32(const uint8_t *bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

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
    uint8_t fileHeader[kFileHeaderSize];
    uint8_t infoHeader[kInfoHeaderSize];
    if (!readFileExactly(file, fileHeader, kFileHeaderSize) ||
        !readFileExactly(file, infoHeader, kInfoHeaderSize))
        return closeAndFail(file);
    if (readU32(infoHeader + 16) != 0)
        return rejectFormat(file, "Bitmap Compressed", formatError);
    if (readU16(infoHeader + 14) != 24)
        return rejectFormat(file, "BitCount of Bitmap is not 24 Bit", formatError);

    const auto width = static_cast<int32_t>(readU32(infoHeader + 4));
    const auto height = static_cast<int32_t>(readU32(infoHeader + 8));
    PixelLayout layout{};
    if (!layoutOf(width, height, layout))
        return closeAndFail(file);
    uint8_t *fileRows = readPixelArray(file, readU32(fileHeader + 10), layout);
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
