#pragma once

#include "runner/frame_image.h"

#include <string>

// The runner's own BMP reading and writing: uncompressed 24- or 32-bit files with a 40-byte or
// longer info header, bottom-up or top-down. A 24-bit pixel gets 0 as its fourth byte.
bool readBmp(const std::string &path, FrameImage &frame, std::string &error);

// Writes a bottom-up, uncompressed file of 24 bits (the fourth byte dropped) or 32 bits per pixel.
bool writeBmp(const std::string &path, const FrameImage &frame, int bitsPerPixel,
              std::string &error);
