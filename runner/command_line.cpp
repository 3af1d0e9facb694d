/*
 * Turns argv into a RunnerOptions and builds the help text, for two variants of the runner told
 * apart by FilterSource: one loads a filter module named on the command line, the other has the
 * filter linked in. parseCommandLine walks the arguments once, hands values that have a format of
 * their own to small parsers, and checks how options combine only after the walk, so those checks
 * do not depend on the order of the options. Failures come back as false with a message in error;
 * nothing is printed here. hasWork then tells from the filled options whether there is anything to
 * run.
 */
#include "runner/command_line.h"

#include "runner/frame_image.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

// The parts that differ between the variants mirror the guards in parseCommandLine: --input,
// --output, --codec and --codec-option are listed only for the linked-in filter, --configure and
// --preview-frame only for a module. Opening an option to the other variant means changing both
// places, or the help and the parser disagree.
std::string runnerUsage(FilterSource source) {
    const bool file = source == FilterSource::ModuleFile;
    const std::string runner = file ? "runner MODULE.vdf" : "runner";
    std::string usage = "usage: " + runner + " [options] [INPUT.bmp OUTPUT.bmp]...\n";
    usage += "       " + runner + " [options] --raw WIDTHxHEIGHT <frames.bgr0 >filtered.bgr0\n";
    if (!file)
        usage += "       " + runner + " [options] --input IN --output OUT\n";
    usage += file ? "Loads a filter module as the host does, creates one instance of its filter\n"
                  : "Creates one instance of the Tavrel filter, linked into this program,\n";
    usage +=
        file ? "and runs one rendering pass over the frames: BMP files, each filtered into its\n"
               "output (32-bit BMP), or raw video.\n"
             : "and runs one rendering pass over the frames: BMP files, each filtered into its\n"
               "output (32-bit BMP), raw video, or a video file.\n";
    usage += "Frames:\n"
             "  --raw WxH           raw video between pipes: frames of W x H pixels, top row\n"
             "                      first, read from stdin and written to stdout; 4 bytes a\n"
             "                      pixel, blue, green, red and one that carries no colour\n"
             "                      (ffmpeg's -f rawvideo -pix_fmt bgr0). The filter writes\n"
             "                      0 or the logo's alpha there, which bgr0 has ffmpeg ignore\n"
             "  --first-frame N     source frame number of the first frame (default 0)\n"
             "  --quiet             no progress line on stderr\n";
    if (!file)
        usage +=
            "Video files (read and written with FFmpeg's libraries):\n"
            "  --input IN          any file FFmpeg reads: the filter runs on every frame of\n"
            "                      its first video stream\n"
            "  --output OUT        the file written, its format from its extension (.mp4,\n"
            "                      .mkv, .mov ...): the filtered video, every other stream of\n"
            "                      IN copied; only pixels the filter changed are converted\n"
            "                      back from the filter's colours, the others go to the\n"
            "                      encoder as decoded\n"
            "  --codec NAME        the video encoder (default: one of IN's codec where OUT's\n"
            "                      format holds it, else of the format's usual codec, else\n"
            "                      libx264, at a visually lossless quality); it gets IN's\n"
            "                      pixel format where it takes it\n"
            "  --codec-option K=V  an option of the encoder, such as crf=20 or\n"
            "                      preset=fast, or pix_fmt=yuv420p for the pixel format it\n"
            "                      gets; repeatable\n";
    usage += "Settings: script lines first, then each named setting changes one argument of\n"
             "the filter's Config line; the others keep their values, or the filter's defaults:\n"
             "  --script LINE       replay a script line such as Config(...) on the instance\n"
             "  --logo PATH         logo image: a 24-bit BMP as the filter reads it, or a PNG,\n"
             "                      JPEG, GIF, TGA or other BMP, which the runner converts;\n"
             "                      an alpha channel becomes the mask\n"
             "  --mask PATH         mask image of the logo's size, its blue channel capping\n"
             "                      the logo's alpha; turns the mask on (default: no mask)\n"
             "  --x N, --y N        the logo's top-left corner in the frame (630, 485)\n"
             "  --opacity N         0 to 255 (200)\n"
             "  --start N           first source frame of the logo (25)\n"
             "  --fade-in N, --duration N, --fade-out N   lengths in frames (50, 125, 50)\n"
             "  --save-bmp DIR      write the BMPs converted from --logo and --mask to DIR\n"
             "                      and keep them (else they are removed at the end), and\n"
             "                      print the script line that names them\n"
             "Other:\n"
             "  --describe          print the instance's description line\n"
             "  --print-script      print the instance's script line\n"
             "                      (both to stderr with --raw, where stdout carries the frames)\n";
    if (file)
        usage += "  --configure         open the filter's configuration dialog first; its\n"
                 "                      preview shows the first input frame\n"
                 "  --preview-frame N   ... or the input frame of source frame number N\n";
    usage += "  --except-throws     errors are thrown through the module, as the host does\n"
             "  --help, -h          these lines, on stdout\n"
             "Exit status: 0 done; 1 the run failed (its message on stderr, no frame written\n"
             "after the failure";
    // The sentence on exit status is still inside its parenthesis here: the linked-in variant adds
    // a clause about OUT, and the next piece closes it for both.
    usage += file ? "" : ", no OUT written or changed";
    usage += "); 2 a bad command line.\n";
    return usage;
}

