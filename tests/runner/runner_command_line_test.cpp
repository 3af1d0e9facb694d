// runner.exe itself, started as a user would start it, on the real tavrel.vdf.

#include "tests/support/plugin_test.h"
#include "tests/support/program_run.h"

#include "runner/frames/bmp_file.h"

#include <algorithm>

namespace tavrel {

namespace {

// Runs runner.exe on tavrel.vdf with the arguments and waits for it; stdout as text.
ProgramRun runRunner(const std::vector<std::string> &arguments) {
    // The module comes straight after the program, before any option, so the tests pass only what
    // follows it.
    std::vector<std::string> command = {fileBesideTestProgram("runner.exe"),
                                        fileBesideTestProgram("tavrel.vdf")};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ProgramRun run = runProgram(command, "");
    // Windows ends the lines of text output with a carriage return and a newline; with the former
    // dropped, the expected texts can be written with a newline alone.
    run.out.erase(std::remove(run.out.begin(), run.out.end(), '\r'), run.out.end());
    return run;
}

// The fourth byte of 0x77 marks an untouched pixel: drawing the logo by opaque copy makes it 255,
// so a changed pixel cannot pass for an unchanged one.
constexpr uint32_t kFramePixel = bgra(100, 100, 100, 0x77);
constexpr uint32_t kLogoPixel = bgra(10, 20, 30, 0);

class RunnerCommandLine : public ::testing::Test {
  protected:
    // Runs before each test. The outputs of an earlier test or run are deleted, so an output found
    // afterwards was written by the run under test; deleting a file that isn't there merely fails,
    // which is fine here.
    void SetUp() override {
        writeTestBitmap("cli_logo.bmp", 1, 1, {kLogoPixel});
        writeTestBitmap("cli_logo_32bit.bmp", 1, 1, {kLogoPixel}, 32);
        std::string error;
        FrameImage frame = filledFrame(3, 2, kFramePixel);
        // Written with 32 bits per pixel, so that the fourth byte reaches the runner and can be
        // compared in the output.
        ASSERT_TRUE(writeBmp("cli_in.bmp", frame, 32, error)) << error;
        DeleteFileA("cli_out_14.bmp");
        DeleteFileA("cli_out_15.bmp");
    }
};

TEST_F(RunnerCommandLine, PrintsTheDescriptionAndTheScriptLineOfAReplayedLine) {
    // A raw string, so the backslashes are in the line as they stand: doubled before folder names,
    // single before quotes. The script line must come back exactly so, while the description shows
    // just the file name with its quotes unescaped.
    const std::string line = R"(Config(1,2,3,4,5,6,7,"C:\\logos\\a \"b\".bmp",1,"m.bmp"))";
    const ProgramRun run = runRunner({"--script", line, "--describe", "--print-script"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, R"( (x:1 y:2 o:3 s:4 fi:5 d:6 fo:7 "a "b".bmp"))"
                       "\n" +
                           line + "\n");
}

// Frame 14 lies before the window (15 to 17) and passes unchanged; frame 15 gets the logo by
// opaque copy at (1, 0), its fourth byte 255.
TEST_F(RunnerCommandLine, FiltersFramesFromFileToFile) {
    // The pairs are numbered in the order given, from --first-frame on: the first pair is frame
    // 14, the second frame 15. The same input serves both, so the outputs differ by the frame
    // number alone.
    const ProgramRun run =
        runRunner({"--script", R"(Config(1,0,255,15,0,1,2,"cli_logo.bmp",0))", "--first-frame",
                   "14", "cli_in.bmp", "cli_out_14.bmp", "cli_in.bmp", "cli_out_15.bmp"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    FrameImage before, during;
    std::string error;
    ASSERT_TRUE(readBmp("cli_out_14.bmp", before, error)) << error;
    ASSERT_TRUE(readBmp("cli_out_15.bmp", during, error)) << error;
    EXPECT_EQ(before.pixels, filledFrame(3, 2, kFramePixel).pixels);
    FrameImage expected = filledFrame(3, 2, kFramePixel);
    // Column 1 of the top row. The rest of the frame must keep its colours and its 0x77.
    expected.at(1, 0) = kLogoPixel | 0xFF000000u;
    EXPECT_EQ(during.pixels, expected.pixels);
}

TEST_F(RunnerCommandLine, ErrorsEndTheRunWithTheirMessageAndWriteNoFrame) {
    // Exit code 2 stands for a command line that makes no sense, and its message ends by pointing
    // to --help; 1 stands for a run that failed. The malformed line has 9 characters, so column 10
    // is the place just past its end, where the next argument was expected.
    const struct {
        const char *what;
        std::vector<std::string> arguments;
        int exitCode;
        const char *err; // the start of stderr
    } cases[] = {
        {"no logo",
         {"cli_in.bmp", "cli_out_15.bmp"},
         1,
         "runner: error: Couldn't load logo bmp file.\nrunner: no logo is set: "},
        {"no logo, Except throwing",
         {"--except-throws", "cli_in.bmp", "cli_out_15.bmp"},
         1,
         "runner: error: Couldn't load logo bmp file.\nrunner: no logo is set: "},
        {"the loader's box",
         {"--script", R"(Config(0,0,255,0,0,9,0,"cli_logo_32bit.bmp",0))", "cli_in.bmp",
          "cli_out_15.bmp"},
         1,
         "runner: message box \"Error\": BitCount of Bitmap is not 24 Bit\n"
         "runner: error: Couldn't load logo bmp file.\n"
         "runner: the logo cli_logo_32bit.bmp is a 32-bit BMP of 1x1: "},
        {"a malformed script line",
         {"--script", "Config(1,", "cli_in.bmp", "cli_out_15.bmp"},
         1,
         "runner: error: script line, column 10: expected a number or a string\n"},
        {"a missing input",
         {"missing.bmp", "cli_out_15.bmp"},
         1,
         "runner: error: missing.bmp: cannot open: No such file or directory\n"},
        {"a preview frame without the dialog",
         {"--preview-frame", "3", "cli_in.bmp", "cli_out_15.bmp"},
         2,
         "runner: --preview-frame is the frame of --configure's preview: give --configure too\n"
         "runner: see --help for the options\n"},
        {"a preview frame past the input, told before the dialog opens",
         {"--configure", "--first-frame", "14", "--preview-frame", "20", "cli_in.bmp",
          "cli_out_15.bmp"},
         1,
         "runner: error: --preview-frame 20: the input's frames are 14 to 14\n"},
        {"an input without output",
         {"cli_in.bmp"},
         2,
         "runner: input frame cli_in.bmp has no output\nrunner: see --help for the options\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = runRunner(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // Only as much of stderr as the case spells out is compared, so a message may go on with
        // advice that the case leaves out.
        EXPECT_EQ(run.err.substr(0, std::string(c.err).size()), c.err);
        // No case may leave this file behind. SetUp deleted it once, before the loop, so a file
        // written by one case would fail the later ones too.
        EXPECT_EQ(GetFileAttributesA("cli_out_15.bmp"), INVALID_FILE_ATTRIBUTES);
    }
}

} // namespace

} // namespace tavrel
