// The runner's preview as the configuration dialog drives it under Wine: a window of its own
// beside the dialog, showing the frame the runner holds as the filter draws it, and following
// the dialog's changes. Driven by clicks on the dialog's preview button, checked on the screen.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialog/dialog_ids.h"
#include "runner/frames/bmp_file.h"
#include "runner/host/host_session.h"
#include "tests/dialog/dialog_script.h"
#include "tests/dialog/dialog_steps.h"
#include "tests/dialog/window_capture.h"
#include "tests/support/plugin_test.h"

namespace tavrel {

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

// Moves the dialog against the work area's right or bottom edge, or leaves it where it opened.
Step moveDialog(bool toRight, bool toBottom) {
    return [toRight, toBottom](DialogRun &run) {
        MONITORINFO monitor = {};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoA(MonitorFromWindow(run.dialog, MONITOR_DEFAULTTOPRIMARY), &monitor);
        RECT r;
        GetWindowRect(run.dialog, &r);
        const RECT &work = monitor.rcWork;
        SetWindowPos(run.dialog, nullptr, toRight ? work.right - (r.right - r.left) : r.left,
                     toBottom ? work.bottom - (r.bottom - r.top) : r.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
}

// Without a window manager nothing moves a window that opens over the dialog: the preview
// itself opens beside it, inside the work area, on the side where the frame shows largest,
// scaled down to fit there. The test's desktop is 800x600, the dialog about 470x245.
TEST_F(PreviewWindow, OpensBesideTheDialogOnTheSideWithTheMostRoom) {
    const struct {
        const char *what;
        int32_t width, height;
        bool toRight, toBottom; // where the dialog is moved first
        const char *side;       // of the dialog
        bool scaled;
    } cases[] = {
        {"a small frame", 160, 120, false, false, "right", false},
        {"1080p", 1920, 1080, false, false, "below", true},
        {"portrait 1080x1920", 1080, 1920, false, false, "right", true},
        {"portrait, the dialog at the right edge", 1080, 1920, true, false, "left", true},
        {"1080p, the dialog at the bottom", 1920, 1080, false, true, "above", true},
    };
    const Picture p = picture();
    LogoFilterData &r = record();
    setPath(r.logoPath, p.logoPath);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        setFrameFormat(*session, c.width, c.height);
        showInPreview(*session, filledFrame(c.width, c.height, bgra(160, 90, 40, 0)), 0);
        RECT dialogRect = {}, windowRect = {}, client = {}, work = {};
        std::string caption;
        const Step look = [&](DialogRun &run) {
            const HWND window = previewWindow();
            ASSERT_NE(window, nullptr) << "no preview window";
            GetWindowRect(run.dialog, &dialogRect);
            GetWindowRect(window, &windowRect);
            GetClientRect(window, &client);
            MONITORINFO monitor = {};
            monitor.cbSize = sizeof monitor;
            GetMonitorInfoA(MonitorFromWindow(run.dialog, MONITOR_DEFAULTTOPRIMARY), &monitor);
            work = monitor.rcWork;
            caption = textOf(window);
        };
        configure(
            {moveDialog(c.toRight, c.toBottom), click(IDC_PREVIEW), look, pressKey(VK_RETURN)});

        RECT overlap, inside;
        EXPECT_FALSE(IntersectRect(&overlap, &dialogRect, &windowRect)) << "over the dialog";
        IntersectRect(&inside, &work, &windowRect);
        EXPECT_TRUE(EqualRect(&inside, &windowRect)) << "outside the work area";
        const char *const side = windowRect.left >= dialogRect.right   ? "right"
                                 : windowRect.top >= dialogRect.bottom ? "below"
                                 : windowRect.right <= dialogRect.left ? "left"
                                 : windowRect.bottom <= dialogRect.top ? "above"
                                                                       : "over";
        EXPECT_STREQ(side, c.side);
        // The frame's shape, to a pixel of the rounding.
        EXPECT_LE(std::abs(client.right * c.height - client.bottom * c.width),
                  std::max(c.width, c.height));
        EXPECT_EQ(client.right != c.width, c.scaled) << client.right << "x" << client.bottom;
        EXPECT_EQ(caption.find('%') != std::string::npos, c.scaled) << caption;
    }
}

TEST_F(PreviewWindow, WithoutAFrameItsButtonIsDisabled) {
    const int result =
        configure({expectEnabled({IDC_PREVIEW}, false), command(IDC_PREVIEW, BN_CLICKED),
                   expectNoPreviewWindow(session->preview), pressKey(VK_ESCAPE)});
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(buttonStates.empty());
}

} // namespace

} // namespace tavrel
