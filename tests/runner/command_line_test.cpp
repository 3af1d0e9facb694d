// The runner's command line read into its options, its errors in one line each, and its usage;
// for both runners, the one that loads a module file and the one with the plug-in linked in.

#include "runner/cli/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tavrel {

namespace {

// The two runners differ in what a line may hold: with kFile the first name that is no option is
// the module, and each source has options the other refuses as unknown.
constexpr FilterSource kFile = FilterSource::ModuleFile;
constexpr FilterSource kLinked = FilterSource::LinkedIn;

// Puts a program name in front, as main would receive it. The pointers refer to the strings in
// `arguments`, which outlive the call. No null pointer closes the array, so the parser has to stop
// by the count.
CommandLine parse(FilterSource source, const std::vector<std::string> &arguments,
                  RunnerOptions &options, std::string &error) {
    std::vector<const char *> argv = {"runner"};
    for (const std::string &argument : arguments)
        argv.push_back(argument.c_str());
    return parseCommandLine(static_cast<int>(argv.size()), argv.data(), source, options, error);
}

// What the options hold beyond a bare line's, in a line of text.
std::string summary(const RunnerOptions &o) {
    // Parts appear in the order of the code below, not of the command line, and each starts with a
    // blank, so expected texts do too. A bare line gives an empty text. A new option needs a part
    // here before the cases can check it.
    std::ostringstream s;
    if (!o.modulePath.empty())
        s << " module " << o.modulePath;
    for (const std::string &line : o.scriptLines)
        s << " script " << line;
    // Settings are listed one by one as they were given, without merging, so --opacity 10 followed
    // by --opacity 255 shows both. The cast prints the upper half of the 32-bit range as positive
    // numbers, such as 4294967295.
    for (const NamedSetting &setting : o.namedSettings)
        s << " " << kFilterSettings[setting.position].name << "="
          << (setting.value.isString ? setting.value.text
                                     : std::to_string(static_cast<uint32_t>(setting.value.number)));
    // Zero is the default, so an explicit --first-frame 0 looks the same as none.
    if (o.firstSourceFrame != 0)
        s << " first " << o.firstSourceFrame;
    if (o.rawWidth != 0)
        s << " raw " << o.rawWidth << "x" << o.rawHeight;
    // Switches come out in this table's order: --quiet given after --describe is still printed
    // before it.
    for (const auto &[flag, name] : {std::pair{o.quiet, "quiet"},
                                     {o.describe, "describe"},
                                     {o.printScript, "print"},
                                     {o.configure, "configure"},
                                     {o.exceptThrows, "throws"},
                                     {o.reencodeAll, "reencode-all"}})
        if (flag)
            s << " " << name;
    // Tested for being given, not for its value, so a preview of frame 0 would be printed, unlike
    // a first frame of 0.
    if (o.previewFrame)
        s << " preview " << *o.previewFrame;
    if (!o.saveBmpFolder.empty())
        s << " save " << o.saveBmpFolder;
    // Inputs and outputs pair up by index, so the two lists must have the same length: a.bmp b.bmp
    // gives one pair, a.bmp>b.bmp.
    for (std::size_t k = 0; k < o.inputs.size(); ++k)
        s << " " << o.inputs[k] << ">" << o.outputs[k];
    if (!o.mediaInput.empty())
        s << " input " << o.mediaInput << " output " << o.mediaOutput;
    if (!o.codec.empty())
        s << " codec " << o.codec;
    for (const auto &[key, value] : o.codecOptions)
        s << " option " << key << "=" << value;
    return s.str();
}

// One command line without the program name, used for lines that must be read and for lines that
// must be refused. The result is compared as a whole, so its wording, order and blanks count.
struct LineCase {
    const char *what;
    FilterSource source;
    std::vector<std::string> arguments;
    std::string result; // the summary, or the error
};

// Each line must be accepted, and its summary shows that every argument landed in the right option
// and that nothing else was set.
TEST(CommandLine, ReadsEveryOptionInBothForms) {
    // Some results hold more than the line says: --save-bmp also switches on printing the script,
    // hence "print" without --print-script. After -- everything is a file name, so -h there is an
    // output and no call for help. Of several --reencode the last counts, and smart leaves no
    // trace in the summary, being the default.
    const LineCase cases[] = {
        {"a value after its option or after =", kLinked, {"--x", "100", "--y=7"}, " x=100 y=7"},
        {"a value that holds = or starts with a dash",
         kLinked,
         {"--logo=a=b.png", "--mask", "-m.bmp"},
         " logo=a=b.png mask=-m.bmp"},
        {"an option given twice, each in its turn",
         kLinked,
         {"--opacity", "10", "--opacity=255", "--script", "A()", "--script", "B()"},
         " script A() script B() opacity=10 opacity=255"},
        {"the largest numbers",
         kLinked,
         {"--fade-out", "4294967295", "--opacity", "255", "--first-frame", "4294967295"},
         " opacity=255 fade-out=4294967295 first 4294967295"},
        {"frames between options; after --, a name that looks like one",
         kLinked,
         {"a.bmp", "--quiet", "b.bmp", "--", "--c.bmp", "-h"},
         " quiet a.bmp>b.bmp --c.bmp>-h"},
        {"raw video, the texts and --save-bmp, which prints the line",
         kLinked,
         {"--raw=1080x1920", "--describe", "--except-throws", "--save-bmp", "logos"},
         " raw 1080x1920 describe print throws save logos"},
        {"a video file",
         kLinked,
         {"--input", "in.mkv", "--output=out.mp4", "--codec", "ffv1", "--codec-option", "level=3",
          "--codec-option=x264-params=keyint=1"},
         " input in.mkv output out.mp4 codec ffv1 option level=3 option x264-params=keyint=1"},
        {"every frame encoded again, or only what the logo touches, the last said winning",
         kLinked,
         {"--input", "in.mkv", "--output", "out.mp4", "--reencode", "smart", "--reencode=all"},
         " reencode-all input in.mkv output out.mp4"},
        {"smart, as by default",
         kLinked,
         {"--input", "in.mkv", "--output", "out.mp4", "--reencode", "all", "--reencode", "smart"},
         " input in.mkv output out.mp4"},
        {"the module first, wherever the options stand",
         kFile,
         {"--first-frame=14", "tavrel.vdf", "in.bmp", "out.bmp"},
         " module tavrel.vdf first 14 in.bmp>out.bmp"},
        {"the dialog and its preview's frame",
         kFile,
         {"tavrel.vdf", "--configure", "--first-frame", "3", "--preview-frame=5"},
         " module tavrel.vdf first 3 configure preview 5"},
    };
    for (const LineCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh options for each case, so no setting carries over from the line before.
        RunnerOptions options;
        std::string error;
        EXPECT_EQ(parse(c.source, c.arguments, options, error), CommandLine::Run) << error;
        EXPECT_EQ(summary(options), c.result);
    }
}

// Each line must be refused with exactly this message. Parsing is strict: an option of the other
// runner is as unknown as a misspelt one, and a suggestion comes only when some name is near.
TEST(CommandLine, SaysWhatIsWrongInOneLine) {
    // Numbers are tried just past their limits: 256 for an opacity up to 255, and 4294967296,
    // which would wrap to 0 if it were cut to 32 bits. In --start -1 the -1 is taken as the value
    // and refused for its range, not read as an option. Of a.bmp b.bmp c.bmp the first two form a
    // pair, which leaves c.bmp without an output.
    const LineCase cases[] = {
        {"nothing", kLinked, {}, "no arguments"},
        {"a typo",
         kLinked,
         {"--opactiy", "3"},
         "unknown option: --opactiy; did you mean --opacity?"},
        {"a single dash", kLinked, {"-x", "3"}, "unknown option: -x; did you mean --x?"},
        {"no name near it", kLinked, {"--colour=red"}, "unknown option: --colour"},
        {"the Windows runner's option natively",
         kLinked,
         {"--configure"},
         "unknown option: --configure"},
        {"the native runner's option on Windows",
         kFile,
         {"tavrel.vdf", "--input", "in.mkv"},
         "unknown option: --input"},
        {"a value missing at the end", kLinked, {"--raw", "4x3", "--x"}, "--x needs a value"},
        {"an empty value", kLinked, {"--logo="}, "--logo needs a value"},
        {"a value to a switch", kLinked, {"--quiet=1"}, "--quiet takes no value"},
        {"a number out of range",
         kLinked,
         {"--opacity", "256"},
         "--opacity: not a number from 0 to 255: 256"},
        {"a number past 32 bits",
         kLinked,
         {"--x=4294967296"},
         "--x: not a number from 0 to 4294967295: 4294967296"},
        {"a negative number",
         kLinked,
         {"--start", "-1"},
         "--start: not a number from 0 to 4294967295: -1"},
        {"a sign", kLinked, {"--y", "+1"}, "--y: not a number from 0 to 4294967295: +1"},
        {"a frame number",
         kLinked,
         {"--first-frame", "1e3"},
         "--first-frame: not a frame number: 1e3"},
        {"a frame size",
         kLinked,
         {"--raw", "4x3x2"},
         "--raw: not a frame size WIDTHxHEIGHT: 4x3x2"},
        {"no module", kFile, {"--raw", "4x3"}, "no module given"},
        {"a frame without its output",
         kLinked,
         {"a.bmp", "b.bmp", "c.bmp"},
         "input frame c.bmp has no output"},
        {"a preview frame before the first",
         kFile,
         {"m.vdf", "--configure", "--first-frame", "9", "--preview-frame", "8"},
         "--preview-frame 8 lies before the first frame, 9"},
        {"an encoder without a video file",
         kLinked,
         {"--raw", "4x3", "--codec", "ffv1"},
         "--codec and --codec-option go with --input and --output"},
        {"an output without input", kLinked, {"--output", "out.mp4"}, "--output needs --input"},
        {"re-encoding without a video file",
         kLinked,
         {"--raw", "4x3", "--reencode", "all"},
         "--reencode goes with --input and --output"},
        {"re-encoding what",
         kLinked,
         {"--input", "in.mkv", "--output", "out.mp4", "--reencode", "some"},
         "--reencode: not all or smart: some"},
    };
    for (const LineCase &c : cases) {
        SCOPED_TRACE(c.what);
        RunnerOptions options;
        std::string error;
        EXPECT_EQ(parse(c.source, c.arguments, options, error), CommandLine::Bad);
        EXPECT_EQ(error, c.result);
    }
}

// Help has to win over errors on either side of it: in the third line --opactiy is unknown and --x
// lacks its value, and each alone would make the line bad. With kFile no line names a module
// either, which must not matter.
TEST(CommandLine, HelpWinsWhereverItStands) {
    const std::vector<std::string> lines[] = {
        {"--help"}, {"--raw", "0x3", "-h"}, {"--opactiy", "3", "--help", "--x"}};
    for (const std::vector<std::string> &line : lines)
        for (FilterSource source : {kFile, kLinked}) {
            RunnerOptions options;
            std::string error;
            EXPECT_EQ(parse(source, line, options, error), CommandLine::Help) << line.back();
        }
}

// The usage with each run of blanks and line breaks made one blank, as one text to search.
std::string joinedUsage(FilterSource source) {
    std::istringstream words(runnerUsage(source));
    std::string text;
    // Reading by words drops the places where the usage wraps, so a description can be searched
    // without knowing its line breaks. Each word gets a blank before it, the first included.
    for (std::string word; words >> word;)
        text += " " + word;
    return text;
}

// Checks the layout on the usage as printed, with entries at the start of lines and a limited
// width, and the wording on the joined text, where wrapping plays no part.
TEST(CommandLine, TheUsageListsEachOptionOfItsRunnerOnceWithItsDefault) {
    // Spelt as the usage prints them, so the two forms of help are a single entry. An option added
    // to both runners belongs here, one of a single runner in its `own` list below.
    const std::vector<std::string> common = {
        "--script",        "--x",       "--y",        "--opacity",
        "--start",         "--fade-in", "--duration", "--fade-out",
        "--logo",          "--mask",    "--save-bmp", "--raw",
        "--first-frame",   "--quiet",   "--describe", "--print-script",
        "--except-throws", "--help, -h"};
    const struct {
        FilterSource source;
        std::vector<std::string> own, others;
    } runners[] = {
        {kFile,
         {"--configure", "--preview-frame"},
         {"--input", "--output", "--codec", "--reencode"}},
        {kLinked,
         {"--input", "--output", "--codec", "--codec-option", "--reencode"},
         {"--configure"}},
    };
    for (const auto &r : runners) {
        const std::string usage = runnerUsage(r.source);
        std::vector<std::string> options = common;
        options.insert(options.end(), r.own.begin(), r.own.end());
        for (const std::string &option : options) {
            // The line break and two blanks in front match an option's own entry and not a mention
            // inside another description. The blank behind keeps --codec from matching
            // --codec-option.
            const std::string entry = "\n  " + option + " ";
            EXPECT_NE(usage.find(entry), std::string::npos) << option;
            // First and last place being equal means the entry occurs once. They are also equal
            // when it is nowhere, which the check before rules out.
            EXPECT_EQ(usage.find(entry), usage.rfind(entry)) << option;
        }
        // Options the other runner has must have no entry here, as this one would refuse them.
        for (const std::string &option : r.others)
            EXPECT_EQ(usage.find("\n  " + option + " "), std::string::npos) << option;
        std::istringstream lines(usage);
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(line.size(), 80u) << line;

        // These entries may wrap in the printed usage, so they are looked for in the joined text.
        const std::string text = joinedUsage(r.source);
        for (const char *entry :
             {"--x N the logo's left edge, in pixels from the frame's left edge (default: 630)",
              "--opacity N the logo's opacity while it is held, 0 to 255 (default: 200)",
              "--duration N frames the logo is held at its opacity (default: 125)",
              "turns the mask on (default: none)",
              "--first-frame N source frame number of the first frame (default: 0)"})
            EXPECT_NE(text.find(entry), std::string::npos) << entry;
    }
    // The default encoder follows the input: the usage names none.
    const std::string text = joinedUsage(kLinked);
    // Cuts out the description of --codec, from its entry to the first mention of --codec-option.
    const std::size_t codec = text.find("--codec NAME"), next = text.find("--codec-option");
    // Must stop the test on failure: a missing --codec entry gives npos, the largest value, with
    // which substr would throw, and a reversed order would make the length below wrap around.
    ASSERT_LT(codec, next);
    // Names of many FFmpeg encoders start with "lib", as libx264 does, so finding none of that
    // shows that no such encoder is given as the default.
    EXPECT_EQ(text.substr(codec, next - codec).find("lib"), std::string::npos)
        << text.substr(codec, next - codec);
}

} // namespace

} // namespace tavrel
