/*
 * Implements the platform services on C stdio, where a PlatformFile pointer is a FILE pointer
 * under another type, cast back before each use.
 */
#include "platform/platform_services.h"

#include <cstdio>

namespace tavrel {

// Natively there is no message box: the message goes to stderr, after its caption.

namespace {

std::FILE *streamOf(PlatformFile *file) {
    return reinterpret_cast<std::FILE *>(file);
}

} // namespace

PlatformFile *openFileForReading(const char *path) {
    return reinterpret_cast<PlatformFile *>(std::fopen(path, "rb"));
}

bool readFileExactly(PlatformFile *file, void *buffer, uint32_t size) {
    // With an element size of 1, fread returns a byte count, so a short read compares unequal.
    return std::fread(buffer, 1, size, streamOf(file)) == size;
}

// With a 32-bit long, an offset such as 0x80000000 would turn negative in the cast below.
static_assert(sizeof(long) > sizeof(uint32_t), "every 32-bit offset fits fseek's long");

bool seekFileFromStart(PlatformFile *file, uint32_t offset) {
    return std::fseek(streamOf(file), static_cast<long>(offset), SEEK_SET) == 0;
}

bool queryFileSize(PlatformFile *file, uint64_t &size) {
    std::FILE *stream = streamOf(file);
    // Measuring moves the stream to its end, so the position is saved and put back for the
    // caller's next read; size is written only after that succeeds.
    const long position = std::ftell(stream);
    if (position < 0 || std::fseek(stream, 0, SEEK_END) != 0)
        return false;
    const long end = std::ftell(stream);
    if (end < 0 || std::fseek(stream, position, SEEK_SET) != 0)
        return false;
    size = static_cast<uint64_t>(end);
    return true;
}

void closeFile(PlatformFile *file) {
    std::fclose(streamOf(file));
}

void showErrorMessage(const char *text) {
    std::fprintf(stderr, "Error: %s\n", text);
}

} // namespace tavrel
