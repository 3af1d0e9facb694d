#include "runner/command_line.h"

#include <cstdlib>
#include <cstring>

const char kRunnerUsage[] =
    "usage: runner MODULE.vdf [options] [INPUT.bmp OUTPUT.bmp]...\n"
    "Loads a filter module as the host does, creates one instance of its filter and runs one\n"
    "rendering pass over the input frames, writing each filtered frame to its output (32-bit "
    "BMP).\n"
    "  --script LINE       replay a script line such as Config(...) on the instance\n"
    "  --first-frame N     source frame number of the first input (default 0)\n"
    "  --describe          print the instance's description line\n"
    "  --print-script      print the instance's script line\n"
    "  --configure         open the filter's configuration dialog first\n"
    "  --except-throws     errors are thrown through the module, as the host does\n";

namespace {

bool parseFrameNumber(const char *text, uint32_t &value) {
    char *end = nullptr;
    const unsigned long long number = std::strtoull(text, &end, 10);
    if (!*text || *end || text[0] == '-' || number > 0xFFFFFFFFull)
        return false;
    value = static_cast<uint32_t>(number);
    return true;
}

} // namespace

bool parseCommandLine(int argc, char **argv, RunnerOptions &options, std::string &error) {
    options = RunnerOptions{};
    std::vector<std::string> frames;
    for (int k = 1; k < argc; ++k) {
        const char *argument = argv[k];
        const bool hasValue = k + 1 < argc;
        if (std::strcmp(argument, "--script") == 0 && hasValue) {
            options.scriptLines.push_back(argv[++k]);
        } else if (std::strcmp(argument, "--first-frame") == 0 && hasValue) {
            if (!parseFrameNumber(argv[++k], options.firstSourceFrame)) {
                error = std::string("--first-frame: not a frame number: ") + argv[k];
                return false;
            }
        } else if (std::strcmp(argument, "--describe") == 0) {
            options.describe = true;
        } else if (std::strcmp(argument, "--print-script") == 0) {
            options.printScript = true;
        } else if (std::strcmp(argument, "--configure") == 0) {
            options.configure = true;
        } else if (std::strcmp(argument, "--except-throws") == 0) {
            options.exceptThrows = true;
        } else if (argument[0] == '-' && argument[1] == '-') {
            error = std::string("unknown option or missing value: ") + argument;
            return false;
        } else if (options.modulePath.empty()) {
            options.modulePath = argument;
        } else {
            frames.push_back(argument);
        }
    }
    if (options.modulePath.empty()) {
        error = "no module given";
        return false;
    }
    if (frames.size() % 2 != 0) {
        error = "input frame " + frames.back() + " has no output";
        return false;
    }
    for (std::size_t k = 0; k < frames.size(); k += 2) {
        options.inputs.push_back(frames[k]);
        options.outputs.push_back(frames[k + 1]);
    }
    return true;
}
