/*
 * Turns the runner's argv into RunnerOptions, and writes the usage text from the same option
 * declarations. declareOptions hangs a store callback on a CLI::App for each option; the callbacks
 * hold references to the RunnerOptions and Gathered they fill, so both must outlive the parse.
 * parseCommandLine looks for a help request first, lets CLI11 run the callbacks, turns its
 * exceptions into one line of error, and last has checkWholeLine judge the options together.
 * runnerUsage declares the options on objects of its own and reads names, texts and defaults back
 * without parsing.
 */
#include "runner/cli/command_line.h"

#include "runner/host/frame_image.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

namespace tavrel {

namespace {

// The usage's groups, in its order; each heading is followed by its options.
const char kSettingsGroup[] =
    "Settings: script lines first, then each named setting changes one argument of the filter's "
    "Config line; the others keep their values, or the defaults";
const char kInOutGroup[] = "Input and output";
const char kVideoGroup[] = "Video files, read and written with FFmpeg's libraries";
const char kDialogGroup[] = "The configuration dialog (Windows only)";
const char kOtherGroup[] = "Other";
// An option is matched to its heading by comparing the text, so an option whose group is not
// listed here is left out of the usage.
const char *const kGroups[] = {kSettingsGroup, kInOutGroup, kVideoGroup, kDialogGroup, kOtherGroup};

// What the options gather beside RunnerOptions, for the checks of the whole line.
struct Gathered {
    std::vector<std::string> positionals; // the module first where one is named, then frames
    bool codecGiven = false;
    // reencodeAll is false both by default and after --reencode smart, so only this flag tells
    // that the option was given.
    bool reencodeGiven = false;
};

// Takes plain decimal digits only and leaves value untouched on failure. maximum is 32 bits wide,
// so a number too long for strtoull, which then returns the largest unsigned long long, is refused
// as well.
bool parseNumber(const std::string &text, uint32_t maximum, uint32_t &value) {
    char *end = nullptr;
    const unsigned long long number = std::strtoull(text.c_str(), &end, 10);
    // strtoull would skip leading blanks and take a sign, so the first character must be a digit:
    // "-1", "+5" and " 5" are refused. A character left at end refuses "12a", and "0x10", where
    // reading stops at the x.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])) || *end ||
        number > maximum)
        return false;
    value = static_cast<uint32_t>(number);
    return true;
}

// A value refused: CLI11 puts the option's name in front, "--raw: ...".
[[noreturn]] void refuse(const std::string &why) {
    throw CLI::ValidationError(why);
}

uint32_t frameNumber(const std::string &text) {
    uint32_t frame = 0;
    if (!parseNumber(text, UINT32_MAX, frame))
        refuse("not a frame number: " + text);
    return frame;
}

// WIDTHxHEIGHT, a frame the host's 32-bit size field can describe.
void parseFrameSize(const std::string &text, RunnerOptions &options) {
    // The first x splits the text: 640x480 gives 640 and 480, while 640x480x2 leaves "480x2" for
    // the height, which parseNumber refuses. The limit of 0x7FFFFFFF lets both casts below keep
    // their value, and zero is refused because a rawWidth above 0 is what marks --raw as given.
    const std::size_t cross = text.find('x');
    uint32_t width = 0, height = 0;
    if (cross == std::string::npos || !parseNumber(text.substr(0, cross), 0x7FFFFFFF, width) ||
        !parseNumber(text.substr(cross + 1), 0x7FFFFFFF, height) || width == 0 || height == 0)
        refuse("not a frame size WIDTHxHEIGHT: " + text);
    if (!frameFitsHost(width, height))
        refuse("a frame of " + text + " pixels is 2 GiB or more");
    options.rawWidth = static_cast<int32_t>(width);
    options.rawHeight = static_cast<int32_t>(height);
}

// position is the setting's index in kFilterSettings, and so its argument's place in the Config
// line. A path is taken as it stands, with no look at the disk.
NamedSetting namedSetting(std::size_t position, const std::string &text) {
    const FilterSetting &setting = kFilterSettings[position];
    if (setting.kind == SettingKind::Path)
        return {position, ScriptArgument{true, 0, text}};
    uint32_t number = 0;
    if (!parseNumber(text, setting.maximum, number))
        refuse("not a number from 0 to " + std::to_string(setting.maximum) + ": " + text);
    // The argument's number is signed, so one above 0x7FFFFFFF is stored as the negative number of
    // the same bits: 4294967295 becomes -1.
    return {position, ScriptArgument{false, static_cast<int32_t>(number), ""}};
}

// KEY=VALUE, the key not empty.
std::pair<std::string, std::string> codecOption(const std::string &text) {
    // Only the first equals sign splits, so a value may hold more of them: "a=b=c" gives the key
    // "a" and the value "b=c". "crf=" gives an empty value.
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0)
        refuse("not KEY=VALUE: " + text);
    return {text.substr(0, equals), text.substr(equals + 1)};
}

