#include "runner/runner_preview.h"

#include "runner/host_session.h"

void RunnerPreview::SetButtonCallback(void(__cdecl *callback)(bool enabled, void *data),
                                      void *data) {
    calls.emplace_back("SetButtonCallback");
    buttonCallback = callback;
    buttonData = data;
}

void RunnerPreview::SetSampleCallback(void(__cdecl *callback)(VFBitmap *, long frame, long count,
                                                              void *data),
                                      void *data) {
    calls.emplace_back("SetSampleCallback");
    sampleCallback = callback;
    sampleData = data;
}

bool RunnerPreview::isPreviewEnabled() {
    calls.emplace_back("isPreviewEnabled");
    return shown;
}

void RunnerPreview::Toggle(HWND) {
    calls.emplace_back("Toggle");
    show(!shown);
}

void RunnerPreview::Display(HWND, bool on) {
    calls.emplace_back("Display");
    show(on);
}

void RunnerPreview::RedoFrame() {
    calls.emplace_back("RedoFrame");
    renderPreviewFrame(session);
}

void RunnerPreview::RedoSystem() {
    calls.emplace_back("RedoSystem");
    if (session.passRunning)
        endPass(session);
    startPass(session);
    renderPreviewFrame(session);
}

void RunnerPreview::UndoSystem() {
    calls.emplace_back("UndoSystem");
    if (session.passRunning)
        endPass(session);
}

void RunnerPreview::InitButton(HWND window) {
    calls.emplace_back("InitButton");
    button = window;
}

void RunnerPreview::Close() {
    calls.emplace_back("Close");
    show(false);
}

bool RunnerPreview::SampleCurrentFrame() {
    calls.emplace_back("SampleCurrentFrame");
    return sample();
}

// The runner's preview holds a single frame: sampling all frames samples that one.
long RunnerPreview::SampleFrames() {
    calls.emplace_back("SampleFrames");
    return sample() ? 1 : 0;
}

bool RunnerPreview::sample() {
    if (!sampleCallback || !session.hasPreviewFrame)
        return false;
    VFBitmap bitmap = bitmapOf(session.previewFrame);
    sampleCallback(&bitmap, static_cast<long>(session.previewSourceFrame), 1, sampleData);
    return true;
}

void RunnerPreview::show(bool on) {
    if (on == shown)
        return;
    shown = on;
    if (buttonCallback)
        buttonCallback(shown, buttonData);
}
