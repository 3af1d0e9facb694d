#pragma once

#include "runner/cli/named_settings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavrel {

// Where the runner's filter comes from: a module file named first on the command line (the
// Windows runner), or the plug-in linked into the runner (the native one, which has no dialog).
enum class FilterSource { ModuleFile, LinkedIn };

struct RunnerOptions {
    std::string modulePath;
    std::vector<std::string> scriptLines;    // replayed in order after init
    std::vector<NamedSetting> namedSettings; // put into the filter's line after the script lines
    uint32_t firstSourceFrame = 0;
    int32_t rawWidth = 0; // raw video from stdin to stdout when set
    int32_t rawHeight = 0;
    bool quiet = false;
    bool describe = false;
    bool printScript = false;
    bool configure = false;
    std::optional<uint32_t> previewFrame; // the source frame the dialog's preview shows
    std::string saveBmpFolder;            // --save-bmp: where converted images are kept
    bool exceptThrows = false;
    std::vector<std::string> inputs; // paired with outputs
    std::vector<std::string> outputs;
    std::string mediaInput; // a video file filtered into mediaOutput, when set
    std::string mediaOutput;
    std::string codec; // the video encoder; empty: the default for the input
    std::vector<std::pair<std::string, std::string>> codecOptions; // key, value; in order
    bool reencodeAll = false; // --reencode all: the whole video, not only what the logo touches
};

// The options of the runner of this source, grouped, each with its default.
std::string runnerUsage(FilterSource source);

// What a command line asks for: a run, with its options; the usage, which --help or -h asks for
// wherever it stands; or nothing, the line being bad for the reason in error (one line).
enum class CommandLine { Run, Help, Bad };

CommandLine parseCommandLine(int argc, const char *const *argv, FilterSource source,
                             RunnerOptions &options, std::string &error);

// True when the options give the run frames to filter or something to show: without either
// there is nothing to do.
bool hasWork(const RunnerOptions &options);

} // namespace tavrel
