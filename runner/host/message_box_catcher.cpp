#include "runner/host/message_box_catcher.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace tavrel {

namespace {

// One per thread, as the hook is: each thread that calls into a module catches its own boxes.
// Kept by thread id rather than thread_local: this runtime may free a thread's thread_local
// storage before it destroys the objects in it.
struct Catcher {
    HHOOK hook = nullptr;
    std::vector<CaughtMessageBox> caught;
    std::vector<HWND> closing; // closed but still there: a second activation is no new box
};
std::mutex catchersLock;
std::map<DWORD, Catcher> catchers;

// The calling thread's catcher, to be used only while catchersLock is held.
Catcher &ownCatcher() {
    return catchers[GetCurrentThreadId()];
}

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
        HWND textControl = GetDlgItem(window, kMessageBoxTextId);
        CaughtMessageBox box{windowText(window), textControl ? windowText(textControl) : ""};
        const std::lock_guard<std::mutex> lock(catchersLock);
        std::vector<HWND> &closing = ownCatcher().closing;
        closing.erase(
            std::remove_if(closing.begin(), closing.end(), [](HWND w) { return !IsWindow(w); }),
            closing.end());
        if (std::find(closing.begin(), closing.end(), window) == closing.end()) {
            ownCatcher().caught.push_back(std::move(box));
            closing.push_back(window);
            PostMessageA(window, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

bool startCatchingMessageBoxes() {
    const std::lock_guard<std::mutex> lock(catchersLock);
    Catcher &catcher = ownCatcher();
    if (!catcher.hook)
        catcher.hook = SetWindowsHookExA(WH_CBT, onCbtEvent, nullptr, GetCurrentThreadId());
    return catcher.hook != nullptr;
}

void stopCatchingMessageBoxes() {
    const std::lock_guard<std::mutex> lock(catchersLock);
    Catcher &catcher = ownCatcher();
    if (catcher.hook)
        UnhookWindowsHookEx(catcher.hook);
    catcher.hook = nullptr;
}

std::vector<CaughtMessageBox> takeCaughtMessageBoxes() {
    const std::lock_guard<std::mutex> lock(catchersLock);
    std::vector<CaughtMessageBox> boxes;
    boxes.swap(ownCatcher().caught);
    if (!ownCatcher().hook)
        catchers.erase(GetCurrentThreadId()); // nothing left to keep for this thread
    return boxes;
}

} // namespace tavrel
