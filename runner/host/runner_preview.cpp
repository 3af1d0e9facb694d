/*
 * Keeps the preview window, the session's filter pass and the host's button in step. Toggle,
 * Display and Close go through show, which opens or destroys the window and then updates the
 * button and calls the button callback. The window draws from the same session that the Redo calls
 * render into, so they render first and redraw afterwards.
 */
#include "runner/host/runner_preview.h"

#include "runner/host/host_session.h"
#include "runner/host/preview_window.h"

namespace tavrel {

RunnerPreview::~RunnerPreview() {
    // The window keeps a plain pointer to this object, so it has to be destroyed first.
    closePreviewWindow(window);
}

void RunnerPreview::SetButtonCallback(void(__cdecl *callback)(bool enabled, void *data),
                                      void *data) {
    buttonCallback = callback;
    buttonData = data;
}

void RunnerPreview::SetSampleCallback(void(__cdecl *callback)(VFBitmap *, long frame, long count,
                                                              void *data),
                                      void *data) {
    sampleCallback = callback;
    sampleData = data;
}

bool RunnerPreview::isPreviewEnabled() {
    return window != nullptr;
}

void RunnerPreview::Toggle(HWND parent) {
    show(parent, window == nullptr);
}

void RunnerPreview::Display(HWND parent, bool on) {
    show(parent, on);
}

void RunnerPreview::RedoFrame() {
    // Runs with no window open too: sample reads the same frame, and redrawing a null window does
    // nothing.
    renderPreviewFrame(session);
    redrawPreviewWindow(window);
}

void RunnerPreview::RedoSystem() {
    if (session.passRunning)
        endPass(session);
    startPass(session);
    renderPreviewFrame(session);
    redrawPreviewWindow(window);
}

void RunnerPreview::UndoSystem() {
    if (session.passRunning)
        endPass(session);
}

void RunnerPreview::InitButton(HWND initButton) {
    button = initButton;
    labelPreviewButton(button, window != nullptr, session.hasPreviewFrame);
}

void RunnerPreview::Close() {
    show(nullptr, false);
}

bool RunnerPreview::SampleCurrentFrame() {
    return sample();
}

// The runner's preview holds a single frame: sampling all frames samples that one.
long RunnerPreview::SampleFrames() {
    return sample() ? 1 : 0;
}

bool RunnerPreview::sample() {
    if (!sampleCallback || !session.hasPreviewFrame)
        return false;
    VFBitmap bitmap = bitmapOf(session.previewFrame);
    sampleCallback(&bitmap, static_cast<long>(session.previewSourceFrame), 1, sampleData);
    return true;
}

// Opening shows the frame as the pass renders it: a pass is started when none runs.
void RunnerPreview::show(HWND parent, bool on) {
    // Asking for the state it is already in ends here, so the callback hears only of real changes.
    if (on == (window != nullptr) || (on && !session.hasPreviewFrame))
        return;
    if (on) {
        if (!session.passRunning)
            startPass(session);
        renderPreviewFrame(session);
        window = openPreviewWindow(*this, parent);
        if (!window)
            return;
    } else {
        closePreviewWindow(window);
        // Cleared before the callback runs, so that isPreviewEnabled already answers false inside
        // it. The pass is left running; UndoSystem ends it.
        window = nullptr;
    }
    labelPreviewButton(button, window != nullptr, session.hasPreviewFrame);
    if (buttonCallback)
        buttonCallback(window != nullptr, buttonData);
}

} // namespace tavrel
