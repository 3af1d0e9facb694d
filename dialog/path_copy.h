#pragma once

#include <cstring>

#include "compositing/logo_filter_data.h"

// Copies a path into a buffer of kPathCapacity characters, cut to 259 characters.
inline void copyPath(char *destination, const char *source) {
    std::strncpy(destination, source, kPathCapacity - 1);
    destination[kPathCapacity - 1] = '\0';
}