// An option of one value, each occurrence of which store takes in turn.
CLI::Option *valueOption(CLI::App &app, const std::string &name, const char *valueName,
                         const char *group, const std::string &help,
                         std::function<void(const std::string &)> store) {
    // No variable is bound here, so store alone keeps the value. TakeAll lets an option be
    // repeated where CLI11 would refuse it by default: a store that appends gathers every value,
    // and one that assigns keeps the last.
    return app.add_option(name, help)
        ->type_name(valueName)
        ->group(group)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->each(std::move(store));
}

CLI::Option *flagOption(CLI::App &app, const std::string &name, const char *group,
                        const std::string &help, bool &flag) {
    // Without the override disabled, --quiet=false would be accepted and switch the flag off; now
    // CLI11 throws an ArgumentMismatch, which wrongValueCount words as "takes no value".
    return app.add_flag(name, flag, help)->group(group)->disable_flag_override();
}

std::string settingHelp(const FilterSetting &setting) {
    std::string help = setting.help;
    // Opacity gets ", 0 to 255"; a setting that takes any 32-bit number gets no range. The default
    // is added later, by optionUsage.
    if (setting.kind == SettingKind::Number && setting.maximum != kAnyNumber)
        help += ", 0 to " + std::to_string(setting.maximum);
    return help;
}

