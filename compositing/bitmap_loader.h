#pragma once

#include "compositing/logo_state.h"

namespace tavrel {

// Reads an uncompressed 24-bit BMP file into image: 32-bit pixels (B, G, R, 255), rows bottom-up
// as in the file, padding dropped, buffer from malloc. Returns 1 when loaded, 0 when not; on 0 the
// image is untouched and the file closed. When the file is a bitmap of another kind, formatError
// says so in the words the user is to be shown ("Bitmap Compressed" or "BitCount of Bitmap is
// not 24 Bit"); for every other failure, and on success, it is null.
int loadBitmap24(const char *path, LogoImage &image, const char *&formatError);

} // namespace tavrel
