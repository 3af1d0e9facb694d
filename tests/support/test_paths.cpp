#include "tests/support/test_paths.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <filesystem>

namespace tavrel {

namespace fs = std::filesystem;

namespace {

fs::path testProgram() {
#ifdef _WIN32
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    return path;
#else
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error);
#endif
}

unsigned long processId() {
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

} // namespace

std::string fileBesideTestProgram(const std::string &name) {
    return (testProgram().parent_path() / name).string();
}

// Named after the program and its process: programs run side by side, and so does a program
// beside itself (each test of a program natively, each kernel set).
const std::string &scratchFolder() {
    static const std::string folder =
        (fs::temp_directory_path() /
         ("tavrel-" + testProgram().stem().string() + "-" + std::to_string(processId())))
            .string();
    return folder;
}

} // namespace tavrel
