#include "runner/message_box_catcher.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace {

HHOOK hook = nullptr;
std::vector<CaughtMessageBox> caught;
std::vector<HWND> closing; // closed but still there: a second activation is no new box

constexpr int kMessageBoxTextId = 0xFFFF;

std::string windowText(HWND window) {
    char text[1024] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// A message box is a dialog of this thread. Wine also reports activations of other processes'
// windows to the hook, and the thread's other windows (the platform's own) are no dialogs.
bool isOwnDialog(HWND window) {
    if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId())
        return false;
    char className[16] = "";
    GetClassNameA(window, className, sizeof className);
    return std::strcmp(className, "#32770") == 0;
}

LRESULT CALLBACK onCbtEvent(int code, WPARAM wParam, LPARAM lParam) {
    HWND window = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_ACTIVATE && isOwnDialog(window)) {
        closing.erase(
            std::remove_if(closing.begin(), closing.end(), [](HWND w) { return !IsWindow(w); }),
            closing.end());
        const bool seen = std::find(closing.begin(), closing.end(), window) != closing.end();
        if (!seen) {
            HWND textControl = GetDlgItem(window, kMessageBoxTextId);
            caught.push_back({windowText(window), textControl ? windowText(textControl) : ""});
            closing.push_back(window);
            PostMessageA(window, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

} // namespace

bool startCatchingMessageBoxes() {
    if (!hook)
        hook = SetWindowsHookExA(WH_CBT, onCbtEvent, nullptr, GetCurrentThreadId());
    return hook != nullptr;
}

void stopCatchingMessageBoxes() {
    if (hook)
        UnhookWindowsHookEx(hook);
    hook = nullptr;
}

std::vector<CaughtMessageBox> takeCaughtMessageBoxes() {
    std::vector<CaughtMessageBox> boxes;
    boxes.swap(caught);
    return boxes;
}
