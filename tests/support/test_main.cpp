// The main of every test program. The tests run in the program's scratch folder, made afresh and
// entered before the first test: no test writes where the program was started, and none meets
// the files of another program running beside it. The folder goes when every test passed; after
// a failure it stays for a look, and the last line names it.

#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace tavrel {

namespace fs = std::filesystem;

int runProgram(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const fs::path folder = scratchFolder();
    std::error_code ignored, error;
    const fs::path startedIn = fs::current_path(ignored);
    fs::remove_all(folder, error); // left by an earlier process of the same number
    if (!error)
        fs::create_directories(folder, error);
    if (!error)
        fs::current_path(folder, error);
    if (error) {
        std::fprintf(stderr, "test: cannot make the scratch folder %s: %s\n",
                     folder.string().c_str(), error.message().c_str());
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    fs::current_path(startedIn, ignored); // a folder still entered cannot go on Windows
    if (result == 0)
        fs::remove_all(folder, ignored);
    else
        std::fprintf(stderr, "test: the files of the tests are kept in %s\n",
                     folder.string().c_str());
    return result;
}

} // namespace tavrel

int main(int argc, char **argv) {
    return tavrel::runProgram(argc, argv);
}
