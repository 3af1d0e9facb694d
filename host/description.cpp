/*
 * Formats the record into one line, its numbers as unsigned: an x of 0xFFFFFFFF prints as
 * 4294967295. Text too long is cut by snprintf and still NUL-terminated.
 */
#include "host/description.h"

#include "compositing/logo_filter_data.h"
#include "host/script_text.h"

#include <cstdio>

void __cdecl logoStringProc(const FilterActivation *fa, const FilterFunctions *, char *buf) {
    const LogoFilterData &data = *static_cast<const LogoFilterData *>(fa->filter_data);
    std::snprintf(buf, kDescriptionCapacity, " (x:%u y:%u o:%u s:%u fi:%u d:%u fo:%u \"%s\")",
                  data.x, data.y, data.opacity, data.startFrame, data.fadeInLength, data.duration,
                  data.fadeOutLength, fileNamePart(data.logoPath));
}
