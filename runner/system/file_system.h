#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace tavrel {

// The runner's own files and folders, through the C library. A failure names the path and the
// system's reason in the C library's words ("out/f.bmp: cannot create: No such file or
// directory"), which are the same natively and under Wine.

// Null with error "PATH: cannot open: REASON" when the file cannot be read.
std::FILE *openForReading(const std::string &path, std::string &error);
// Null with error "PATH: cannot create: REASON".
std::FILE *createForWriting(const std::string &path, std::string &error);
// The same for a file that is not there yet: one of that name is left as it is, and errno is
// EEXIST.
std::FILE *createNewForWriting(const std::string &path, std::string &error);

// "PATH: WHAT: REASON", the reason being the C library's text for the current errno.
std::string failureWithReason(const std::string &path, const char *what);

// Writes all the bytes and flushes them; false with the reason ("Broken pipe" when the reader
// has gone, natively and under Wine alike).
bool writeFully(std::FILE *file, const void *bytes, std::size_t size, std::string &reason);

// The folder, made when it is not there yet (its parent must be); false with the reason.
bool makeFolder(const std::string &path, std::string &error);
// The path from the root, as the host would need it; the path itself when it cannot be told.
std::string absolutePath(const std::string &path);
// path + separator + name.
std::string pathInFolder(const std::string &folder, const std::string &name);
// The last component of a path without its extension: "C:\logos\tv.png" gives "tv".
std::string fileStem(const std::string &path);

// A folder of the runner's own in the system's temporary folder, readable by the user alone,
// removed with every file named through it when the object goes, when the run ends with an
// error, and on an interrupt (Ctrl-C, SIGTERM, SIGHUP).
struct ScratchFolder {
    ScratchFolder() = default;
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;
    ~ScratchFolder();

    std::string path; // empty until created
    std::vector<std::string> files;
};

// Creates the folder unless it exists already; one per process.
bool createScratchFolder(ScratchFolder &folder, std::string &error);
// A file of the folder, to be removed with it.
std::string scratchFile(ScratchFolder &folder, const std::string &name);

} // namespace tavrel
