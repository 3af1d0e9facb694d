/*
 * Carries the host's preview calls over to the session: it starts and ends passes, renders the
 * frame and hands it to the sampler. It opens no window; a change of the shown state is only
 * reported through the button callback, whose receiver does the rest. Callbacks are optional, and
 * nothing happens for one not set.
 */
#include "runner/runner_preview.h"

#include "runner/host_session.h"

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
    return shown;
}

void RunnerPreview::Toggle(HWND) {
    show(!shown);
}

void RunnerPreview::Display(HWND, bool on) {
    show(on);
}

void RunnerPreview::RedoFrame() {
    renderPreviewFrame(session);
}

void RunnerPreview::RedoSystem() {
    // A pass still running is ended first, so that the new one starts with the current settings.
    if (session.passRunning)
        endPass(session);
    startPass(session);
    renderPreviewFrame(session);
}

void RunnerPreview::UndoSystem() {
    if (session.passRunning)
        endPass(session);
}

void RunnerPreview::InitButton(HWND window) {
    button = window;
}

void RunnerPreview::Close() {
    show(false);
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
    // The bitmap lives on this stack frame, so the sampler may use the pointer only during the
    // call.
    VFBitmap bitmap = bitmapOf(session.previewFrame);
    sampleCallback(&bitmap, static_cast<long>(session.previewSourceFrame), 1, sampleData);
    return true;
}

void RunnerPreview::show(bool on) {
    // Asking for the state it already has does not call back, so Close can be repeated.
    if (on == shown)
        return;
    // Set before the callback, which may ask isPreviewEnabled and must get the new state.
    shown = on;
    if (buttonCallback)
        buttonCallback(shown, buttonData);
}
