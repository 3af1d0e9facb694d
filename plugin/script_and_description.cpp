/*
 * Turns an instance's settings into a "Config" script line and a short description, and stores the
 * arguments of such a line back into the instance. Writer and script function share one argument
 * order: seven numbers, the logo path, the mask flag and an optional mask path. A change to that
 * order has to be made in both and in the registered signatures. Paths are escaped only on the way
 * out; the script function stores its strings as they arrive.
 */
#include "plugin/script_and_description.h"

#include "abi/script_strings.h"
#include "plugin/logo_filter_data.h"

#include <cstdio>
#include <cstring>

namespace tavrel {

namespace {

// A path of 259 characters, every one escaped, and the terminator.
constexpr std::size_t kEscapedPathCapacity = 1024;
// The worst case is 2 * 259 + 1 = 519 bytes.
static_assert(kEscapedPathCapacity >= 2 * (kPathCapacity - 1) + 1, "an escaped path fits");

// At most 259 characters; the rest of the field becomes zero bytes.
void storePath(char (&field)[kPathCapacity], const CScriptValue &argument) {
    // strncpy writes no terminator when the text has 259 characters or more, hence the explicit
    // zero after it.
    std::strncpy(field, *argument.u.s, kPathCapacity - 1);
    field[kPathCapacity - 1] = '\0';
}

// A negative script integer wraps modulo 2^32: -1 is stored as 4294967295.
uint32_t number(const CScriptValue &argument) {
    return static_cast<uint32_t>(argument.u.i);
}

} // namespace

bool __cdecl logoFssProc(FilterActivation *fa, const FilterFunctions *, char *buf, int bufLength) {
    // Without room for a terminator buf stays untouched, and a negative length never reaches the
    // cast to size_t, where it would become huge.
    if (bufLength < 1)
        return true;
    const LogoFilterData &data = *static_cast<const LogoFilterData *>(fa->filter_data);
    const std::size_t length = static_cast<std::size_t>(bufLength);
    char escapedLogoPath[kEscapedPathCapacity];
    escapeScriptString(escapedLogoPath, data.logoPath);
    const unsigned useMask = data.useMask; // stored 0 or 1

    // A mask path kept in the record while the mask is off does not appear in the line.
    if (data.useMask && data.maskPath[0]) {
        char escapedMaskPath[kEscapedPathCapacity];
        escapeScriptString(escapedMaskPath, data.maskPath);
        std::snprintf(buf, length, "Config(%u,%u,%u,%u,%u,%u,%u,\"%s\",%u,\"%s\")", data.x, data.y,
                      data.opacity, data.startFrame, data.fadeInLength, data.duration,
                      data.fadeOutLength, escapedLogoPath, useMask, escapedMaskPath);
    } else {
        std::snprintf(buf, length, "Config(%u,%u,%u,%u,%u,%u,%u,\"%s\",%u)", data.x, data.y,
                      data.opacity, data.startFrame, data.fadeInLength, data.duration,
                      data.fadeOutLength, escapedLogoPath, useMask);
    }
    return true;
}

// Relies on the registered signatures for the number and types of arguments: argv[0] to argv[7]
// are read without a look at argc, which only decides whether argv[8] and argv[9] count.
void __cdecl logoScriptConfig(IScriptInterpreter *, void *activation, CScriptValue *argv,
                              int argc) {
    FilterActivation *fa = static_cast<FilterActivation *>(activation);
    LogoFilterData &data = *static_cast<LogoFilterData *>(fa->filter_data);
    data.x = number(argv[0]);
    data.y = number(argv[1]);
    data.opacity = number(argv[2]);
    data.startFrame = number(argv[3]);
    data.fadeInLength = number(argv[4]);
    data.duration = number(argv[5]);
    data.fadeOutLength = number(argv[6]);
    storePath(data.logoPath, argv[7]);
    // The nine-argument form always turns the mask off.
    data.useMask = (argc > 9 && argv[8].u.i != 0) ? 1 : 0;
    // With the mask off, an earlier mask path stays in the record.
    if (data.useMask)
        storePath(data.maskPath, argv[9]);
}

void __cdecl logoStringProc(const FilterActivation *fa, const FilterFunctions *, char *buf) {
    const LogoFilterData &data = *static_cast<const LogoFilterData *>(fa->filter_data);
    std::snprintf(buf, kDescriptionCapacity, " (x:%u y:%u o:%u s:%u fi:%u d:%u fo:%u \"%s\")",
                  data.x, data.y, data.opacity, data.startFrame, data.fadeInLength, data.duration,
                  data.fadeOutLength, fileNamePart(data.logoPath));
}

// The three-argument overload returns the place after its last written character, where the
// terminator goes. The four characters C:\a become the five of C:\\a.
void escapeScriptString(char *destination, const char *source) {
    *escapeScriptString(source, source + std::strlen(source), destination) = '\0';
}

// The result points into path and lives no longer than it does. C:\art\logo.bmp gives logo.bmp; a
// path that ends in a separator gives an empty name.
const char *fileNamePart(const char *path) {
    const char *name = path;
    for (const char *p = path; *p; ++p)
        if (*p == ':' || *p == '\\') // a forward slash is no separator here
            name = p + 1;
    return name;
}

} // namespace tavrel
