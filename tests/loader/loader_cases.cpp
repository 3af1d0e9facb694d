#include "tests/loader/loader_cases.h"

namespace tavrel {

namespace {

const char *const kCompressed = "Bitmap Compressed";
const char *const kNot24Bit = "BitCount of Bitmap is not 24 Bit";

} // namespace

std::vector<LoaderCase> loaderCases() {
    const Bytes small = bmp24(2, 2); // 54 header bytes, then 2 rows of 8 bytes
    const Bytes tiny = bmp24(1, 1);  // 54 header bytes, then 4
    return {
        // Taken: file rows are padded to 4 bytes, image rows are not.
        {"width 1, 1 pixel and 1 byte of padding", bmp24(1, 3), 1, 3, nullptr},
        {"width 2, 2 bytes of padding", bmp24(2, 3), 2, 3, nullptr},
        {"width 3, 3 bytes of padding", bmp24(3, 3), 3, 3, nullptr},
        {"width 4, no padding", bmp24(4, 3), 4, 3, nullptr},
        {"width 5, 1 byte of padding", bmp24(5, 3), 5, 3, nullptr},
        {"1 x 1", tiny, 1, 1, nullptr},
        {"108-byte info header", bmp24(3, 2, 108), 3, 2, nullptr},
        {"124-byte info header", bmp24(3, 2, 124), 3, 2, nullptr},
        {"signature other than BM", withFields(small, {{kSignature, 'X' | 'Y' << 8}}), 2, 2,
         nullptr},
        {"unused fields hold anything",
         withFields(small, {{kFileSize, 0}, {kInfoSize, 0}, {kPlanes, 9}, {kImageSize, 0}}), 2, 2,
         nullptr},
        {"bytes after the pixel array", withTrailingBytes(small, 7), 2, 2, nullptr},

        // Format errors: compression is tested first, and both before the size.
        {"run-length, 8 bits", withFields(small, {{kCompression, 1}, {kBitCount, 8}}), 0, 0,
         kCompressed},
        {"bit fields, 32 bits", withFields(small, {{kCompression, 3}, {kBitCount, 32}}), 0, 0,
         kCompressed},
        {"compression in the field's high half", withFields(small, {{kCompression, 0x10000}}), 0, 0,
         kCompressed},
        {"compressed, width 0", withFields(small, {{kCompression, 1}, {kWidth, 0}}), 0, 0,
         kCompressed},
        {"8 bits", withFields(small, {{kBitCount, 8}}), 0, 0, kNot24Bit},
        {"32 bits", withFields(small, {{kBitCount, 32}}), 0, 0, kNot24Bit},
        {"24 in the bit count's low byte only", withFields(small, {{kBitCount, 0x118}}), 0, 0,
         kNot24Bit},
        {"8 bits, top-down", withFields(small, {{kBitCount, 8}, {kHeight, -2}}), 0, 0, kNot24Bit},

        // Refused without a message.
        {"empty file", Bytes{}, 0, 0, nullptr},
        {"cut inside the file header", cutTo(small, 10), 0, 0, nullptr},
        {"cut inside the info header", cutTo(small, 53), 0, 0, nullptr},
        {"headers only", cutTo(small, 54), 0, 0, nullptr},
        {"pixel array 1 byte short", cutTo(small, small.size() - 1), 0, 0, nullptr},
        {"bfOffBits at the end of the file",
         withFields(small, {{kPixelOffset, static_cast<int64_t>(small.size())}}), 0, 0, nullptr},
        {"bfOffBits past the end", withFields(small, {{kPixelOffset, 1000}}), 0, 0, nullptr},
        {"width 0", withFields(small, {{kWidth, 0}}), 0, 0, nullptr},
        {"height 0", withFields(small, {{kHeight, 0}}), 0, 0, nullptr},
        {"width -2", withFields(small, {{kWidth, -2}}), 0, 0, nullptr},
        {"top-down, height -2", withFields(small, {{kHeight, -2}}), 0, 0, nullptr},
        {"30000 x 30000 claimed by a 1 x 1 file",
         withFields(tiny, {{kWidth, 30000}, {kHeight, 30000}}), 0, 0, nullptr},
        // In 32-bit arithmetic the file row (3 x width) wraps to 2 bytes and needs only the 4 the
        // file holds.
        {"file row beyond 32 bits", withFields(tiny, {{kWidth, 0x55555556}}), 0, 0, nullptr},
        // Likewise 4 x height wraps to 0: nothing to read, and 2^30 rows to write.
        {"pixel array beyond 32 bits", withFields(tiny, {{kHeight, 0x40000000}}), 0, 0, nullptr},
    };
}

} // namespace tavrel
