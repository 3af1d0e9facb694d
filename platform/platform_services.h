#pragma once

#include <cstdint>

namespace tavrel {

// What the plug-in needs of the operating system, in types of its own: the bitmap loader and the
// rest of the plug-in are written once, and the same code runs on Windows and natively (tests,
// sanitizers, fuzzer).

// An open file; what it wraps belongs to the platform.
struct PlatformFile;

// Opens an existing file for reading; on Windows others may read it meanwhile but not write it,
// and a file another handle holds open for writing is refused. Null when it cannot be opened.
PlatformFile *openFileForReading(const char *path);
// True only when all size bytes were read.
bool readFileExactly(PlatformFile *file, void *buffer, uint32_t size);
// Moves to offset bytes from the start of the file; false when the move fails.
bool seekFileFromStart(PlatformFile *file, uint32_t offset);
// The file's length in bytes; false when it cannot be told.
bool queryFileSize(PlatformFile *file, uint64_t &size);
void closeFile(PlatformFile *file);

// Shows an error to the user, captioned "Error", and returns once it has been dismissed.
void showErrorMessage(const char *text);

} // namespace tavrel
