#pragma once

#include "runner/cli/named_settings.h"
#include "runner/system/file_system.h"

#include <cstdio>
#include <string>
#include <vector>

namespace tavrel {

// Logo and mask images of any kind the runner decodes, made into the BMPs the filter reads, as a
// user of the host would make them: a 24-bit BMP of the image's colours and, for a logo with an
// alpha channel and no --mask given, a mask BMP of that alpha (in all three channels: the filter
// reads the blue one). A logo opaque everywhere gets no mask. The filter's own BMPs, files that
// cannot be read and files of no kind the runner knows are left to the filter, which says why
// it cannot load them.
//
// The last --logo and the last --mask among the settings are converted (the earlier ones are
// overridden anyway) and pointed at the BMPs: into saveFolder, named after the image
// (logo.png gives logo.bmp and logo-mask.bmp), where they stay; without one into the scratch
// folder. A file in saveFolder is never replaced: one with the same bytes is kept, one with
// others refused before any BMP is written. One line on notes tells each conversion. False with
// error when an image cannot be decoded (no pixels, too many, a damaged file) or a BMP cannot
// be written.
bool convertImageSettings(std::vector<NamedSetting> &settings, const std::string &saveFolder,
                          ScratchFolder &scratch, std::FILE *notes, std::string &error);

} // namespace tavrel
