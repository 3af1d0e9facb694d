// The runner's preview as the configuration dialog drives it under Wine: a window of its own
// beside the dialog, showing the frame the runner holds as the filter draws it, and following
// the dialog's changes. Driven by clicks on the dialog's preview button, checked on the screen.
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialog/dialog_ids.h"
#include "plugin_test.h"
#include "runner/bmp_file.h"
#include "runner/host_session.h"
#include "tests/dialog/dialog_script.h"
#include "tests/dialog/dialog_steps.h"
#include "tests/dialog/window_capture.h"

namespace {

const char kPreviewClass[] = "TavrelRunnerPreview";
constexpr uint32_t kSourceFrame = 75;

// The frame and the logo: TAVREL_PREVIEW_FRAME and TAVREL_PREVIEW_LOGO name BMP files to show
// (script/screenshot); else a plain frame and logo of the test's own.
struct Picture {
    FrameImage frame;
    FrameImage logo;
    std::string logoPath;
};

Picture picture() {
    Picture p;
    std::string error;
    const char *framePath = std::getenv("TAVREL_PREVIEW_FRAME");
    const char *logoPath = std::getenv("TAVREL_PREVIEW_LOGO");
    if (framePath && logoPath) {
        EXPECT_TRUE(readBmp(framePath, p.frame, error)) << error;
        EXPECT_TRUE(readBmp(logoPath, p.logo, error)) << error;
        p.logoPath = logoPath;
        return p;
    }
    p.frame = filledFrame(160, 120, bgra(160, 90, 40, 0));
    p.logo = filledFrame(16, 8, bgra(20, 200, 250, 0));
    p.logoPath = scratchFolder() + "\\tavrel-preview-logo.bmp";
    EXPECT_TRUE(writeBmp(p.logoPath, p.logo, 24, error)) << error;
    return p;
}

// The frame with the logo copied at (x, y), as the filter draws it at opacity 255.
FrameImage withLogoAt(const Picture &p, int32_t x, int32_t y) {
    FrameImage expected = p.frame;
    FrameImage logo = p.logo;
    for (int32_t r = 0; r < logo.height; ++r)
        for (int32_t c = 0; c < logo.width; ++c)
            expected.at(x + c, y + r) = logo.at(c, r);
    return expected;
}

HWND previewWindow() {
    return FindWindowA(kPreviewClass, nullptr);
}

std::string textOf(HWND window) {
    char text[256] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// The preview window shows the frame with the logo at (x, y), 1:1, beside the dialog that owns
// it. The screen follows a drawing a moment later: looked at again for up to two seconds.
// TAVREL_PREVIEW_SCREENSHOT names a BMP file for the dialog and the window together.
Step expectPreviewShows(const Picture &p, int32_t x, int32_t y, IFilterPreview &preview) {
    auto attempts = std::make_shared<int>(0);
    return [&p, x, y, &preview, attempts](DialogRun &run) {
        const HWND window = previewWindow();
        FrameImage shown;
        if (window)
            shown = captureClientArea(window);
        FrameImage expected = withLogoAt(p, x, y);
        std::size_t wrong = shown.pixels.size() == expected.pixels.size() ? 0 : 1;
        for (int32_t r = 0; wrong == 0 && r < shown.height; ++r)
            for (int32_t c = 0; c < shown.width; ++c)
                wrong += shown.at(c, r) != (expected.at(c, r) & 0xFFFFFF);
        if (wrong > 0 && ++*attempts < 200) {
            run.again = true;
            return;
        }
        *attempts = 0;
        ASSERT_NE(window, nullptr) << "no preview window";
        EXPECT_EQ(wrong, 0u) << "pixels unlike the frame with the logo at " << x << "," << y
                             << " in a capture of " << shown.width << "x" << shown.height;
        EXPECT_EQ(textOf(window), "Tavrel preview: frame " + std::to_string(kSourceFrame));
        EXPECT_EQ(GetWindow(window, GW_OWNER), run.dialog);
        RECT dialogRect, windowRect, overlap;
        GetWindowRect(run.dialog, &dialogRect);
        GetWindowRect(window, &windowRect);
        EXPECT_FALSE(IntersectRect(&overlap, &dialogRect, &windowRect)) << "beside the dialog";
        EXPECT_TRUE(preview.isPreviewEnabled());
        EXPECT_EQ(textOf(run.item(IDC_PREVIEW)), "Hide &preview");
        if (const char *path = std::getenv("TAVREL_PREVIEW_SCREENSHOT")) {
            RECT both;
            UnionRect(&both, &dialogRect, &windowRect);
            std::string error;
            EXPECT_TRUE(writeBmp(path, captureScreen(both), 24, error)) << error;
        }
    };
}

Step expectNoPreviewWindow(IFilterPreview &preview) {
    return [&preview](DialogRun &run) {
        EXPECT_EQ(previewWindow(), nullptr);
        EXPECT_FALSE(preview.isPreviewEnabled());
        EXPECT_EQ(textOf(run.item(IDC_PREVIEW)), "Show &preview");
    };
}

std::vector<bool> buttonStates;

class PreviewWindow : public PluginTest {
  protected:
    void SetUp() override {
        PluginTest::SetUp();
        if (HasFatalFailure())
            return;
        stopCatchingMessageBoxes(); // it would close the dialog too, as it is a dialog window
        openInstance();
        buttonStates.clear();
        session->preview.SetButtonCallback(
            [](bool shown, void *) { buttonStates.push_back(shown); }, nullptr);
    }

    int configure(std::vector<Step> steps) {
        return runConfigDialog([&] { return configureFilter(*session, nullptr); },
                               std::move(steps));
    }
};

TEST_F(PreviewWindow, ShowsTheFilteredFrameAndFollowsTheDialog) {
    const Picture p = picture();
    LogoFilterData &r = record();
    setPath(r.logoPath, p.logoPath);
    r.x = 20, r.y = 30, r.opacity = 255; // held over the frame by opaque copy
    r.startFrame = 0, r.fadeInLength = 0, r.duration = 100, r.fadeOutLength = 0;
    setFrameFormat(*session, p.frame.width, p.frame.height);
    showInPreview(*session, p.frame, kSourceFrame);
    IFilterPreview &preview = session->preview;

    const int result = configure({
        expectText(IDC_PREVIEW, "Show &preview"),
        expectEnabled({IDC_PREVIEW}, true),
        click(IDC_PREVIEW),
        expectPreviewShows(p, 20, 30, preview),
        setText(IDC_X, "60"),
        focus(IDC_X),
        focus(IDC_Y), // X is read as it loses the focus: the logo moves in the window
        expectPreviewShows(p, 60, 30, preview),
        click(IDC_PREVIEW),
        expectNoPreviewWindow(preview),
        click(IDC_PREVIEW),
        expectPreviewShows(p, 60, 30, preview),
        pressKey(VK_RETURN),
    });

    EXPECT_EQ(result, 0);
    EXPECT_EQ(previewWindow(), nullptr) << "closed with the dialog";
    EXPECT_FALSE(preview.isPreviewEnabled());
    EXPECT_EQ(buttonStates, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(r.x, 60u);
}

TEST_F(PreviewWindow, WithoutAFrameItsButtonIsDisabled) {
    const int result =
        configure({expectEnabled({IDC_PREVIEW}, false), command(IDC_PREVIEW, BN_CLICKED),
                   expectNoPreviewWindow(session->preview), pressKey(VK_ESCAPE)});
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(buttonStates.empty());
}

} // namespace
