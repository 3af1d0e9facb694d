#pragma once

#include "runner/host/frame_image.h"

#include <cstdint>
#include <string>

namespace tavrel {

// Logo and mask images as the runner sees them: the filter's own BMPs, which it passes on as they
// are, and images of the other kinds common tools write, which it decodes and converts. The
// decoder is a library kept up and fuzzed by others: natively FFmpeg's image decoders, which the
// runner links for the video job anyway; on Windows the system's own, WIC.

// The kinds the runner tells apart, by their first bytes (TGA, which has no signature, by its
// name's extension).
enum class ImageFormat { None, Bmp, Png, Jpeg, Gif, Tiff, Webp, Tga, Psd, Pbm, Pgm, Ppm, Pam };

struct ImageFileInfo {
    std::string kind;      // "a PNG", "a 32-bit BMP with bit fields", ...; empty for none known
    ImageFormat format;    // None for none known
    bool filterReads;      // an uncompressed 24-bit BMP, by the header the filter's loader reads
    bool fourthByteUnused; // a 32-bit BMP without bit fields: the fourth byte carries no alpha
    bool sizeKnown;        // from the header, for the kinds whose header the runner reads
    int32_t width, height; // then; a top-down BMP's height as a positive number
};

// What the file is, from its first bytes. False with "PATH: cannot open: REASON".
bool inspectImageFile(const std::string &path, ImageFileInfo &info, std::string &error);

// Images of no pixels, and images larger than any logo, which would cost the decoder gigabytes
// for a few bytes of header. True when an image of this size is taken, else false with
// "PATH: KIND of WIDTHxHEIGHT pixels: WHY".
constexpr int64_t kMaxImagePixels = int64_t{1} << 26; // 8192 x 8192, more than an 8K frame
bool imageSizeTaken(const std::string &path, const std::string &kind, int64_t width, int64_t height,
                    std::string &error);

// The image's pixels, top row first: blue, green and red in the low bytes, alpha in the fourth
// (255 where the file has no alpha channel); the first frame of an animation, the first page of
// a document. False with "PATH: cannot decode: REASON", or the message of imageSizeTaken.
bool decodeImage(const std::string &path, const ImageFileInfo &info, FrameImage &image,
                 bool &hasAlphaChannel, std::string &error);

} // namespace tavrel
