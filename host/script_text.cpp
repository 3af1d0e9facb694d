/*
 * Escapes text for a quoted script string and picks the file name out of a path, each in one pass
 * that allocates nothing.
 */
#include "host/script_text.h"

#include <cstring>

void escapeScriptString(char *destination, const char *source) {
    for (; *source; ++source) {
        if (*source == '\\' || *source == '"')
            *destination++ = '\\';
        *destination++ = *source;
    }
    *destination = '\0';
}

const char *fileNamePart(const char *path) {
    const char *name = path;
    for (const char *p = path; *p; ++p)
        if (*p == ':' || *p == '\\') // a forward slash is no separator here
            name = p + 1;
    return name;
}
