// The configuration dialog as a real window under Wine: opened through the filter's configProc
// with a recording preview, driven by scripts from inside its modal loop.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialog/dialog_ids.h"
#include "runner/frames/bmp_file.h"
#include "runner/host/host_session.h"
#include "runner/host/message_box_catcher.h"
#include "tests/dialog/dialog_script.h"
#include "tests/dialog/dialog_steps.h"
#include "tests/dialog/recording_preview.h"
#include "tests/dialog/window_capture.h"
#include "tests/support/plugin_test.h"

namespace tavrel {

namespace {

// Everything the dialog may change, and what it must leave alone, in one comparable line.
std::string settingsOf(const LogoFilterData &r) {
    std::ostringstream s;
    s << "logo='" << std::string(r.logoPath, strnlen(r.logoPath, kPathCapacity)) << "' mask='"
      << std::string(r.maskPath, strnlen(r.maskPath, kPathCapacity))
      << "' useMask=" << int(r.useMask) << " x=" << r.x << " y=" << r.y << " opacity=" << r.opacity
      << " start=" << r.startFrame << " in=" << r.fadeInLength << " duration=" << r.duration
      << " out=" << r.fadeOutLength << " frame=" << r.frameWidth << "x" << r.frameHeight
      << " applied=" << r.appliedAlpha << " images=" << r.logo.width << "x" << r.logo.height << ","
      << r.mask.width << "x" << r.mask.height;
    return s.str();
}

std::string tempFile(const char *name) {
    return scratchFolder() + "\\" + name;
}

void createFile(const std::string &path) {
    std::FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fclose(f);
}

// The real tavrel.vdf, loaded by the runner's host session, which also registers the common
// controls as a host must. One instance, its defaults from the module's init callback and its
// frame size, 720 by 576, from its parameter callback.
class ConfigDialog : public PluginTest {
  protected:
    void SetUp() override {
        PluginTest::SetUp();
        if (HasFatalFailure())
            return;
        stopCatchingMessageBoxes(); // it would close the dialog too, as it is a dialog window
        setFrameFormat(openInstance(), 720, 576);
    }

