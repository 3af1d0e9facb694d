// The runner's preview and script replay, driving the real tavrel.vdf.

#include "tests/support/plugin_test.h"

#include "runner/host/filter_pass.h"

namespace tavrel {

namespace {

constexpr uint32_t kFramePixel = bgra(100, 100, 100, 0);
// All three channels differ from each other and from the frame's 100, so swapped channels would
// show.
constexpr uint32_t kLogoPixel = bgra(10, 20, 30, 0); // 1 x 1 logo
constexpr uint32_t kCopied = kLogoPixel | 0xFF000000u;
// The weights are 128 for the logo and 255 - 128 = 127 for the frame, and the added 127 rounds to
// the nearest value. Green is 15387 / 255 = 60 and red 16667 / 255 = 65.
constexpr uint32_t kBlended128 = bgra(55, 60, 65, 0); // (10 * 128 + 100 * 127 + 127) / 255 = 55

class RunnerSession : public PluginTest {
  protected:
    // A 1 x 1 logo at (0, 0), opaque, held over frames 0 to 99, in a running pass.
    HostSession &runningInstance() {
        // The order matters: the line is replayed and the format set before the pass starts, since
        // the start callback loads the logo named in the settings. The caller ends the pass with
        // endPass.
        writeTestBitmap("dot.bmp", 1, 1, {kLogoPixel});
        HostSession &s = openInstance();
        std::string error;
        EXPECT_TRUE(replayScriptLine(s, R"(Config(0,0,255,0,0,100,0,"dot.bmp",0))", error))
            << error;
        setFrameFormat(s, 3, 1);
        EXPECT_TRUE(startPass(s));
        return s;
    }
};

TEST_F(RunnerSession, PreviewRestartsThePassAndRendersTheFrameAgain) {
    HostSession &s = runningInstance();
    showInPreview(s, filledFrame(3, 1, kFramePixel), 7);
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(s.previewFrame.pixels, (FramePixels{kCopied, kFramePixel, kFramePixel}));
    IFilterPreview &preview = *s.activation.ifp; // as the plug-in's dialog reaches it

    preview.UndoSystem();
    EXPECT_FALSE(s.passRunning);
    EXPECT_EQ(record().logo.pixels, nullptr) << "the end callback ran";

    // Changed while the pass is stopped, so the new level can show only after the restart.
    record().opacity = 128;
    preview.RedoSystem(); // the start callback reloads the logo, then the frame is drawn again
    EXPECT_TRUE(s.passRunning);
    // The blend is over the frame's 100, not over the earlier output: on top of the copied logo
    // blue would stay 10 instead of becoming 55.
    EXPECT_EQ(s.previewFrame.pixels, (FramePixels{kBlended128, kFramePixel, kFramePixel}));

    record().x = 2;
    preview.RedoFrame();
    // The logo moved to column 2 without a restart, and column 0 has the frame's pixel again, so
    // the redraw began from the unfiltered frame.
    EXPECT_EQ(s.previewFrame.pixels, (FramePixels{kFramePixel, kFramePixel, kBlended128}));
    endPass(s);
}

TEST_F(RunnerSession, PreviewDisplayButtonAndSampling) {
    HostSession &s = runningInstance();
    showInPreview(s, filledFrame(3, 1, kFramePixel), 7);
    IFilterPreview &preview = *s.activation.ifp;

    // The callbacks are lambdas without captures, passed as plain functions, so they reach these
    // vectors only because they are static. Statics outlive the test, hence the clearing when it
    // is repeated in one process.
    static std::vector<bool> buttonStates;
    static std::vector<long> sampledFrames;
    static std::vector<uint32_t> sampledPixels;
    buttonStates.clear();
    sampledFrames.clear();
    sampledPixels.clear();
    int data = 0;
    preview.SetButtonCallback(
        [](bool enabled, void *d) {
            EXPECT_NE(d, nullptr);
            buttonStates.push_back(enabled);
        },
        &data);
    preview.InitButton(nullptr);
    EXPECT_FALSE(preview.isPreviewEnabled());
    preview.Toggle(nullptr);
    EXPECT_TRUE(preview.isPreviewEnabled());
    preview.Display(nullptr, true); // no change, no callback
    preview.Close();
    EXPECT_FALSE(preview.isPreviewEnabled());
    // Two entries, from Toggle and Close: setting up the button reports nothing.
    EXPECT_EQ(buttonStates, (std::vector<bool>{true, false}));

    EXPECT_FALSE(preview.SampleCurrentFrame()) << "no sample callback yet";
    preview.SetSampleCallback(
        [](VFBitmap *bitmap, long frame, long count, void *) {
            EXPECT_EQ(count, 1);
            sampledFrames.push_back(frame);
            sampledPixels.assign(bitmap->data, bitmap->data + bitmap->w * bitmap->h);
        },
        nullptr);
    EXPECT_TRUE(preview.SampleCurrentFrame());
    EXPECT_EQ(preview.SampleFrames(), 1);
    // One entry from each of the two sampling calls, both for the frame shown in the preview,
    // number 7.
    EXPECT_EQ(sampledFrames, (std::vector<long>{7, 7}));
    EXPECT_EQ(sampledPixels, (std::vector<uint32_t>{kCopied, kFramePixel, kFramePixel}));
    endPass(s);
}

// A pass sets the frame format and starts when made, and ends when it goes, whether its start
// worked or not: the end callback releases the logo the start loaded either way.
TEST_F(RunnerSession, AFilterPassEndsWhenItGoesWhetherItStartedOrNot) {
    const struct {
        const char *what;
        bool useMask; // without a mask path: the start fails once it has loaded the logo
        bool started;
        std::string error;
    } cases[] = {
        {"a start that works", false, true, ""},
        {"a start that fails", true, false, "Couldn't load mask bmp file."},
    };
    writeTestBitmap("dot.bmp", 1, 1, {kLogoPixel});
    HostSession &s = openInstance();
    std::string error;
    ASSERT_TRUE(replayScriptLine(s, R"(Config(0,0,255,0,0,100,0,"dot.bmp",0))", error)) << error;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        record().useMask = c.useMask;
        s.errors.clear();
        {
            const FilterPass pass(s, 3, 1);
            EXPECT_EQ(pass.started, c.started);
            EXPECT_EQ(pass.error, c.error);
            EXPECT_EQ(record().frameWidth, 3);
            EXPECT_NE(record().logo.pixels, nullptr);
        }
        EXPECT_FALSE(s.passRunning);
        EXPECT_EQ(record().logo.pixels, nullptr) << "the end callback ran";
    }
}

TEST_F(RunnerSession, ReplayRefusesLinesNoScriptFunctionTakes) {
    // In turn: a number where the logo's path belongs, a missing mask flag, an unknown function
    // name and a missing parenthesis. The last line has 30 characters, so column 31, counted from
    // 1, is just past its end.
    const struct {
        const char *line;
        const char *error;
    } cases[] = {
        {"Config(1,2,3,4,5,6,7,8,0)",
         "the filter has no script function Config taking 9 arguments of these kinds"},
        {R"(Config(1,2,3,4,5,6,7,"l.bmp"))",
         "the filter has no script function Config taking 8 arguments of these kinds"},
        {R"(Setup(1,2,3,4,5,6,7,"l.bmp",0))",
         "the filter has no script function Setup taking 9 arguments of these kinds"},
        {R"(Config(1,2,3,4,5,6,7,"l.bmp",0)", "script line, column 31: expected ',' or ')'"},
    };
    for (const auto &c : cases) {
        HostSession &s = openInstance();
        std::string error;
        EXPECT_FALSE(replayScriptLine(s, c.line, error)) << c.line;
        EXPECT_EQ(error, c.error);
        // The lines give x as 1, so the 630 of a fresh instance shows that no argument was stored
        // before the refusal.
        EXPECT_EQ(record().x, 630u) << "nothing replayed";
    }
}

} // namespace

} // namespace tavrel
