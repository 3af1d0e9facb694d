#pragma once

#include "logo_filter_data.h"

// Reads an uncompressed 24-bit BMP file into image: 32-bit pixels (B, G, R, 255), rows bottom-up
// as in the file, padding dropped, buffer from malloc. Returns 1 when loaded, 0 when not; on 0 the
// image is untouched. The two format errors are shown to the user in a box captioned "Error".
int loadBitmap24(const char *path, LogoImage &image);
