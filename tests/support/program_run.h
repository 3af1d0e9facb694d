#pragma once

// Starting a program of the build as a user would, natively or under Wine.

#include "tests/support/test_paths.h"

#include <string>
#include <vector>

namespace tavrel {

struct ProgramRun {
    int exitCode;
    std::string out; // stdout's bytes as written
    std::string err; // stderr, without the carriage returns of Windows text mode
};

// Where the program's stdout goes: a file, read back into ProgramRun::out, or a pipe whose reading
// end is closed before the program starts, as when the next program of a pipeline has gone.
enum class Output { File, ClosedPipe };

// Runs command (the program first) with input as its stdin, and waits for it to end.
ProgramRun runProgram(const std::vector<std::string> &command, const std::string &input,
                      Output output = Output::File);

} // namespace tavrel
