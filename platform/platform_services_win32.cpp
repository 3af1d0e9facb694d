/*
 * Implements the platform services on Win32 file handles and a message box; a PlatformFile pointer
 * is the HANDLE itself under another type.
 */
#include "platform/platform_services.h"

#include <windows.h>

namespace tavrel {

namespace {

HANDLE handleOf(PlatformFile *file) {
    return static_cast<HANDLE>(file);
}

} // namespace

PlatformFile *openFileForReading(const char *path) {
    const HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileA signals failure with INVALID_HANDLE_VALUE, which is not null, so it is
    // translated into the null that callers test for.
    return handle == INVALID_HANDLE_VALUE ? nullptr : static_cast<PlatformFile *>(handle);
}

bool readFileExactly(PlatformFile *file, void *buffer, uint32_t size) {
    DWORD read = 0;
    // ReadFile also succeeds at the end of the file with fewer bytes, so the count has to match as
    // well.
    return ReadFile(handleOf(file), buffer, size, &read, nullptr) && read == size;
}

bool seekFileFromStart(PlatformFile *file, uint32_t offset) {
    // Without a high part the distance is signed: an offset from 2 GiB on cannot be reached.
    if (offset > 0x7FFFFFFFu)
        return false;
    // The failure value is 0xFFFFFFFF; offsets here end at 0x7FFFFFFF, so it cannot be mistaken
    // for a position reached.
    return SetFilePointer(handleOf(file), static_cast<LONG>(offset), nullptr, FILE_BEGIN) !=
           INVALID_SET_FILE_POINTER;
}

bool queryFileSize(PlatformFile *file, uint64_t &size) {
    LARGE_INTEGER length;
    if (!GetFileSizeEx(handleOf(file), &length))
        return false;
    size = static_cast<uint64_t>(length.QuadPart);
    return true;
}

void closeFile(PlatformFile *file) {
    CloseHandle(handleOf(file));
}

void showErrorMessage(const char *text) {
    MessageBoxA(nullptr, text, "Error", MB_OK);
}

} // namespace tavrel
