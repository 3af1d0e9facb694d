// Ctrl-C, SIGTERM and SIGHUP end the runner within a second in every state it may be waiting in,
// with nothing left behind: no part file, no scratch folder of the PNG logo; and the exit status
// says which signal ended it. A file-size limit is a failed write like a full disk.

#include "tests/media/media_test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tavrel {

namespace {

namespace fs = std::filesystem;
using Interrupts = MediaTest;
using Clock = std::chrono::steady_clock;

// The runner started with stdin from in and stdout into out (-1: none), stderr into a file and
// TMPDIR a folder of the case's own, where its scratch folder goes.
pid_t startRunner(const Arguments &arguments, int in, int out, const std::string &err,
                  const std::string &temporary) {
    const std::string program = runnerProgram();
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = {"TMPDIR=" + temporary};
    for (char **variable = environ; *variable; ++variable)
        if (std::string(*variable).rfind("TMPDIR=", 0) != 0)
            environment.push_back(*variable);
    std::vector<char *> argv, envp;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    for (std::string &variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    const pid_t child = fork(); // the child calls only what is safe after a fork
    if (child == 0) {
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int nothing = open("/dev/null", O_RDWR);
        if (errFd < 0 || nothing < 0 || dup2(errFd, 2) < 0 ||
            dup2(out >= 0 ? out : nothing, 1) < 0 || dup2(in >= 0 ? in : nothing, 0) < 0)
            _exit(127);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    return child;
}

bool waitFor(const std::function<bool()> &ready, Clock::time_point deadline) {
    while (!ready()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Files of the runner's scratch folders under a case's TMPDIR.
std::vector<std::string> leftIn(const std::string &folder) {
    std::vector<std::string> found;
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(folder))
        found.push_back(entry.path().string());
    return found;
}

bool scratchLogoMade(const std::string &folder) {
    for (const std::string &path : leftIn(folder))
        if (path.size() > 4 && path.compare(path.size() - 4, 4, ".bmp") == 0)
            return true;
    return false;
}

TEST_F(Interrupts, EndTheRunAtOnceInEveryStateAndLeaveNothingBehind) {
    makeClip("interrupt_clip.mkv", "338x190", 12, {"-c:v", "ffv1"});
    makeClip("interrupt_long.mkv", "1280x720", 250, {"-c:v", "libx264", "-preset", "ultrafast"});
    const std::string clip = contents("interrupt_clip.mkv");

    // What the input's writer does; Frames: more raw frames than the output pipe holds, which
    // no one reads.
    enum class Feed { None, Silent, Half, Frames };
    std::ofstream("interrupt_frames.raw", std::ios::binary) << std::string(64 * 48 * 4 * 200, 'x');
    struct Case {
        const char *what;
        int signal;
        std::string input; // a FIFO of the case's own when fed
        Feed feed;
        bool raw;
        bool waitForOutput; // the part file, else the scratch folder, says the run has begun
    };
    const std::vector<Case> cases = {
        {"opening a FIFO that no writer opens", SIGINT, "fifo", Feed::None, false, false},
        {"a FIFO whose writer writes nothing", SIGTERM, "fifo", Feed::Silent, false, false},
        {"a FIFO whose writer stalls halfway", SIGINT, "fifo", Feed::Half, false, true},
        {"decoding and encoding a file", SIGHUP, "interrupt_long.mkv", Feed::None, false, true},
        {"the raw pass waiting for frames", SIGINT, "", Feed::Silent, true, false},
        {"the raw pass, by SIGTERM", SIGTERM, "", Feed::Silent, true, false},
        {"the raw pass writing to a reader that stalls", SIGHUP, "", Feed::Frames, true, false},
    };
    runAtOnce(cases, [&](const Case &c, std::size_t k) {
        SCOPED_TRACE(c.what);
        const std::string name = "interrupt_" + std::to_string(k);
        const std::string temporary = fs::absolute(name + "_tmp").string();
        fs::create_directories(temporary);
        const std::string output = name + "_out.mkv", err = name + "_err.txt";
        std::ofstream(output, std::ios::binary) << "kept";
        std::string input = c.input;
        if (input == "fifo") {
            input = name + ".fifo";
            ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
        }
        int pipeEnds[2] = {-1, -1}; // the raw pass's stdin, or its stdout with Feed::Frames
        if (c.raw) {
            ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
        }
        const bool frames = c.feed == Feed::Frames;
        const int in = frames ? open("interrupt_frames.raw", O_RDONLY | O_CLOEXEC) : pipeEnds[0];
        Arguments arguments = {"--logo", kPngLogo, "--x", "10", "--y", "10"};
        if (c.raw)
            arguments.insert(arguments.end(), {"--raw", "64x48"});
        else
            arguments.insert(arguments.end(), {"--input", input, "--output", output});
        const pid_t child = startRunner(arguments, in, frames ? pipeEnds[1] : -1, err, temporary);
        ASSERT_GT(child, 0);
        if (in >= 0)
            close(in);
        if (frames)
            close(pipeEnds[1]);
        int &keptOpen = frames ? pipeEnds[0] : pipeEnds[1];
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        int writer = -1;
        if (c.feed != Feed::None && !c.raw) {
            ASSERT_TRUE(
                waitFor([&] { return (writer = open(input.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; },
                        deadline))
                << "the runner never opened its input";
            fcntl(writer, F_SETFL, 0);
            if (c.feed == Feed::Half) {
                ASSERT_EQ(write(writer, clip.data(), clip.size() / 2),
                          static_cast<ssize_t>(clip.size() / 2));
            }
        }
        const bool begun = c.waitForOutput
                               ? waitFor([&] { return !temporaryFiles(output).empty(); }, deadline)
                               : waitFor([&] { return scratchLogoMade(temporary); }, deadline);
        EXPECT_TRUE(begun) << (c.waitForOutput ? "no part file" : "no logo made");
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // into the wait
        const auto sent = Clock::now();
        kill(child, c.signal);
        int status = 0;
        // A runner that does not end is killed, to fail the case rather than hang.
        if (!waitFor([&] { return waitpid(child, &status, WNOHANG) == child; },
                     sent + std::chrono::seconds(10))) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - sent).count();
        if (writer >= 0)
            close(writer);
        if (keptOpen >= 0)
            close(keptOpen);
        EXPECT_LT(seconds, 1.0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "status " << status;
        EXPECT_EQ(withoutNotes(contents(err)),
                  c.raw ? "runner: interrupted\n"
                        : "runner: interrupted; " + output + " is left as it was\n");
        EXPECT_EQ(leftIn(temporary), std::vector<std::string>{});
        EXPECT_EQ(contents(output), "kept");
        EXPECT_EQ(temporaryFiles(output), std::vector<std::string>{});
    });
}

// As a full disk: one line, exit status 1, and neither a part file nor a scratch folder left.
TEST_F(Interrupts, AFileSizeLimitIsAFailedWrite) {
    makeClip("limit_clip.mkv", "338x190", 12, {"-c:v", "ffv1"});
    const std::string frames = std::string(64 * 48 * 4 * 8, '\x40');
    std::ofstream("limit_frames.raw", std::ios::binary) << frames;
    struct Case {
        const char *what;
        std::string command; // run by sh with a limit of 4 KiB on the files it writes
        std::string err;
    };
    const std::string runner = runnerProgram();
    const std::string logo = std::string(" --logo ") + kPngLogo + " --x 1 --y 1";
    const std::vector<Case> cases = {
        {"the video job", runner + logo + " --input limit_clip.mkv --output limit_out.mkv",
         "runner: error: cannot write limit_out.mkv: File too large\n"},
        {"the raw pass into a file",
         runner + logo + " --raw 64x48 < limit_frames.raw > limit_out.raw",
         "runner: error: raw output: write failed: File too large\n"},
    };
    runAtOnce(cases, [&](const Case &c, std::size_t k) {
        SCOPED_TRACE(c.what);
        const std::string temporary = fs::absolute("limit_" + std::to_string(k) + "_tmp").string();
        fs::create_directories(temporary);
        const ProgramRun run = runProgram(
            {"/bin/sh", "-c", "ulimit -f 8; export TMPDIR=" + temporary + "; exec " + c.command},
            "");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(withoutNotes(run.err), c.err);
        EXPECT_EQ(leftIn(temporary), std::vector<std::string>{});
    });
    EXPECT_EQ(temporaryFiles("limit_out.mkv"), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists("limit_out.mkv"));
}

} // namespace

} // namespace tavrel