    // The host's configuration call with this preview (null: none), driven by the steps.
    int configure(IFilterPreview *preview, std::vector<Step> steps) {
        session->activation.ifp = preview;
        return runConfigDialog([&] { return configureFilter(*session, nullptr); },
                               std::move(steps));
    }
};

// One scripted session: the record it starts from (defaults, 720x576 frames, then prepare), what
// the user does, and what must come of it.
struct Scenario {
    const char *name;
    std::function<void(LogoFilterData &)> prepare;
    std::vector<Step> steps;
    int result;
    std::function<void(LogoFilterData &)> change; // from the starting record to the final one
    std::vector<std::string> requests;            // every preview call, in order
    bool withPreview = true;
};

void nothing(LogoFilterData &) {}
void withLogo(LogoFilterData &r) {
    std::strcpy(r.logoPath, "C:\\logos\\logo.bmp");
}
void withLogoAndMask(LogoFilterData &r) {
    withLogo(r);
    std::strcpy(r.maskPath, "C:\\logos\\logo-mask.bmp");
    r.useMask = 1;
}

const std::vector<int> kParameterControls = {
    IDC_X,           IDC_X_SPIN,  IDC_Y,        IDC_Y_SPIN,  IDC_OPACITY, IDC_OPACITY_VALUE,
    IDC_START_FRAME, IDC_FADE_IN, IDC_DURATION, IDC_FADE_OUT};
const std::vector<int> kAlwaysEnabled = {IDC_LOGO_PATH, IDC_LOGO_BROWSE, IDC_PREVIEW, IDOK,
                                         IDCANCEL};

const char *const kInit = "InitButton(#3)";
const char *const kUndo = "UndoSystem";
const char *const kRedo = "RedoSystem";
const char *const kFrame = "RedoFrame";
const char *const kClose = "Close";

std::vector<Scenario> scenarios() {
    const std::string logoFile = tempFile("tavrel-dialog-logo.bmp");
    const std::string maskFile = tempFile("tavrel-dialog-mask.bmp");
    const std::string longPath(300, 'a');
    return {
        {"NewInstanceSetUp",
         nothing,
         {expectFocus(IDC_LOGO_PATH), expectEnabled(kAlwaysEnabled, true), expectLabelsEnabled(),
          expectEnabled({IDC_USE_MASK, IDC_MASK_PATH, IDC_MASK_BROWSE}, false),
          expectEnabled(kParameterControls, false), expectChecked(IDC_USE_MASK, false),
          expectText(IDC_LOGO_PATH, ""), expectText(IDC_MASK_PATH, ""), expectText(IDC_X, "630"),
          expectText(IDC_Y, "485"), expectText(IDC_START_FRAME, "25"),
          expectText(IDC_FADE_IN, "50"), expectText(IDC_DURATION, "125"),
          expectText(IDC_FADE_OUT, "50"), expectTrackbar(0, 255, 200),
          expectText(IDC_OPACITY_VALUE, "200"), expectUpDownRange(IDC_X_SPIN, 0, 720),
          expectUpDownRange(IDC_Y_SPIN, 576, 0), pressKey(VK_ESCAPE)},
         1,
         nothing,
         // Ending the dialog takes the focus from the logo path: one more restart after Close.
         {kInit, kClose, kUndo, kRedo}},

        {"SetUpShowsTheRecord",
         [](LogoFilterData &r) {
             withLogoAndMask(r);
             r.x = 12, r.y = 34, r.opacity = 77, r.startFrame = 5, r.fadeInLength = 6;
             r.duration = 7, r.fadeOutLength = 8;
         },
         {expectText(IDC_LOGO_PATH, "C:\\logos\\logo.bmp"),
          expectText(IDC_MASK_PATH, "C:\\logos\\logo-mask.bmp"), expectChecked(IDC_USE_MASK, true),
          expectEnabled({IDC_USE_MASK, IDC_MASK_PATH, IDC_MASK_BROWSE}, true),
          expectEnabled(kParameterControls, true), expectText(IDC_X, "12"), expectText(IDC_Y, "34"),
          expectText(IDC_START_FRAME, "5"), expectText(IDC_FADE_IN, "6"),
          expectText(IDC_DURATION, "7"), expectText(IDC_FADE_OUT, "8"), expectTrackbar(0, 255, 77),
          expectText(IDC_OPACITY_VALUE, "77"), pressKey(VK_RETURN)},
         0,
         nothing,
         {kInit, kClose, kUndo, kRedo}},

        {"TypedLogoPathCountsOnlyOnLeaving",
         nothing,
         {type(IDC_LOGO_PATH, "C"), expectEnabled({IDC_USE_MASK}, false),
          expectEnabled(kParameterControls, false), focus(IDC_LOGO_BROWSE),
          expectEnabled({IDC_USE_MASK}, true), expectEnabled(kParameterControls, true),
          expectEnabled({IDC_MASK_PATH, IDC_MASK_BROWSE}, false), pressKey(VK_ESCAPE)},
         1,
         [](LogoFilterData &r) { std::strcpy(r.logoPath, "C"); },
         {kInit, kUndo, kRedo, kClose}},

        {"TypedLogoPathWithMaskTickedEnablesTheMask",
         [](LogoFilterData &r) { r.useMask = 1; },
         {type(IDC_LOGO_PATH, "C"), expectEnabled({IDC_MASK_PATH, IDC_MASK_BROWSE}, false),
          focus(IDC_LOGO_BROWSE), expectEnabled({IDC_MASK_PATH, IDC_MASK_BROWSE}, true),
          pressKey(VK_ESCAPE)},
         1,
         [](LogoFilterData &r) { std::strcpy(r.logoPath, "C"); },
         {kInit, kUndo, kRedo, kClose}},

        {"UnreadableNumberTakesTheFocusBackAndStoresNothing",
         withLogo,
         {focus(IDC_DURATION), setText(IDC_X, "640"), setText(IDC_DURATION, "abc"),
          focus(IDC_FADE_OUT), expectFocus(IDC_DURATION), pressKey(VK_RETURN)},
         0,
         nothing,
         {kInit, kUndo, kRedo, kClose}},

        {"FirstUnreadableNumberInFixedOrderGetsTheFocus",
         withLogo,
         {focus(IDC_FADE_IN), setText(IDC_DURATION, "abc"), setText(IDC_X, "x1"),
          focus(IDC_START_FRAME), expectFocus(IDC_X), pressKey(VK_ESCAPE)},
         1,
         nothing,
         {kInit, kUndo, kRedo, kClose}},

        {"LeavingUnchangedNumbersRequestsNothing",
         withLogo,
         {focus(IDC_X), focus(IDC_Y), focus(IDC_START_FRAME), focus(IDC_FADE_OUT),
          pressKey(VK_RETURN)},
         0,
         nothing,
         {kInit, kUndo, kRedo, kClose}},

        {"LeavingAChangedNumberStoresAllSixOnce",
         withLogo,
         {focus(IDC_X), setText(IDC_X, "5000"), setText(IDC_FADE_OUT, "9"), focus(IDC_Y),
          pressKey(VK_RETURN)},
         0,
         [](LogoFilterData &r) {
             r.x = 5000; // beyond the frame, stored as typed
             r.fadeOutLength = 9;
         },
         {kInit, kUndo, kRedo, kFrame, kClose}},

        {"ArrowClickWritesTheBuddyAndReadsAllSix",
         withLogo,
         {setText(IDC_START_FRAME, "7"), clickArrow(IDC_X_SPIN, Arrow::Right),
          expectText(IDC_X, "631"), expectFocus(IDC_X), pressKey(VK_RETURN)},
         0,
         [](LogoFilterData &r) {
             r.x = 631;
             r.startFrame = 7;
         },
         {kInit, kUndo, kRedo, kFrame, kClose}},

        {"ArrowsStopAtTheEndsOfTheFrame",
         [](LogoFilterData &r) {
             withLogo(r);
             r.x = 719;
             r.y = 1;
         },
         {clickArrow(IDC_X_SPIN, Arrow::Right), clickArrow(IDC_X_SPIN, Arrow::Right),
          expectText(IDC_X, "720"), clickArrow(IDC_Y_SPIN, Arrow::Up),
          clickArrow(IDC_Y_SPIN, Arrow::Up), expectText(IDC_Y, "0"), setText(IDC_Y, "575"),
          clickArrow(IDC_Y_SPIN, Arrow::Down), clickArrow(IDC_Y_SPIN, Arrow::Down),
          expectText(IDC_Y, "576"), clickArrow(IDC_X_SPIN, Arrow::Left), expectText(IDC_X, "719"),
          pressKey(VK_RETURN)},
         0,
         [](LogoFilterData &r) {
             r.x = 719;
             r.y = 576;
         },
         {kInit, kUndo, kRedo, kFrame, kFrame, kFrame, kFrame, kClose}},

        {"EmptyFrameGivesEmptyRanges",
         [](LogoFilterData &r) { r.frameWidth = r.frameHeight = 0; },
         {expectUpDownRange(IDC_X_SPIN, 0, 0), expectUpDownRange(IDC_Y_SPIN, 0, 0),
          focus(IDC_LOGO_BROWSE), pressKey(VK_ESCAPE)},
         1,
         nothing,
         {kInit, kUndo, kRedo, kClose}},

        // Whether such a text reads back as unsigned is the platform's affair (Wine: it does).
        {"ValuesFrom2To31ShowNegative",
         [](LogoFilterData &r) {
             r.x = 0xFFFFFFFBu;
             r.fadeOutLength = 0x80000000u;
         },
         {expectText(IDC_X, "-5"), expectText(IDC_FADE_OUT, "-2147483648"), focus(IDC_LOGO_BROWSE),
          pressKey(VK_ESCAPE)},
         1,
         nothing,
         {kInit, kUndo, kRedo, kClose}},

        {"DraggingTheThumbAppliesEachNewPosition",
         withLogo,
         {dragThumb({-1000, 1000, 1000}), expectTrackbar(0, 255, 255),
          expectText(IDC_OPACITY_VALUE, "255"), scroll(WM_HSCROLL, IDC_OPACITY, TB_ENDTRACK),
          pressKey(VK_RETURN)},
         0,
         [](LogoFilterData &r) { r.opacity = 255; },
         // the press takes the focus from the logo path; then positions 0 and 255
         {kInit, kUndo, kRedo, kUndo, kRedo, kUndo, kRedo, kClose}},

        {"ScrollingGoesByItsSender",
         withLogo,
         {moveTrackbar(90), setText(IDC_Y, "7"), scroll(WM_HSCROLL, 0, TB_THUMBPOSITION),
          scroll(WM_HSCROLL, IDC_OPACITY_VALUE, TB_THUMBPOSITION),
          scroll(WM_VSCROLL, IDC_X, SB_THUMBPOSITION), expectText(IDC_OPACITY_VALUE, "200"),
          scroll(WM_VSCROLL, IDC_OPACITY, SB_ENDSCROLL), expectText(IDC_OPACITY_VALUE, "90"),
          scroll(WM_HSCROLL, IDC_Y_SPIN, SB_ENDSCROLL), pressKey(VK_RETURN)},
         0,
         [](LogoFilterData &r) {
             r.opacity = 90;
             r.y = 7;
         },
         {kInit, kUndo, kRedo, kFrame, kClose, kUndo, kRedo}},

        {"PathEditsRestartOnEveryLeave",
         withLogoAndMask,
         {focus(IDC_MASK_PATH), focus(IDC_LOGO_PATH), focus(IDC_X), pressKey(VK_RETURN)},
         0,
         nothing,
         {kInit, kUndo, kRedo, kUndo, kRedo, kUndo, kRedo, kClose}},

        {"LongPathIsCutTo259Characters",
         withLogoAndMask,
         {setText(IDC_LOGO_PATH, longPath), focus(IDC_X), pressKey(VK_RETURN)},
         0,
         [](LogoFilterData &r) { // and the mask path right behind it stays whole
             std::memset(r.logoPath, 'a', 259);
             r.logoPath[259] = '\0';
         },
         {kInit, kUndo, kRedo, kClose}},

        {"UntickingTheMaskKeepsItsPath",
         withLogoAndMask,
         {click(IDC_USE_MASK), expectChecked(IDC_USE_MASK, false),
          expectEnabled({IDC_MASK_PATH, IDC_MASK_BROWSE}, false),
          expectEnabled(kParameterControls, true), pressKey(VK_ESCAPE)},
         1,
         [](LogoFilterData &r) { r.useMask = 0; },
         {kInit, kUndo, kRedo, kUndo, kRedo, kClose}},

        {"PreviewButtonTogglesAndTickingRestarts",
         withLogo,
         {click(IDC_PREVIEW), command(IDC_PREVIEW, BN_DOUBLECLICKED), click(IDC_USE_MASK),
          expectEnabled({IDC_MASK_PATH, IDC_MASK_BROWSE}, true), pressKey(VK_RETURN)},
         0,
         [](LogoFilterData &r) { r.useMask = 1; },
         // a button acts on whatever it notifies
         {kInit, kUndo, kRedo, "Toggle(dialog)", "Toggle(dialog)", kUndo, kRedo, kClose}},

        {"CancelKeepsTheChanges",
         withLogo,
         {focus(IDC_X), setText(IDC_X, "1"), focus(IDC_Y), closeBox()},
         1,
         [](LogoFilterData &r) { r.x = 1; },
         {kInit, kUndo, kRedo, kFrame, kClose}},

        {"BrowsingChoosesTheLogo",
         nothing,
         {click(IDC_LOGO_BROWSE), expectFileDialog(""), chooseFile(logoFile),
          waitFileDialogClosed(), expectText(IDC_LOGO_PATH, logoFile),
          expectEnabled({IDC_USE_MASK}, true), expectEnabled(kParameterControls, true),
          pressKey(VK_ESCAPE)},
         1,
         [logoFile](LogoFilterData &r) { std::strcpy(r.logoPath, logoFile.c_str()); },
         {kInit, kUndo, kRedo, kUndo, kRedo, kClose}},

        {"CancelledBrowsingChangesNothing",
         withLogo,
         {click(IDC_LOGO_BROWSE), expectFileDialog("logo.bmp"), cancelFileDialog(),
          waitFileDialogClosed(), expectText(IDC_LOGO_PATH, "C:\\logos\\logo.bmp"),
          pressKey(VK_ESCAPE)},
         1,
         nothing,
         {kInit, kUndo, kRedo, kClose}},

        {"BrowsingChoosesTheMask",
         [](LogoFilterData &r) {
             withLogo(r);
             r.useMask = 1;
         },
         {click(IDC_MASK_BROWSE), expectFileDialog(""), chooseFile(maskFile),
          waitFileDialogClosed(), expectText(IDC_MASK_PATH, maskFile), pressKey(VK_ESCAPE)},
         1,
         [maskFile](LogoFilterData &r) { std::strcpy(r.maskPath, maskFile.c_str()); },
         {kInit, kUndo, kRedo, kUndo, kRedo, kClose}},

        {"WithoutPreviewNothingIsRequested",
         withLogo,
         {focus(IDC_X), setText(IDC_X, "3"), focus(IDC_Y), click(IDC_USE_MASK), dragThumb({1000}),
          click(IDC_PREVIEW), pressKey(VK_RETURN)},
         0,
         [](LogoFilterData &r) {
             r.x = 3;
             r.useMask = 1;
             r.opacity = 255;
         },
         {},
         false},
    };
}

void PrintTo(const Scenario &scenario, std::ostream *out) {
    *out << scenario.name;
}

class ConfigDialogScenario : public ConfigDialog, public ::testing::WithParamInterface<Scenario> {};

TEST_P(ConfigDialogScenario, Runs) {
    const Scenario &scenario = GetParam();
    createFile(tempFile("tavrel-dialog-logo.bmp"));
    createFile(tempFile("tavrel-dialog-mask.bmp"));
    LogoFilterData &record = this->record();
    scenario.prepare(record);
    LogoFilterData expected = record;
    scenario.change(expected);

    RecordingPreview preview(record);
    const int result = configure(scenario.withPreview ? &preview : nullptr, scenario.steps);

    EXPECT_EQ(result, scenario.result);
    EXPECT_EQ(settingsOf(record), settingsOf(expected));
    EXPECT_EQ(preview.names(), scenario.requests);
    EXPECT_EQ(record.preview, scenario.withPreview ? &preview : nullptr);
    // Each change is in the record by the time of the request that is to show it: nothing
    // changes between the last request and Close.
    const auto &calls = preview.calls();
    for (std::size_t i = 1; i < calls.size(); ++i) {
        if (calls[i].what == kClose) {
            EXPECT_EQ(settingsOf(calls[i - 1].record), settingsOf(calls[i].record))
                << "after " << calls[i - 1].what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, ConfigDialogScenario, ::testing::ValuesIn(scenarios()),
                         [](const ::testing::TestParamInfo<Scenario> &scenario) {
                             return std::string(scenario.param.name);
                         });

TEST_F(ConfigDialog, PassesOnTheFailureWhenTheDialogCannotBeCreated) {
    FilterModule *const module = session->definition.module;
    FilterModule elsewhere = *module;
    elsewhere.hInstModule = GetModuleHandleA("kernel32.dll"); // holds no dialog 241
    session->definition.module = &elsewhere;
    RecordingPreview preview(record());
    EXPECT_EQ(configure(&preview, {}), -1);
    session->definition.module = module;
    EXPECT_EQ(record().preview, &preview);
    EXPECT_TRUE(preview.names().empty());
}

// How text looks in a control's font: how far to the right it inks a pixel (its advance widths
// may end in blank columns that a control is free to cut), and in how many lines a static that
// wraps its words draws it into a width.
struct DrawnText {
    long inked;
    int lines;
};

DrawnText drawnText(HWND control, const char *text, long width) {
    const HDC screen = GetDC(control);
    const HDC memory = CreateCompatibleDC(screen);
    const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0));
    const HGDIOBJ previousFont = SelectObject(memory, font);
    RECT line = {0, 0, 0, 0}, wrapped = {0, 0, width, 0};
    DrawTextA(memory, text, -1, &line, DT_CALCRECT | DT_SINGLELINE);
    DrawTextA(memory, text, -1, &wrapped, DT_CALCRECT | DT_WORDBREAK);
    const int w = line.right + 8, h = line.bottom + 1;
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    const HGDIOBJ previousBitmap = SelectObject(memory, bitmap);
    RECT all = {0, 0, w, h};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(memory, RGB(0, 0, 0));
    SetBkMode(memory, TRANSPARENT);
    DrawTextA(memory, text, -1, &all, DT_SINGLELINE);
    DrawnText drawn = {0, line.bottom > 0 ? static_cast<int>(wrapped.bottom / line.bottom) : 0};
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            if (GetPixel(memory, x, y) != RGB(255, 255, 255))
                drawn.inked = x + 1;
    SelectObject(memory, previousBitmap);
    SelectObject(memory, previousFont);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(control, screen);
    return drawn;
}

// Every label, check box, group box and button shows its whole text on one line in the dialog's
// font. With a stand-in for "MS Sans Serif" (a Wine prefix without Wine's own fonts) the dialog
// grows with the font, but the labels outgrow it: "Starting frame:" wraps and shows as
// "Starting", "Logo image:" loses its colon.
TEST_F(ConfigDialog, LabelsAreWhole) {
    struct Label {
        std::string text;
        long room; // the client width that the text may take
        DrawnText drawn;
        bool wraps; // a static that breaks a line too long for it at a word
    };
    std::vector<Label> labels;
    const Step measure = [&](DialogRun &run) {
        for (HWND child = GetWindow(run.dialog, GW_CHILD); child;
             child = GetWindow(child, GW_HWNDNEXT)) {
            char className[32] = "", text[128] = "";
            GetClassNameA(child, className, sizeof className);
            GetWindowTextA(child, text, sizeof text);
            const bool isButton = std::strcmp(className, "Button") == 0;
            if ((!isButton && std::strcmp(className, "Static") != 0) || !text[0])
                continue;
            const LONG_PTR style = GetWindowLongPtrA(child, GWL_STYLE);
            RECT client;
            GetClientRect(child, &client);
            long room = client.right;
            if (isButton) {
                if ((style & BS_TYPEMASK) == BS_AUTOCHECKBOX)
                    room -= GetSystemMetrics(SM_CXMENUCHECK) + 2; // the box and its gap
                else if ((style & BS_TYPEMASK) == BS_GROUPBOX)
                    room -= 2 * 8; // the caption's indent, each side
                else
                    room -= 2 * 3; // the button's edges
            }
            const bool wraps =
                !isButton && (style & SS_TYPEMASK) == SS_LEFT && !(style & SS_CENTERIMAGE);
            labels.push_back({text, room, drawnText(child, text, room), wraps});
        }
    };
    configure(nullptr, {measure, pressKey(VK_ESCAPE)});

    EXPECT_EQ(labels.size(), 19u);
    for (const Label &label : labels) {
        EXPECT_LE(label.drawn.inked, label.room) << '"' << label.text << '"';
        if (label.wraps) {
            EXPECT_EQ(label.drawn.lines, 1) << '"' << label.text << "\" wraps";
        }
    }
}

// The dialog as it is drawn: every control leaves more than one colour in its place on the
// screen. TAVREL_DIALOG_SCREENSHOT names a BMP file to keep the picture in (script/screenshot).
TEST_F(ConfigDialog, IsDrawnOnTheScreen) {
    LogoFilterData &record = this->record();
    withLogoAndMask(record);
    record.x = 600;
    record.y = 440;
    RecordingPreview preview(record);
    FrameImage shot;
    std::vector<std::pair<int, RECT>> controls; // in the capture's coordinates
    const auto isBlank = [&](const RECT &r) {
        std::set<uint32_t> colours;
        for (int y = r.top; y < r.bottom && y < shot.height; ++y)
            for (int x = r.left; x < r.right && x < shot.width; ++x)
                colours.insert(shot.at(x, y));
        return colours.size() < 2;
    };
    // The screen follows the drawing a moment later on a busy machine: looked at again for up
    // to two seconds.
    int attempts = 0;
    const Step takeShot = [&](DialogRun &run) {
        RedrawWindow(run.dialog, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        RECT frame;
        GetWindowRect(run.dialog, &frame);
        controls.clear();
        for (HWND child = GetWindow(run.dialog, GW_CHILD); child;
             child = GetWindow(child, GW_HWNDNEXT)) {
            RECT r;
            GetWindowRect(child, &r);
            OffsetRect(&r, -frame.left, -frame.top);
            controls.push_back({GetDlgCtrlID(child), r});
        }
        shot = captureWindow(run.dialog);
        const bool anyBlank =
            std::any_of(controls.begin(), controls.end(),
                        [&](const auto &control) { return isBlank(control.second); });
        if (anyBlank && ++attempts < 200)
            run.again = true;
    };
    configure(&preview, {takeShot, pressKey(VK_ESCAPE)});

    ASSERT_EQ(controls.size(), 30u);
    for (const auto &[id, r] : controls)
        EXPECT_FALSE(isBlank(r)) << "control " << id << " at " << r.left << "," << r.top;
    if (const char *path = std::getenv("TAVREL_DIALOG_SCREENSHOT")) {
        std::string error;
        EXPECT_TRUE(writeBmp(path, shot, 24, error)) << error;
    }
}

} // namespace

} // namespace tavrel
