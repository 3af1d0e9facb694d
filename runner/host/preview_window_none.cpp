/*
 * Opens no window and gives a fixed reason for it; the remaining calls have nothing to act on.
 */
#include "runner/host/preview_window.h"

namespace tavrel {

bool displayAvailable(std::string &why) {
    why = "the native runner has no display";
    return false;
}

HWND openPreviewWindow(RunnerPreview &, HWND) {
    return nullptr;
}

void redrawPreviewWindow(HWND) {}

void closePreviewWindow(HWND) {}

void labelPreviewButton(HWND, bool, bool) {}

} // namespace tavrel
