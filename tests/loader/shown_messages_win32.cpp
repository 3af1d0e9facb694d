#include "shown_messages.h"

#include "compositing/bitmap_loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <windows.h>

namespace {

constexpr int kMessageTextId = 0xFFFF; // the box's static control that holds the text

// The load being watched: one at a time, on the test's thread.
const char *watchedPath = nullptr;
std::vector<ShownMessage> *watchedShown = nullptr;

bool hasClass(HWND window, const char *name) {
    char className[32] = "";
    GetClassNameA(window, className, sizeof className);
    return _stricmp(className, name) == 0;
}

void checkForm(HWND box) {
    EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr) << "the box has an owner";
    int buttons = 0;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (hasClass(child, "Button")) {
            ++buttons;
            EXPECT_EQ(GetDlgCtrlID(child), IDOK) << "a button other than OK";
        }
        if (hasClass(child, "Static")) {
            EXPECT_EQ(SendMessageA(child, STM_GETICON, 0, 0), 0) << "the box shows an icon";
        }
    }
    EXPECT_EQ(buttons, 1);
}

void checkFileClosed() {
    // With no sharing this open succeeds only when no handle of the file is left.
    const HANDLE file = CreateFileA(watchedPath, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << "the bitmap is still open while its box is up";
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
}

LRESULT CALLBACK onCbt(int code, WPARAM wParam, LPARAM lParam) {
    const auto window = reinterpret_cast<HWND>(wParam);
    // Other windows of the thread get activated too, once the box is gone; and Wine reports the
    // activations of other processes' windows (tests running side by side) to this hook as well.
    if (code == HCBT_ACTIVATE &&
        GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId() &&
        hasClass(window, "#32770")) {
        char caption[256] = "";
        char text[256] = "";
        GetWindowTextA(window, caption, sizeof caption);
        GetDlgItemTextA(window, kMessageTextId, text, sizeof text);
        watchedShown->push_back({caption, text});
        checkForm(window);
        checkFileClosed();
        PostMessageA(window, WM_COMMAND, IDOK, 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

WatchedLoad loadWatched(const char *path, LogoImage &image) {
    WatchedLoad load{0, {}};
    watchedPath = path;
    watchedShown = &load.shown;
    const HHOOK hook = SetWindowsHookExA(WH_CBT, onCbt, nullptr, GetCurrentThreadId());
    if (!hook) {
        ADD_FAILURE() << "no CBT hook, so a box would wait for a user: the load is skipped";
        return load;
    }
    load.result = loadBitmap24(path, image);
    UnhookWindowsHookEx(hook);
    watchedShown = nullptr;
    watchedPath = nullptr;
    return load;
}
