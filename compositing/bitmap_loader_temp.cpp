// Temporary: stands in for the bitmap loader until it lands in compositing/; then drop this file
// and its line in host/CMakeLists.txt. Windows only.
#include "compositing/bitmap_loader.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Copies the bytes because they may be unaligned; the file's little-endian order is also that of
// Windows.
int32_t readInt32(const unsigned char *bytes) {
    uint32_t value = 0;
    std::memcpy(&value, bytes, 4);
    return static_cast<int32_t>(value);
}

// ReadFile also succeeds when the file ends early, so the byte count must be compared too.
bool readExactly(HANDLE file, void *buffer, DWORD size) {
    DWORD read = 0;
    return ReadFile(file, buffer, size, &read, nullptr) && read == size;
}

// Closes the file before the box, which blocks until the user dismisses it. The 0 is passed on as
// the loader's own result.
int failWithBox(HANDLE file, const char *message) {
    CloseHandle(file);
    MessageBoxA(nullptr, message, "Error", MB_OK);
    return 0;
}

} // namespace

int loadBitmap24(const char *path, LogoImage &image) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    unsigned char fileHeader[14];
    unsigned char infoHeader[40];
    if (!readExactly(file, fileHeader, sizeof fileHeader) ||
        !readExactly(file, infoHeader, sizeof infoHeader)) {
        CloseHandle(file);
        return 0;
    }
    // Tested before the bit count, so a compressed file of another depth gets this message.
    if (readInt32(infoHeader + 16) != 0)
        return failWithBox(file, "Bitmap Compressed");
    if ((infoHeader[14] | infoHeader[15] << 8) != 24)
        return failWithBox(file, "BitCount of Bitmap is not 24 Bit");

    const int32_t width = readInt32(infoHeader + 4);
    const int32_t height = readInt32(infoHeader + 8);
    // A negative height, which marks a top-down bitmap, is refused too. The limit of 16384 keeps
    // the sizes below within 32 bits: at most 49152 * 16384 bytes in the file and 2^30 in memory.
    if (width <= 0 || height <= 0 || width > 0x4000 || height > 0x4000) {
        CloseHandle(file);
        return 0;
    }
    // File rows are padded to a multiple of 4 bytes: width 5 has 15 bytes of pixels and takes 16.
    const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    SetFilePointer(file, readInt32(fileHeader + 10), nullptr, FILE_BEGIN);
    unsigned char *rows = static_cast<unsigned char *>(std::malloc(rowBytes * height));
    if (!rows || !readExactly(file, rows, rowBytes * height)) {
        std::free(rows);
        CloseHandle(file);
        return 0;
    }
    CloseHandle(file);

    // The unsigned 4u comes first, so the whole product is computed unsigned.
    uint32_t *pixels = static_cast<uint32_t *>(std::malloc(4u * width * height));
    if (!pixels) {
        std::free(rows);
        return 0;
    }
    for (int32_t r = 0; r < height; ++r) {
        const unsigned char *p = rows + static_cast<std::size_t>(r) * rowBytes;
        // Blue lands in the low byte and alpha 255 in the high one: bytes 10 20 30 (hex) become
        // 0xFF302010. Starting each row from rowBytes skips the padding.
        for (int32_t c = 0; c < width; ++c, p += 3)
            pixels[r * width + c] = p[0] | p[1] << 8 | p[2] << 16 | 0xFFu << 24;
    }
    std::free(rows);
    // Set only after every step has succeeded, so a failed load leaves image as it was.
    image.width = width;
    image.height = height;
    image.pixels = pixels;
    return 1;
}
