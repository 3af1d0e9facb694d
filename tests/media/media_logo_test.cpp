// The native runner's video job on settings that draw no logo: it knows the clip's frame count
// only at the end, and says then why no frame shows the logo. The output is the input, sample
// for sample (FFV1, lossless).

#include "tests/media/media_test_support.h"

#include <string>
#include <vector>

namespace tavrel {

namespace {

using MediaLogo = MediaTest;

TEST_F(MediaLogo, SaysWhyNoFrameShowsTheLogo) {
    const Clip clip = {"logo_clip.mkv", 338, 190};
    makeClip(clip.path, "338x190", 12, {"-c:v", "ffv1", "-pix_fmt", "yuv420p"});
    const std::string input = decodedFrames(clip.path, {"yuv420p"})[0];
    const std::string placed = std::string("--x 10 --y 10 --logo ") + kLogo;
    struct Case {
        const char *what;
        Arguments settings;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"the start of a long fade-in, drawn at level 0",
         words(placed + " --opacity 40 --start 0 --fade-in 1000"),
         "runner: warning: no frame shows the logo: frames 0 to 11 lie at the start of the "
         "fade-in (frames 0 to 999), drawn at level 0\n"},
        {"a window after the clip's last frame", words(placed + " --start 100"),
         "runner: warning: the logo's frames 100 to 325 begin after the input's last frame, 11: "
         "no frame gets the logo\n"},
        {"a saved job's opacity of 256, held",
         {"--script", std::string(R"(Config(10,10,256,0,0,20,0,")") + kLogo + R"(",0))"},
         "runner: warning: opacity 256 draws as 0: the low 8 bits\n"
         "runner: warning: no frame shows the logo: frames 0 to 11 lie in the hold (frames 0 to "
         "20), drawn at level 0 (opacity 256)\n"},
    };
    runAtOnce(cases, [&](const Case &c, std::size_t k) {
        SCOPED_TRACE(c.what);
        const std::string output = "logo_unchanged_" + std::to_string(k) + ".mkv";
        Arguments arguments = {"--quiet", "--codec",  "ffv1", "--input",
                               clip.path, "--output", output};
        arguments.insert(arguments.end(), c.settings.begin(), c.settings.end());
        const ProgramRun run = runRunner(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, c.err);
        EXPECT_TRUE(decodedFrames(output, {"yuv420p"})[0] == input) << "a sample changed";
    });
}

} // namespace

} // namespace tavrel
