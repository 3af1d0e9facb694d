#pragma once

#include "host/host_abi.h"

struct HostSession;

// The host's preview, without a window: it renders the session's preview frame instead of
// showing it. UndoSystem ends the running pass, RedoSystem (re)starts it and renders the frame,
// RedoFrame renders the frame again.
class RunnerPreview : public IFilterPreview {
  public:
    explicit RunnerPreview(HostSession &session) : session(session) {}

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
    bool shown = false;
    HWND button = nullptr;
    void(__cdecl *buttonCallback)(bool enabled, void *data) = nullptr;
    void *buttonData = nullptr;
    void(__cdecl *sampleCallback)(VFBitmap *, long frame, long count, void *data) = nullptr;
    void *sampleData = nullptr;

  private:
    void show(bool on);
    bool sample();
};
