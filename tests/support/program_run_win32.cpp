#include "tests/support/program_run.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <string>

namespace tavrel {

namespace {

// Files, not pipes: nothing can block while the program runs. Named after the run: a test may
// start programs from several threads at once.
std::string scratchFile(unsigned run, const char *what) {
    return scratchFolder() + "\\program_run_" + std::to_string(run) + "_" + what;
}

std::string contents(const char *path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// An argument quoted the way the C runtime splits a command line.
std::string quoted(const std::string &argument) {
    // Backslashes are held back until the next character is known, because they are special only
    // before a quote.
    std::string result = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Before a quote each backslash is doubled and one more escapes the quote, so one
        // backslash and a quote become three and a quote. Before other characters they stay as
        // they are.
        result.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        result += c;
    }
    result.append(2 * backslashes, '\\');
    return result + '"';
}

HANDLE inheritedFile(const char *path, DWORD access, DWORD creation) {
    // TRUE makes the handle inheritable; without it the child could not use it as a standard
    // stream.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    return CreateFileA(path, access, FILE_SHARE_READ, &inherited, creation, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

} // namespace

ProgramRun runProgram(const std::vector<std::string> &command, const std::string &input,
                      Output output) {
    static std::atomic<unsigned> runs{0};
    const unsigned number = runs++;
    const std::string inPath = scratchFile(number, "in.bin"),
                      outPath = scratchFile(number, "out.bin"),
                      errPath = scratchFile(number, "err.txt");
    std::ofstream(inPath.c_str(), std::ios::binary) << input;
    std::string commandLine;
    for (const std::string &argument : command)
        commandLine += (commandLine.empty() ? "" : " ") + quoted(argument);

    HANDLE in = inheritedFile(inPath.c_str(), GENERIC_READ, OPEN_EXISTING);
    HANDLE out = INVALID_HANDLE_VALUE;
    if (output == Output::ClosedPipe) {
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        HANDLE reader = nullptr;
        if (CreatePipe(&reader, &out, &inherited, 0))
            CloseHandle(reader); // no reader from the start
    } else {
        out = inheritedFile(outPath.c_str(), GENERIC_WRITE, CREATE_ALWAYS);
    }
    HANDLE err = inheritedFile(errPath.c_str(), GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    ProgramRun run{-1, "", ""};
    // Wine's process start now and then fails with an internal error when the machine is
    // loaded; a second or third try starts it.
    BOOL started = FALSE;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                 nullptr, &startup, &process);
        if (!started && GetLastError() != ERROR_INTERNAL_ERROR)
            break;
        if (!started)
            Sleep(200);
    }
    if (started) {
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD exitCode = 0;
        GetExitCodeProcess(process.hProcess, &exitCode);
        run.exitCode = static_cast<int>(exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        run.err = "CreateProcessA failed with error " + std::to_string(GetLastError());
    }
    CloseHandle(in);
    CloseHandle(out);
    CloseHandle(err);
    if (output == Output::File)
        run.out = contents(outPath.c_str());
    if (run.exitCode != -1)
        run.err = contents(errPath.c_str());
    run.err.erase(std::remove(run.err.begin(), run.err.end(), '\r'), run.err.end());
    for (const std::string &path : {inPath, outPath, errPath})
        DeleteFileA(path.c_str());
    return run;
}

} // namespace tavrel
