#pragma once

#include "abi/host_abi.h"

namespace tavrel {

struct HostSession;

// The host's preview. It renders the session's preview frame through the filter and, on Windows,
// shows it in a window of its own (runner/host/preview_window.h), opened and closed by Toggle and
// Display, redrawn by RedoFrame and RedoSystem, closed by Close. UndoSystem ends the running
// pass, RedoSystem (re)starts it and renders the frame, RedoFrame renders the frame again. It
// takes charge of the button InitButton gives it: its caption tells what a press does, and it
// is enabled only when there is a frame to show.
class RunnerPreview : public IFilterPreview {
  public:
    explicit RunnerPreview(HostSession &owner) : session(owner) {}
    RunnerPreview(const RunnerPreview &) = delete;
    RunnerPreview &operator=(const RunnerPreview &) = delete;
    ~RunnerPreview();

    void SetButtonCallback(void(__cdecl *callback)(bool enabled, void *data), void *data) override;
    void SetSampleCallback(void(__cdecl *callback)(VFBitmap *, long frame, long count, void *data),
                           void *data) override;
    bool isPreviewEnabled() override;
    void Toggle(HWND parent) override;
    void Display(HWND parent, bool show) override;
    void RedoFrame() override;
    void RedoSystem() override;
    void UndoSystem() override;
    void InitButton(HWND button) override;
    void Close() override;
    bool SampleCurrentFrame() override;
    long SampleFrames() override;

    HostSession &session;
    HWND window = nullptr; // shown while set
    HWND button = nullptr;
    void(__cdecl *buttonCallback)(bool enabled, void *data) = nullptr;
    void *buttonData = nullptr;
    void(__cdecl *sampleCallback)(VFBitmap *, long frame, long count, void *data) = nullptr;
    void *sampleData = nullptr;

  private:
    void show(HWND parent, bool on);
    bool sample();
};

} // namespace tavrel
