#pragma once

#include <string>
#include <vector>

#include "abi/host_abi.h"
#include "plugin/logo_filter_data.h"

namespace tavrel {

// A host preview that does nothing but note every call, in order, with a copy of the record as it
// stood at that moment.
class RecordingPreview : public IFilterPreview {
  public:
    struct Call {
        std::string what; // "RedoFrame", "InitButton(#3)", "Toggle(dialog)", ...
        LogoFilterData record;
    };

    explicit RecordingPreview(const LogoFilterData &record) : record_(record) {}

    const std::vector<Call> &calls() const { return calls_; }
    std::vector<std::string> names() const;

    void SetButtonCallback(void(__cdecl *)(bool, void *), void *) override;
    void SetSampleCallback(void(__cdecl *)(VFBitmap *, long, long, void *), void *) override;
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

  private:
    void note(std::string what);

    const LogoFilterData &record_;
    std::vector<Call> calls_;
};

} // namespace tavrel
