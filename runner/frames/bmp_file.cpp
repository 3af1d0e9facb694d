/*
 * Converts between BMP files and FrameImage. readBmp parses plain 24- and 32-bit files itself and
 * passes other kinds to the image decoder; writeBmp has encodeBmp build the whole file in memory,
 * then writes it in one go. Rows are padded to multiples of four bytes in both directions, and
 * failures return false with the path in the message.
 */
#include "runner/frames/bmp_file.h"

#include "compositing/bmp_headers.h"
#include "runner/frames/image_files.h"
#include "runner/system/file_system.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace tavrel {

namespace {

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

void put16(unsigned char *p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}
// Writes the low byte first whatever the machine's byte order: 0x12345678 becomes 78 56 34 12.
void put32(unsigned char *p, uint32_t v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}

// BMP rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes, and (15 + 3)
// with its two low bits cleared gives 16.
std::size_t rowBytes(int32_t width, int bitsPerPixel) {
    return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel / 8) + 3) &
           ~std::size_t{3};
}

bool failed(std::string &error, const std::string &path, const std::string &why) {
    error = path + ": " + why;
    return false;
}

// The file's length, to check a header's claims against before allocating anything.
bool fileLength(std::FILE *file, uint64_t &length) {
    // Leaves the position at the end of the file, so the caller has to seek before it reads on.
    if (std::fseek(file, 0, SEEK_END) != 0)
        return false;
    const long end = std::ftell(file);
    if (end < 0)
        return false;
    length = static_cast<uint64_t>(end);
    return true;
}

// Any other BMP, through the image decoder: the fourth byte is the file's alpha, or 0 when it
// has none, as in the files read above.
bool decodeBmp(const std::string &path, FrameImage &frame, std::string &error) {
    ImageFileInfo info;
    bool hasAlpha = false;
    if (!inspectImageFile(path, info, error) || !decodeImage(path, info, frame, hasAlpha, error))
        return false;
    if (!hasAlpha)
        for (uint32_t &pixel : frame.pixels)
            pixel &= 0xFFFFFFu;
    return true;
}

} // namespace

bool readBmp(const std::string &path, FrameImage &frame, std::string &error) {
    File file(openForReading(path, error));
    if (!file)
        return false;
    unsigned char header[kBmpHeadersSize] = {};
    const std::size_t headerLength = std::fread(header, 1, sizeof header, file.get());
    const BmpHeaders bmp = bmpHeadersOf(header);
    // 18 bytes are the 14-byte file header and the size field of the info header, the least that
    // tells which kind of BMP this is. The zeroed buffer keeps the fields of a shorter file
    // defined.
    if (headerLength < 18 || !bmp.signature)
        return failed(error, path, "not a BMP file");
    const int bits = bmp.bitsPerPixel;
    if (headerLength < sizeof header || bmp.infoSize < 40 || bmp.compression != 0 ||
        (bits != 24 && bits != 32)) {
        // Closes this handle before the decoder opens the same path.
        file.reset();
        return decodeBmp(path, frame, error);
    }
    const int32_t width = bmp.width;
    const int32_t storedHeight = bmp.height;
    // A negative height marks a file stored top row first. It is negated in 64 bits because the
    // lowest int32_t has no positive counterpart.
    const bool topDown = storedHeight < 0;
    const int64_t height = topDown ? -int64_t{storedHeight} : storedHeight;
    if (!frameFitsHost(width, height))
        return failed(error, path,
                      "a frame of " + sizeText(width, height) +
                          " pixels: the host takes frames of 1x1 up to 2 GiB");

    // Checked before any allocation: a few bytes claiming a huge picture cost nothing.
    const uint32_t offset = bmp.pixelOffset;
    const std::size_t fileRow = rowBytes(width, bits);
    // Computed in 64 bits so that the sum cannot wrap. For 100x50 pixels of 24 bits at offset 54,
    // rows take 300 bytes and the file needs 54 + 15000 = 15054. A longer file is accepted.
    const uint64_t needed = uint64_t{offset} + uint64_t{fileRow} * static_cast<uint64_t>(height);
    uint64_t length = 0;
    if (!fileLength(file.get(), length))
        return failed(error, path, "cannot tell its length");
    if (needed > length)
        return failed(error, path,
                      "truncated: " + sizeText(width, height) + " pixels need " +
                          std::to_string(needed) + " bytes, the file has " +
                          std::to_string(length));

    std::vector<unsigned char> row(fileRow);
    frame.width = width;
    frame.height = static_cast<int32_t>(height);
    frame.topRowFirst = false;
    frame.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    if (std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) != 0)
        return failed(error, path, "truncated");
    for (int32_t k = 0; k < frame.height; ++k) {
        if (std::fread(row.data(), 1, row.size(), file.get()) != row.size())
            return failed(error, path, "truncated");
        // The frame is always filled bottom row first, so the rows of a top-down file are turned
        // over: in a file of 50 rows, row 0 goes to row 49.
        uint32_t *out =
            frame.pixels.data() + static_cast<std::size_t>(topDown ? frame.height - 1 - k : k) *
                                      static_cast<std::size_t>(width);
        for (int32_t c = 0; c < width; ++c) {
            const unsigned char *p =
                row.data() + static_cast<std::size_t>(c) * static_cast<std::size_t>(bits / 8);
            // Three bytes 10 20 30 (hex) become 0x302010, with the fourth byte 0.
            out[c] = bits == 32 ? readLittleEndian32(p)
                                : static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16);
        }
    }
    return true;
}

