#pragma once

// Where a test program finds the build's programs and where it writes its own files.

#include <string>

namespace tavrel {

// A file in the folder of the running test program, beside the programs and modules it tests.
std::string fileBesideTestProgram(const std::string &name);

// The test program's scratch folder, of its own under the system's temporary folder: the
// program's main makes it and runs every test in it (see test_main.cpp).
const std::string &scratchFolder();

} // namespace tavrel
