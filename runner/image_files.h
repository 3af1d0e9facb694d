#pragma once

#include "runner/frame_image.h"

#include <cstdint>
#include <string>

// Logo and mask images as the runner sees them: the filter's own BMPs, which it passes on as they
// are, and every other image stb_image decodes, which it converts.

struct ImageFileInfo {
    std::string kind;      // "a PNG", "a 32-bit BMP", ...; empty for no image the runner knows
    bool filterReads;      // an uncompressed 24-bit BMP, by the header the filter's loader reads
    bool decodable;        // stb_image reads it
    int32_t width, height; // from the header; 0 when unknown
};

// What the file is, from its first bytes. False with "PATH: cannot open: REASON".
bool inspectImageFile(const std::string &path, ImageFileInfo &info, std::string &error);

// The image's pixels, top row first: blue, green and red in the low bytes, alpha in the fourth
// (255 where the file has no alpha channel). False with "PATH: cannot decode: REASON".
bool decodeImage(const std::string &path, FrameImage &image, bool &hasAlphaChannel,
                 std::string &error);