std::string encodeBmp(const FrameImage &frame, int bitsPerPixel) {
    const std::size_t stride = rowBytes(frame.width, bitsPerPixel);
    const std::size_t imageBytes = stride * static_cast<std::size_t>(frame.height);
    // Header fields not set below stay zero, which means uncompressed pixels and no palette.
    unsigned char header[54] = {'B', 'M'};
    put32(header + 2, static_cast<uint32_t>(sizeof header + imageBytes));
    put32(header + 10, sizeof header);
    put32(header + 14, 40);
    put32(header + 18, static_cast<uint32_t>(frame.width));
    put32(header + 22, static_cast<uint32_t>(frame.height));
    put16(header + 26, 1);
    put16(header + 28, static_cast<uint32_t>(bitsPerPixel));
    put32(header + 34, static_cast<uint32_t>(imageBytes));

    std::string bytes(sizeof header + imageBytes, '\0');
    std::memcpy(&bytes[0], header, sizeof header);
    unsigned char *image = reinterpret_cast<unsigned char *>(&bytes[sizeof header]);
    const std::size_t pixelBytes = static_cast<std::size_t>(bitsPerPixel / 8);
    for (int32_t k = 0; k < frame.height; ++k) {
        // The positive height written above promises the bottom row first, so a frame held top row
        // first is read from its last row backwards.
        const int32_t row = frame.topRowFirst ? frame.height - 1 - k : k;
        const uint32_t *pixels = frame.pixels.data() + static_cast<std::size_t>(row) *
                                                           static_cast<std::size_t>(frame.width);
        unsigned char *p = image + static_cast<std::size_t>(k) * stride;
        for (int32_t c = 0; c < frame.width; ++c, p += pixelBytes) {
            if (bitsPerPixel == 32) {
                put32(p, pixels[c]);
            } else {
                put16(p, pixels[c]);
                p[2] = static_cast<unsigned char>((pixels[c] >> 16) & 0xFF);
            }
        }
    }
    return bytes;
}

bool writeBmp(const std::string &path, const FrameImage &frame, int bitsPerPixel,
              std::string &error) {
    // Checked, like the encoding, before the file is created, so an unsupported depth leaves an
    // existing file alone.
    if (bitsPerPixel != 24 && bitsPerPixel != 32)
        return failed(error, path, "only 24 or 32 bits per pixel are written");
    const std::string bytes = encodeBmp(frame, bitsPerPixel);
    File file(createForWriting(path, error));
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    // fclose flushes what is still buffered, so a full disk may show only here. release() gives up
    // ownership first, or the deleter would close the file a second time. The close runs even
    // after a short write.
    if (std::fclose(file.release()) != 0 || !written) {
        error = failureWithReason(path, "write failed");
        return false;
    }
    return true;
}

} // namespace tavrel
