#pragma once

// The window of the runner's preview, on Windows: the session's preview frame, scaled down to fit
// the screen when it is larger, beside the window that owns it. Natively there is no display and
// no window opens.

#include "abi/host_abi.h"

#include <string>

namespace tavrel {

class RunnerPreview;

// False, with why, when no window the runner opens could be seen: Wine without an X display runs
// its null graphics driver, where a dialog would wait for a user who can never answer it.
bool displayAvailable(std::string &why);

// The window for preview's session, owned by owner (may be null); null when none can open.
HWND openPreviewWindow(RunnerPreview &preview, HWND owner);
// Draws the session's preview frame again, and its caption.
void redrawPreviewWindow(HWND window);
void closePreviewWindow(HWND window);

// The caption of the preview button the host takes charge of: what a press will do.
void labelPreviewButton(HWND button, bool shown, bool hasFrame);

} // namespace tavrel