// Every option of the runner of this source, each storing into options as it is read.
void declareOptions(CLI::App &app, FilterSource source, RunnerOptions &options,
                    Gathered &gathered) {
    const bool file = source == FilterSource::ModuleFile;
    // The words that belong to no option land here, in order. The empty group matches no entry of
    // kGroups, which keeps this out of the usage.
    app.add_option("frames", gathered.positionals)->group("");

    valueOption(app, "--script", "LINE", kSettingsGroup,
                "replay a script line such as Config(...) on the instance",
                [&](const std::string &line) { options.scriptLines.push_back(line); });
    for (std::size_t k = 0; k < kSettingCount; ++k) {
        const FilterSetting &setting = kFilterSettings[k];
        if (!hasOption(setting))
            continue;
        // k is captured by value because the callback runs during the parse, long after the loop
        // has ended. A setting given twice is appended twice, in order, and convertImageSettings
        // looks only at the last entry of a path.
        valueOption(app, optionName(setting), valueName(setting), kSettingsGroup,
                    settingHelp(setting),
                    [&options, k](const std::string &text) {
                        options.namedSettings.push_back(namedSetting(k, text));
                    })
            ->default_str(defaultText(setting));
    }
    valueOption(app, "--save-bmp", "DIR", kSettingsGroup,
                "write the BMPs converted from --logo and --mask to DIR and keep them (else they "
                "are removed at the end), and print the script line that names them",
                [&](const std::string &folder) {
                    options.saveBmpFolder = folder;
                    // This also makes --save-bmp count as work in hasWork, even with no frames on
                    // the line.
                    options.printScript = true;
                });

    valueOption(app, "--raw", "WxH", kInOutGroup,
                "raw video between pipes: frames of W x H pixels, top row first, read from stdin "
                "and written to stdout; 4 bytes a pixel, blue, green, red and one that carries "
                "no colour (ffmpeg's -f rawvideo -pix_fmt bgr0). The filter writes 0 or the "
                "logo's alpha there, which bgr0 has ffmpeg ignore",
                [&](const std::string &size) { parseFrameSize(size, options); });
    // default_str is only text for the usage; the default that takes effect is the initializer in
    // RunnerOptions, so the two must be changed together. The same holds for "smart" and
    // reencodeAll below.
    valueOption(app, "--first-frame", "N", kInOutGroup, "source frame number of the first frame",
                [&](const std::string &text) { options.firstSourceFrame = frameNumber(text); })
        ->default_str("0");
    flagOption(app, "--quiet", kInOutGroup, "no progress line on stderr", options.quiet);
    flagOption(app, "--describe", kInOutGroup, "print the instance's description line",
               options.describe);
    flagOption(app, "--print-script", kInOutGroup,
               "print the instance's script line (both to stderr with --raw, where stdout "
               "carries the frames)",
               options.printScript);

    // The module runner does not declare these, so --input is an unknown option there, as
    // --configure is in the linked-in runner.
    if (!file) {
        valueOption(app, "--input", "IN", kVideoGroup,
                    "any file FFmpeg reads: the filter runs on every frame of its first video "
                    "stream",
                    [&](const std::string &path) { options.mediaInput = path; });
        valueOption(app, "--output", "OUT", kVideoGroup,
                    "the file written, its format from its extension (.mp4, .mkv, .mov ...): "
                    "the filtered video, every other stream of IN copied; only pixels the filter "
                    "changed are converted back from the filter's colours, the others go to the "
                    "encoder as decoded",
                    [&](const std::string &path) { options.mediaOutput = path; });
        valueOption(app, "--codec", "NAME", kVideoGroup,
                    "the video encoder, one that ffmpeg -encoders lists; it gets IN's pixel "
                    "format where it takes it",
                    [&](const std::string &name) {
                        options.codec = name;
                        gathered.codecGiven = true;
                    })
            ->default_str("IN's own codec where OUT's format holds it, else the format's usual "
                          "one; see the README");
        valueOption(
            app, "--codec-option", "K=V", kVideoGroup,
            "an option of the encoder, such as crf=20 or preset=fast, or pix_fmt=yuv420p "
            "for the pixel format it gets; repeatable",
            [&](const std::string &text) { options.codecOptions.push_back(codecOption(text)); });
        valueOption(app, "--reencode", "WHAT", kVideoGroup,
                    "all: every frame of the video decoded and encoded again; smart: where IN's "
                    "codec allows it, only the groups of pictures that hold a frame of the logo's "
                    "window, every other video packet copied as it is",
                    [&](const std::string &what) {
                        if (what != "all" && what != "smart")
                            refuse("not all or smart: " + what);
                        // Assigned either way, so a later smart undoes an earlier all.
                        options.reencodeAll = what == "all";
                        gathered.reencodeGiven = true;
                    })
            ->default_str("smart");
    }

    if (file) {
        flagOption(app, "--configure", kDialogGroup,
                   "open the filter's configuration dialog first; its preview shows the first "
                   "input frame",
                   options.configure);
        valueOption(app, "--preview-frame", "N", kDialogGroup,
                    "with --configure: the preview shows the input frame of source frame number N "
                    "instead",
                    [&](const std::string &text) { options.previewFrame = frameNumber(text); });
    }
    flagOption(app, "--except-throws", kOtherGroup,
               "errors are thrown through the module, as the host does", options.exceptThrows);
    // parseCommandLine finds both spellings before CLI11 sees them; declaring them here puts them
    // in the usage and among the names unknownOption compares.
    app.set_help_flag("--help,-h", "these lines, on stdout")->group(kOtherGroup);
}

// The words of text after start, broken before a word that would pass column 80; each line
// after the first begins with indent.
std::string wrapped(const std::string &start, const std::string &text, const std::string &indent) {
    std::string lines, line = start;
    std::size_t bare = start.size(); // the line's length before its first word
    for (std::size_t at = 0; at < text.size();) {
        // The last word has no space after it: find returns npos, the minimum makes that the end
        // of the text, and at then passes the end and stops the loop.
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string word = text.substr(at, end - at);
        at = end + 1;
        // The 1 counts the space before the word: on a line of 75 characters a word of 4 makes 80
        // and stays, one of 5 moves down. A line with no word yet is never broken, so an overlong
        // word stands alone instead of leaving an empty line above it.
        if (line.size() > bare && line.size() + 1 + word.size() > 80) {
            lines += line + "\n";
            line = indent;
            bare = indent.size();
        }
        line += (line.size() > bare ? " " : "") + word;
    }
    return lines + line + "\n";
}