namespace {

// Accepts decimal digits only, up to maximum, and leaves value untouched on failure. The first
// character is tested because strtoull skips leading blanks and takes a sign, so "-1" would come
// back as a huge number; the test also refuses an empty text. *end refuses trailing characters, as
// in "12px". A number too long for 64 bits comes back as the largest one, which is above any
// 32-bit maximum.
bool parseNumber(const char *text, uint32_t maximum, uint32_t &value) {
    char *end = nullptr;
    const unsigned long long number = std::strtoull(text, &end, 10);
    if (!std::isdigit(static_cast<unsigned char>(text[0])) || *end || number > maximum)
        return false;
    value = static_cast<uint32_t>(number);
    return true;
}

// WIDTHxHEIGHT, a frame the host's 32-bit size field can describe.
bool parseFrameSize(const char *text, RunnerOptions &options, std::string &error) {
    // The first x splits the text: "1920x1080" gives 1920 and 1080, while "1920x1080x2" fails
    // because "1080x2" is not a number.
    const char *cross = std::strchr(text, 'x');
    uint32_t width = 0, height = 0;
    // The cap of 0x7FFFFFFF lets both values be stored as int32_t below. Zero is refused because
    // rawWidth > 0 is how the later checks and hasWork tell that --raw was given.
    if (!cross || !parseNumber(std::string(text, cross).c_str(), 0x7FFFFFFF, width) ||
        !parseNumber(cross + 1, 0x7FFFFFFF, height) || width == 0 || height == 0) {
        error = std::string("--raw: not a frame size WIDTHxHEIGHT: ") + text;
        return false;
    }
    // Each side can be in range while the frame is too big: 40000x20000 pixels of 4 bytes are
    // 3,200,000,000 bytes, above 2 GiB.
    if (!frameFitsHost(width, height)) {
        error = std::string("--raw: a frame of ") + text + " pixels is 2 GiB or more";
        return false;
    }
    options.rawWidth = static_cast<int32_t>(width);
    options.rawHeight = static_cast<int32_t>(height);
    return true;
}

// Records the setting with its argument position instead of applying it. An option given twice is
// stored twice, in command-line order.
bool parseNamedSetting(const NamedSettingOption &option, const char *text, RunnerOptions &options,
                       std::string &error) {
    // A path is kept as text beside the number 0; for a numeric option the text stays empty and
    // the number is filled in once it has passed the option's own maximum.
    ScriptArgument value{option.isPath, 0, option.isPath ? text : ""};
    uint32_t number = 0;
    if (!option.isPath) {
        if (!parseNumber(text, option.maximum, number)) {
            error = std::string(option.name) + ": not a number from 0 to " +
                    std::to_string(option.maximum) + ": " + text;
            return false;
        }
        value.number = static_cast<int32_t>(number);
    }
    options.namedSettings.push_back({option.position, value});
    return true;
}

// KEY=VALUE, the key not empty.
bool parseCodecOption(const char *text, RunnerOptions &options, std::string &error) {
    // Only the first equals sign separates, so a value may contain more of them: "a=b=c" gives the
    // key "a" and the value "b=c". The value may be empty, as in "a=".
    const char *equals = std::strchr(text, '=');
    if (!equals || equals == text) {
        error = std::string("--codec-option: not KEY=VALUE: ") + text;
        return false;
    }
    options.codecOptions.emplace_back(std::string(text, equals), equals + 1);
    return true;
}

// Runs after all arguments are read, since --output may come before --input. When the filter comes
// from a module, the parser takes none of these options, so every test here passes.
bool checkMediaOptions(const RunnerOptions &options, bool codecGiven,
                       const std::vector<std::string> &frames, std::string &error) {
    const bool input = !options.mediaInput.empty(), output = !options.mediaOutput.empty();
    if (input != output) {
        error = input ? "--input needs --output" : "--output needs --input";
        return false;
    }
    // codecGiven is tracked apart from the codec's name so that --codec with an empty value still
    // counts as given.
    if (!input && (codecGiven || !options.codecOptions.empty())) {
        error = "--codec and --codec-option go with --input and --output";
        return false;
    }
    if (input && (options.rawWidth > 0 || !frames.empty())) {
        error = "--input takes its frames from the file: no --raw or BMP files with it";
        return false;
    }
    return true;
}

} // namespace

