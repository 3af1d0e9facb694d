#pragma once

#include "runner/host/frame_image.h"

#include <string>

namespace tavrel {

// The runner's own BMP reading and writing. Uncompressed 24- or 32-bit files with a 40-byte or
// longer info header, bottom-up or top-down, are read here, their fourth byte as it is (0 in a
// 24-bit file); every other BMP (bit fields, palettes, 16 bits, run lengths, the old OS/2 header)
// through the image decoder, the fourth byte then the file's alpha, or 0 when it has none.
bool readBmp(const std::string &path, FrameImage &frame, std::string &error);

// A bottom-up, uncompressed file of 24 bits (the fourth byte dropped) or 32 bits per pixel.
std::string encodeBmp(const FrameImage &frame, int bitsPerPixel);
bool writeBmp(const std::string &path, const FrameImage &frame, int bitsPerPixel,
              std::string &error);

} // namespace tavrel
