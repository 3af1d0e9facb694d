// The box the plug-in shows for a bitmap of the wrong kind, through the real DLL: its form, and
// that it comes up once the file is closed and before the host hears of the failed start.

#include "tests/support/plugin_test.h"

#include <windows.h>

namespace tavrel {

namespace {

struct SeenBox {
    std::string caption;
    std::string text;
    bool owned;
    int buttons;
    bool okOnly;
    bool icon;
    bool fileClosed;
    std::size_t exceptsBefore;
};

// The start being watched: one at a time, on the test's thread.
const char *watchedPath = nullptr;
const HostSession *watchedSession = nullptr;
std::vector<SeenBox> seen;

bool hasClass(HWND window, const char *name) {
    char className[32] = "";
    GetClassNameA(window, className, sizeof className);
    return _stricmp(className, name) == 0;
}

// With no sharing this open succeeds only when no handle of the file is left.
bool fileIsClosed(const char *path) {
    const HANDLE file =
        CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

// Runs before the runner's own hook, which closes the box afterwards. Wine also reports other
// processes' windows, and the thread's other windows once the box is gone.
LRESULT CALLBACK onCbt(int code, WPARAM wParam, LPARAM lParam) {
    const auto box = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_ACTIVATE && GetWindowThreadProcessId(box, nullptr) == GetCurrentThreadId() &&
        hasClass(box, "#32770")) {
        SeenBox b{};
        char text[256] = "";
        GetWindowTextA(box, text, sizeof text);
        b.caption = text;
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        b.text = text;
        b.owned = GetWindow(box, GW_OWNER) != nullptr;
        b.okOnly = true;
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (hasClass(child, "Button")) {
                ++b.buttons;
                b.okOnly = b.okOnly && GetDlgCtrlID(child) == IDOK;
            }
            if (hasClass(child, "Static") && SendMessageA(child, STM_GETICON, 0, 0) != 0)
                b.icon = true;
        }
        b.fileClosed = fileIsClosed(watchedPath);
        b.exceptsBefore = watchedSession->errors.size();
        seen.push_back(b);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

struct FormatCase {
    const char *what;
    bool useMask;
    const char *badFile; // the logo or the mask
    const char *box;
    const char *except;
};

const FormatCase kCases[] = {
    {"compressed logo", false, "logo_compressed.bmp", "Bitmap Compressed",
     "Couldn't load logo bmp file."},
    {"32-bit mask", true, "mask_32bit.bmp", "BitCount of Bitmap is not 24 Bit",
     "Couldn't load mask bmp file."},
};

using ErrorBox = PluginTest;

TEST_F(ErrorBox, ComesUpOnceTheFileIsClosedAndBeforeTheHostsReport) {
    const std::vector<uint32_t> pixels = {bgra(1, 2, 3, 0)};
    writeTestBitmap("logo.bmp", 1, 1, pixels);
    writeTestBitmap("logo_compressed.bmp", 1, 1, pixels);
    setBitmapCompression("logo_compressed.bmp", 1);
    writeTestBitmap("mask_32bit.bmp", 1, 1, pixels, 32);

    for (const FormatCase &c : kCases) {
        SCOPED_TRACE(c.what);
        HostSession &s = openInstance();
        setPath(record().logoPath, c.useMask ? "logo.bmp" : c.badFile);
        setPath(record().maskPath, c.useMask ? c.badFile : "");
        record().useMask = c.useMask;
        setFrameFormat(s, 4, 4);

        seen.clear();
        watchedPath = c.badFile;
        watchedSession = &s;
        const HHOOK hook = SetWindowsHookExA(WH_CBT, onCbt, nullptr, GetCurrentThreadId());
        ASSERT_NE(hook, nullptr);
        EXPECT_FALSE(startPass(s));
        UnhookWindowsHookEx(hook);
        endPass(s);

        ASSERT_EQ(seen.size(), 1u);
        const SeenBox &b = seen[0];
        EXPECT_EQ(b.caption, "Error");
        EXPECT_EQ(b.text, c.box);
        EXPECT_FALSE(b.owned) << "the box has an owner";
        EXPECT_EQ(b.buttons, 1);
        EXPECT_TRUE(b.okOnly) << "a button other than OK";
        EXPECT_FALSE(b.icon) << "the box shows an icon";
        EXPECT_TRUE(b.fileClosed) << "the bitmap is still open while its box is up";
        EXPECT_EQ(b.exceptsBefore, 0u) << "the host heard of the failure before the user";
        EXPECT_EQ(s.errors, std::vector<std::string>{c.except});
        expectCaughtBox(c.box);
    }
}

} // namespace

} // namespace tavrel