bool parseCommandLine(int argc, char **argv, FilterSource source, RunnerOptions &options,
                      std::string &error) {
    // Starting from the defaults keeps anything from an earlier parse out of the result. After a
    // failure options holds whatever was read up to that point, so the caller must go by the
    // return value.
    options = RunnerOptions{};
    if (argc < 2) {
        error = "no arguments";
        return false;
    }
    std::vector<std::string> frames;
    const bool needsModule = source == FilterSource::ModuleFile;
    const bool media = source == FilterSource::LinkedIn;
    bool codecGiven = false;
    for (int k = 1; k < argc; ++k) {
        const char *argument = argv[k];
        // An option that needs a value matches only when another argument follows it. As the last
        // argument it falls through to the "--" branch below and is reported there. Whatever
        // follows is taken as the value, even if it looks like an option: "--script --quiet"
        // stores "--quiet" as a script line.
        const bool hasValue = k + 1 < argc;
        const NamedSettingOption *named = findNamedSettingOption(argument);
        if (named && hasValue) {
            if (!parseNamedSetting(*named, argv[++k], options, error))
                return false;
        } else if (std::strcmp(argument, "--script") == 0 && hasValue) {
            options.scriptLines.push_back(argv[++k]);
        } else if (std::strcmp(argument, "--first-frame") == 0 && hasValue) {
            // The increment has already moved k to the value, so argv[k] in the message is the
            // rejected text, not the option.
            if (!parseNumber(argv[++k], 0xFFFFFFFF, options.firstSourceFrame)) {
                error = std::string("--first-frame: not a frame number: ") + argv[k];
                return false;
            }
        } else if (std::strcmp(argument, "--raw") == 0 && hasValue) {
            if (!parseFrameSize(argv[++k], options, error))
                return false;
        } else if (std::strcmp(argument, "--input") == 0 && hasValue && media) {
            options.mediaInput = argv[++k];
        } else if (std::strcmp(argument, "--output") == 0 && hasValue && media) {
            options.mediaOutput = argv[++k];
        } else if (std::strcmp(argument, "--codec") == 0 && hasValue && media) {
            options.codec = argv[++k];
            codecGiven = true;
        } else if (std::strcmp(argument, "--codec-option") == 0 && hasValue && media) {
            if (!parseCodecOption(argv[++k], options, error))
                return false;
        } else if (std::strcmp(argument, "--quiet") == 0) {
            options.quiet = true;
        } else if (std::strcmp(argument, "--describe") == 0) {
            options.describe = true;
        } else if (std::strcmp(argument, "--print-script") == 0) {
            options.printScript = true;
        } else if (std::strcmp(argument, "--save-bmp") == 0 && hasValue) {
            // Saving the BMPs implies printing the script line, because that line is what names
            // the saved files.
            options.saveBmpFolder = argv[++k];
            options.printScript = true;
        } else if (std::strcmp(argument, "--configure") == 0 && needsModule) {
            options.configure = true;
        } else if (std::strcmp(argument, "--preview-frame") == 0 && needsModule && hasValue) {
            // The number goes through a local so that previewFrame is set only after a successful
            // parse. Unset means the option was not given, which the valid frame number 0 could
            // not express.
            uint32_t frame = 0;
            if (!parseNumber(argv[++k], 0xFFFFFFFF, frame)) {
                error = std::string("--preview-frame: not a frame number: ") + argv[k];
                return false;
            }
            options.previewFrame = frame;
        } else if (std::strcmp(argument, "--except-throws") == 0) {
            // Reached by misspelt options, by options lacking their value and by options of the
            // other variant, since their guards failed above. It must stay after all the known
            // options and before the positional arguments, or a typo would be taken for a file
            // name. An argument with a single dash is positional.
            options.exceptThrows = true;
        } else if (argument[0] == '-' && argument[1] == '-') {
            error = std::string("unknown option or missing value: ") + argument;
            return false;
        } else if (needsModule && options.modulePath.empty()) {
            options.modulePath = argument;
        } else {
            frames.push_back(argument);
        }
    }
    if (needsModule && options.modulePath.empty()) {
        error = "no module given";
        return false;
    }
    if (!checkMediaOptions(options, codecGiven, frames, error))
        return false;
    if (options.rawWidth > 0 && !frames.empty()) {
        error = "--raw takes its frames from stdin: no BMP files with it (" + frames.front() + ")";
        return false;
    }
    // This test must come before the next one: --preview-frame without --configure is refused
    // whatever its number.
    if (options.previewFrame && !options.configure) {
        error = "--preview-frame is the frame of --configure's preview: give --configure too";
        return false;
    }
    // Frames are numbered from firstSourceFrame, so a lower number can never turn up in the input:
    // with --first-frame 100, frame 99 is refused and 100 is the first input frame.
    if (options.previewFrame && *options.previewFrame < options.firstSourceFrame) {
        error = "--preview-frame " + std::to_string(*options.previewFrame) +
                " lies before the first frame, " + std::to_string(options.firstSourceFrame);
        return false;
    }
    // Files come in pairs of input and output, so with an odd count the last one is an input left
    // alone: for "a.bmp b.bmp c.bmp" the message names c.bmp.
    if (frames.size() % 2 != 0) {
        error = "input frame " + frames.back() + " has no output";
        return false;
    }
    // Fills both lists in step, so that inputs[i] belongs to outputs[i]. The even count checked
    // above keeps k + 1 in range.
    for (std::size_t k = 0; k < frames.size(); k += 2) {
        options.inputs.push_back(frames[k]);
        options.outputs.push_back(frames[k + 1]);
    }
    return true;
}

// Script lines, named settings and --quiet do not count as work: they only shape a run that
// something else asks for.
bool hasWork(const RunnerOptions &options) {
    return options.rawWidth > 0 || !options.inputs.empty() || !options.mediaInput.empty() ||
           options.describe || options.printScript || options.configure;
}
