/*
 * Wraps files, folders and paths for Windows and POSIX, reporting failures as text built from
 * errno or the Windows error. Scratch folders tie into the interrupt watch: the folder and each
 * file named in it are registered for removal when they are made or named, and the destructor
 * deletes them and takes them off the watch again. The folder has to be created before files are
 * named in it.
 */
#include "runner/system/file_system.h"

#include "runner/system/interrupt_watch.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace tavrel {

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
int makeDirectory(const char *path) {
    return _mkdir(path);
}
int removeDirectory(const char *path) {
    return _rmdir(path);
}
#else
constexpr char kSeparator = '/';
int makeDirectory(const char *path) {
    return mkdir(path, 0777); // as the umask allows
}
int removeDirectory(const char *path) {
    return rmdir(path);
}
#endif

bool isDirectory(const std::string &path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The file, or null and "PATH: WHAT: REASON". A directory opens for reading on some systems and
// fails only at the first read: it is told first.
std::FILE *openFile(const std::string &path, const char *mode, const char *what,
                    std::string &error) {
    if (isDirectory(path)) {
        error = path + ": " + what + ": " + std::strerror(EISDIR);
        return nullptr;
    }
    std::FILE *file = std::fopen(path.c_str(), mode);
    if (!file)
        error = failureWithReason(path, what);
    return file;
}

std::string systemTemporaryFolder() {
#ifdef _WIN32
    char folder[MAX_PATH + 1] = "";
    // When the buffer is too small the call returns the size needed instead of the length, so both
    // bounds are checked before the last character is touched.
    const DWORD length = GetTempPathA(sizeof folder, folder);
    if (length > 0 && length < sizeof folder && folder[length - 1] == '\\')
        folder[length - 1] = '\0';
    return folder;
#else
    const char *folder = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; used as it is, it would put files in the root folder.
    return folder && *folder ? folder : "/tmp";
#endif
}

// A new folder of the user's own there, "tavrel-runner-" and a unique part.
bool makeUniqueFolder(const std::string &parent, std::string &path) {
#ifdef _WIN32
    // The process number keeps concurrent runners apart, and the counter steps over folders left
    // by earlier processes with the same number. Only a name already taken is worth another try;
    // any other error would repeat for each name.
    for (unsigned k = 0; k < 1000; ++k) {
        path = pathInFolder(parent, "tavrel-runner-" + std::to_string(GetCurrentProcessId()) + "-" +
                                        std::to_string(k));
        if (makeDirectory(path.c_str()) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
#else
    std::string name = pathInFolder(parent, "tavrel-runner-XXXXXX");
    // mkdtemp replaces the six X's in place and creates the folder for this user alone, so the
    // name must be a writable copy.
    if (!mkdtemp(name.data()))
        return false;
    path = name;
    return true;
#endif
}

} // namespace

// Reads errno, so it must be called right after the failed call, before another one can change it.
std::string failureWithReason(const std::string &path, const char *what) {
    return path + ": " + what + ": " + std::strerror(errno);
}

#ifdef _WIN32
// Straight to the handle: the C runtime's write reports a pipe whose reader has gone as an
// invalid argument.
bool writeFully(std::FILE *file, const void *bytes, std::size_t size, std::string &reason) {
    // Bytes still in the stream's buffer must go out first, or the direct write below would
    // overtake them.
    if (std::fflush(file) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    const auto *at = static_cast<const char *>(bytes);
    while (size > 0) {
        // WriteFile counts in 32 bits, so large blocks go in pieces of at most 1 GiB: 2.5 GiB
        // takes pieces of 1, 1 and 0.5.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(handle, at, chunk, &written, nullptr)) {
            // The C library's words for the errors a write meets.
            switch (const DWORD code = GetLastError()) {
            // Windows has several codes for a pipe whose other end is gone; they all become the
            // one text that POSIX systems give.
            case ERROR_BROKEN_PIPE:
            case ERROR_NO_DATA:
            case ERROR_PIPE_NOT_CONNECTED:
                reason = std::strerror(EPIPE);
                break;
            case ERROR_DISK_FULL:
            case ERROR_HANDLE_DISK_FULL:
                reason = std::strerror(ENOSPC);
                break;
            case ERROR_ACCESS_DENIED:
                reason = std::strerror(EACCES);
                break;
            default:
                reason = "Windows error " + std::to_string(code);
            }
            return false;
        }
        // A write may take fewer bytes than asked; the loop goes on from where it stopped.
        at += written;
        size -= written;
    }
    return true;
}
#else
bool writeFully(std::FILE *file, const void *bytes, std::size_t size, std::string &reason) {
    // The flush makes a full disk or closed pipe show up here, not at some later write or at
    // closing.
    if (std::fwrite(bytes, 1, size, file) != size || std::fflush(file) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    return true;
}
#endif

std::FILE *openForReading(const std::string &path, std::string &error) {
    return openFile(path, "rb", "cannot open", error);
}

std::FILE *createForWriting(const std::string &path, std::string &error) {
    return openFile(path, "wb", "cannot create", error);
}

// Creates the file only if nothing has that name. The exclusive flag makes check and creation one
// step, so two processes cannot both succeed; an existing file is left untouched and gives EEXIST.
std::FILE *createNewForWriting(const std::string &path, std::string &error) {
#ifdef _WIN32
    const int descriptor =
        _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    std::FILE *file = descriptor < 0 ? nullptr : _fdopen(descriptor, "wb");
    const auto closeDescriptor = _close;
#else
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    std::FILE *file = descriptor < 0 ? nullptr : fdopen(descriptor, "wb");
    const auto closeDescriptor = close;
#endif
    if (file)
        return file;
    error = failureWithReason(path, "cannot create");
    // Closing the descriptor may change errno, so it is saved and put back for callers that look
    // at it.
    const int reason = errno;
    // Still open only when the descriptor was made but no stream could be built on it.
    if (descriptor >= 0)
        closeDescriptor(descriptor);
    errno = reason;
    return nullptr;
}

bool makeFolder(const std::string &path, std::string &error) {
    // An existing folder counts as success. Parent folders are not created, so a missing one is a
    // failure.
    if (isDirectory(path) || makeDirectory(path.c_str()) == 0)
        return true;
    error = failureWithReason(path, "cannot create the folder");
    return false;
}

std::string absolutePath(const std::string &path) {
#ifdef _WIN32
    char full[MAX_PATH];
    return _fullpath(full, path.c_str(), sizeof full) ? full : path;
#else
    char full[PATH_MAX];
    // realpath also resolves symbolic links and needs the path to exist; when it fails the path
    // comes back as it was given.
    return realpath(path.c_str(), full) ? full : path;
#endif
}

std::string pathInFolder(const std::string &folder, const std::string &name) {
    // Windows accepts both separators, so a trailing "/" gets no second one there either.
    if (!folder.empty() && (folder.back() == kSeparator || folder.back() == '/'))
        return folder + name;
    return folder + kSeparator + name;
}

std::string fileStem(const std::string &path) {
    // On Windows the drive's colon ends the folder part too: "C:clip.avi" gives "clip".
    const std::size_t slash = path.find_last_of(kSeparator == '/' ? "/" : "/\\:");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    // Only the last extension goes, "a.tar.gz" becoming "a.tar", and a leading dot is part of the
    // name: ".profile" stays whole.
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

// Files go first because only an empty folder can be removed. Each path leaves the watch after its
// removal, so an interrupt in between still finds it listed. Results are ignored, as a named file
// may never have been written.
ScratchFolder::~ScratchFolder() {
    if (path.empty())
        return;
    for (const std::string &file : files) {
        std::remove(file.c_str());
        forgetOnInterrupt(file);
    }
    removeDirectory(path.c_str());
    forgetOnInterrupt(path);
}

bool createScratchFolder(ScratchFolder &folder, std::string &error) {
    // A folder already made is kept, so callers may ask again before each use.
    if (!folder.path.empty())
        return true;
    const std::string parent = systemTemporaryFolder();
    std::string path;
    const InterruptsHeld held; // made and named to the watch in one step
    if (!makeUniqueFolder(parent, path)) {
        error =
            "cannot create a folder of the runner's own in " + parent + ": " + std::strerror(errno);
        return false;
    }
    folder.path = path;
    removeOnInterrupt(path);
    return true;
}

// Only names and registers the file; creating it is the caller's part. With no folder created yet,
// the path would start at the root and the destructor would skip it.
std::string scratchFile(ScratchFolder &folder, const std::string &name) {
    const std::string path = pathInFolder(folder.path, name);
    folder.files.push_back(path);
    removeOnInterrupt(path);
    return path;
}

} // namespace tavrel
