#include "tests/support/program_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace tavrel {

namespace {

// Files, not pipes: nothing can block while the program runs. Named after the run: a test may
// start programs from several threads at once.
std::string scratchFile(unsigned run, const char *what) {
    return scratchFolder() + "/program_run_" + std::to_string(run) + "_" + what;
}

std::string contents(const char *path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

} // namespace

ProgramRun runProgram(const std::vector<std::string> &command, const std::string &input,
                      Output output) {
    static std::atomic<unsigned> runs{0};
    const unsigned number = runs++;
    const std::string inPath = scratchFile(number, "in.bin"),
                      outPath = scratchFile(number, "out.bin"),
                      errPath = scratchFile(number, "err.txt");
    // The temporary stream is closed at the end of this statement, so the input is on file before
    // the child opens it.
    std::ofstream(inPath.c_str(), std::ios::binary) << input;
    std::vector<char *> argv;
    for (const std::string &argument : command)
        argv.push_back(const_cast<char *>(argument.c_str()));
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);

    int pipeEnds[2] = {-1, -1};
    if (output == Output::ClosedPipe && pipe(pipeEnds) == 0)
        close(pipeEnds[0]); // no reader from the start
    const pid_t child = fork();
    if (child == 0) {
        const int in = open(inPath.c_str(), O_RDONLY);
        const int out = output == Output::ClosedPipe
                            ? pipeEnds[1]
                            : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The child leaves by _exit, so it neither flushes stdio buffers copied from the test
        // program nor runs its exit handlers. 127 is the code a shell gives for a command not
        // found.
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pipeEnds[1] >= 0)
        close(pipeEnds[1]);
    int status = 0;
    ProgramRun run{-1, "", ""};
    // A program ended by a signal is reported as a shell would: signal 11 gives 139. Without a
    // child to wait for, the code stays -1.
    if (child > 0 && waitpid(child, &status, 0) == child)
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (output == Output::File)
        run.out = contents(outPath.c_str());
    run.err = contents(errPath.c_str());
    for (const std::string &path : {inPath, outPath, errPath})
        std::remove(path.c_str());
    return run;
}

} // namespace tavrel