// "  --x N               the logo's left edge ... (default: 630)", the text in a column of its own.
std::string optionUsage(const CLI::Option &option) {
    // head starts as one space, so a size of 1 means no name has been added and the first gets no
    // comma. Short names are written with a comma in front, which relies on a long name before
    // them, as in "  --help, -h".
    std::string head = " ";
    for (const std::string &name : option.get_lnames())
        head += (head.size() > 1 ? ", --" : " --") + name;
    for (const std::string &name : option.get_snames())
        head += ", -" + name;
    if (option.get_expected_max() > 0)
        head += " " + option.get_type_name();
    std::string text = option.get_description();
    if (!option.get_default_str().empty())
        text += " (default: " + option.get_default_str() + ")";
    const std::string column(22, ' ');
    // At least two spaces must part the names from the text, so a head of up to 20 characters
    // shares its line: "  --codec-option K=V" has exactly 20. A longer one stands alone, with the
    // text starting below it.
    if (head.size() + 2 > column.size())
        return head + "\n" + wrapped(column, text, column);
    return wrapped(head + std::string(column.size() - head.size(), ' '), text, column);
}

// The number of single-character edits that make a into b.
std::size_t editDistance(const std::string &a, const std::string &b) {
    // One row of the edit table is enough: before round i, row[j] is the distance from the first i
    // - 1 characters of a to the first j of b. Two swapped neighbours count as two edits, so
    // "--qiuet" is 2 away from "--quiet".
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            // The least of dropping a's character, adding b's, or replacing one by the other,
            // which costs nothing where they are equal. row[j] is overwritten here, so above saves
            // it as the next column's diagonal.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The option not known, and the one meant where a name is close to it.
std::string unknownOption(const CLI::App &app, const std::string &argument) {
    // A value after the equals sign would add to the distance, so "--opacty=100" is compared as
    // "--opacty", one edit from "--opacity".
    const std::string given = argument.substr(0, argument.find('='));
    std::string closest;
    std::size_t distance = 3; // more edits than this make another word
    for (const CLI::Option *option : app.get_options())
        for (const std::string &name : option->get_lnames()) {
            const std::size_t edits = editDistance(given, "--" + name);
            // Strictly fewer, so at most two edits earn a suggestion, and of names equally close
            // the one declared first is kept.
            if (edits < distance) {
                distance = edits;
                closest = "--" + name;
            }
        }
    return "unknown option: " + given + (closest.empty() ? "" : "; did you mean " + closest + "?");
}

// CLI11 names the option first, with or without its dashes: "--x: 1 required N missing",
// "quiet was given a disallowed flag override".
std::string wrongValueCount(const CLI::App &app, const std::string &message) {
    // Cuts at the first colon or space, whichever comes sooner: "--x" from the first form, "quiet"
    // from the second. The dashes are then stripped and put back, so both forms can be looked up
    // alike; the minimum keeps substr in range for a name made of dashes only.
    const std::string named = message.substr(0, message.find_first_of(": "));
    const std::string name =
        "--" + named.substr(std::min(named.find_first_not_of('-'), named.size()));
    const CLI::Option *option = app.get_option_no_throw(name);
    return name +
           (option && option->get_expected_max() == 0 ? " takes no value" : " needs a value");
}

// frames are the positionals without the module. Once the first check has passed, input stands for
// both files, so the later checks test it alone. In the module runner, which declares none of the
// video options, every check passes.
bool checkMediaOptions(const RunnerOptions &options, const Gathered &gathered,
                       const std::vector<std::string> &frames, std::string &error) {
    const bool input = !options.mediaInput.empty(), output = !options.mediaOutput.empty();
    if (input != output) {
        error = input ? "--input needs --output" : "--output needs --input";
        return false;
    }
    if (!input && (gathered.codecGiven || !options.codecOptions.empty())) {
        error = "--codec and --codec-option go with --input and --output";
        return false;
    }
    if (!input && gathered.reencodeGiven) {
        error = "--reencode goes with --input and --output";
        return false;
    }
    if (input && (options.rawWidth > 0 || !frames.empty())) {
        error = "--input takes its frames from the file: no --raw or BMP files with it";
        return false;
    }
    return true;
}

// What no single option can tell: the options together, and the names beside them.
bool checkWholeLine(RunnerOptions &options, const Gathered &gathered, FilterSource source,
                    std::string &error) {
    // A copy, because the module's name is taken off the front and gathered is const. The module
    // is the first positional, not the first word, so options may stand before it.
    std::vector<std::string> frames = gathered.positionals;
    if (source == FilterSource::ModuleFile) {
        if (frames.empty()) {
            error = "no module given";
            return false;
        }
        options.modulePath = frames.front();
        frames.erase(frames.begin());
    }
    // This comes before the --raw check below, so that --input together with --raw and BMP files
    // is answered by the message about --input.
    if (!checkMediaOptions(options, gathered, frames, error))
        return false;
    if (options.rawWidth > 0 && !frames.empty()) {
        error = "--raw takes its frames from stdin: no BMP files with it (" + frames.front() + ")";
        return false;
    }
    if (options.previewFrame && !options.configure) {
        error = "--preview-frame is the frame of --configure's preview: give --configure too";
        return false;
    }
    // previewFrame is optional, so frame 0 counts as given. With --first-frame 100, a preview of
    // 99 is refused and 100 is accepted.
    if (options.previewFrame && *options.previewFrame < options.firstSourceFrame) {
        error = "--preview-frame " + std::to_string(*options.previewFrame) +
                " lies before the first frame, " + std::to_string(options.firstSourceFrame);
        return false;
    }
    // Counted after the module is gone, so an odd number means that the last name has no partner.
    // Names a, b, c, d become the inputs a, c and the outputs b, d, paired by index.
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

} // namespace

std::string runnerUsage(FilterSource source) {
    const bool file = source == FilterSource::ModuleFile;
    const std::string runner = file ? "runner MODULE.vdf" : "runner";
    std::string usage = "usage: " + runner + " [options] [INPUT.bmp OUTPUT.bmp]...\n";
    usage += "       " + runner + " [options] --raw WIDTHxHEIGHT <in.bgr0 >out.bgr0\n";
    if (!file)
        usage += "       " + runner + " [options] --input IN --output OUT\n";
    usage += file ? "Loads a filter module as the host does, creates one instance of its filter\n"
                  : "Creates one instance of the Tavrel filter, linked into this program,\n";
    usage +=
        file ? "and runs one rendering pass over the frames: BMP files, each filtered into its\n"
               "output (32-bit BMP), or raw video.\n"
             : "and runs one rendering pass over the frames: BMP files, each filtered into its\n"
               "output (32-bit BMP), raw video, or a video file.\n";
    usage += "An option's value follows it, as --x 100 or --x=100.\n";

    RunnerOptions options;
    Gathered gathered;
    CLI::App app;
    declareOptions(app, source, options, gathered);
    for (const char *group : kGroups) {
        // as_const picks the overload that hands out const options. A group with no option for
        // this source, such as the dialog's in the linked-in runner, loses its heading too.
        const std::vector<const CLI::Option *> members = std::as_const(app).get_options(
            [group](const CLI::Option *option) { return option->get_group() == group; });
        if (members.empty())
            continue;
        usage += wrapped("", std::string(group) + ":", "");
        for (const CLI::Option *option : members)
            usage += optionUsage(*option);
    }
    usage += "Exit status: 0 done; 1 the run failed (its message on stderr, no frame written\n"
             "after the failure";
    usage += file ? "" : ", no OUT written or changed";
    usage += "); 2 a bad command line.\n";
    return usage;
}

CommandLine parseCommandLine(int argc, const char *const *argv, FilterSource source,
                             RunnerOptions &options, std::string &error) {
    // Starts from the defaults, since the callbacks append to lists and would add to those of an
    // earlier call. After Bad, options may be partly filled, so they are meant for use only with
    // Run.
    options = RunnerOptions{};
    // Help wins over anything else on the line, which it may be needed to mend.
    for (int k = 1; k < argc && std::strcmp(argv[k], "--") != 0; ++k)
        if (std::strcmp(argv[k], "--help") == 0 || std::strcmp(argv[k], "-h") == 0)
            return CommandLine::Help;
    if (argc < 2) {
        error = "no arguments";
        return CommandLine::Bad;
    }
    Gathered gathered;
    CLI::App app;
    declareOptions(app, source, options, gathered);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ExtrasError &) {
        error = unknownOption(app, app.remaining().front());
        return CommandLine::Bad;
    } catch (const CLI::ArgumentMismatch &mismatch) {
        error = wrongValueCount(app, mismatch.what());
        return CommandLine::Bad;
    } catch (const CLI::ParseError &refused) {
        error = refused.what();
        return CommandLine::Bad;
    }
    return checkWholeLine(options, gathered, source, error) ? CommandLine::Run : CommandLine::Bad;
}

// A line can parse well and still ask for nothing, such as one with --quiet or settings alone.
// Outputs need no test, because checkWholeLine lets none through without its input.
bool hasWork(const RunnerOptions &options) {
    return options.rawWidth > 0 || !options.inputs.empty() || !options.mediaInput.empty() ||
           options.describe || options.printScript || options.configure;
}

} // namespace tavrel
