/*
 * Turns each preview call the dialog makes into a short text, paired with a copy of the settings
 * record at that moment, so that a test can check the order of calls and what had been written
 * before each. The overrides all go through note(), which appends to calls_. The two bool queries
 * answer false and SampleFrames answers 0.
 */
#include "tests/dialog/recording_preview.h"

namespace tavrel {

namespace {

// Names a window by what it is to the dialog: the dialog itself or one of its controls.
std::string windowName(HWND window) {
    if (!window)
        return "null";
    char text[64] = "";
    GetWindowTextA(window, text, sizeof text);
    // The dialog is known by its caption; any other window is named by its control id, so id 3
    // gives "#3".
    if (std::string(text) == "filter : tavrel")
        return "dialog";
    return "#" + std::to_string(GetDlgCtrlID(window));
}

} // namespace

std::vector<std::string> RecordingPreview::names() const {
    std::vector<std::string> names;
    for (const Call &call : calls_)
        names.push_back(call.what);
    return names;
}

void RecordingPreview::note(std::string what) {
    // record_ refers to the caller's record, which must outlive this object; the copy made here
    // keeps later edits out of earlier entries.
    calls_.push_back({std::move(what), record_});
}

void RecordingPreview::SetButtonCallback(void(__cdecl *)(bool, void *), void *) {
    note("SetButtonCallback");
}
void RecordingPreview::SetSampleCallback(void(__cdecl *)(VFBitmap *, long, long, void *), void *) {
    note("SetSampleCallback");
}
bool RecordingPreview::isPreviewEnabled() {
    note("isPreviewEnabled");
    return false;
}
void RecordingPreview::Toggle(HWND parent) {
    note("Toggle(" + windowName(parent) + ")");
}
void RecordingPreview::Display(HWND parent, bool show) {
    note("Display(" + windowName(parent) + (show ? ", true)" : ", false)"));
}
void RecordingPreview::RedoFrame() {
    note("RedoFrame");
}
void RecordingPreview::RedoSystem() {
    note("RedoSystem");
}
void RecordingPreview::UndoSystem() {
    note("UndoSystem");
}
void RecordingPreview::InitButton(HWND button) {
    note("InitButton(" + windowName(button) + ")");
}
void RecordingPreview::Close() {
    note("Close");
}
bool RecordingPreview::SampleCurrentFrame() {
    note("SampleCurrentFrame");
    return false;
}
long RecordingPreview::SampleFrames() {
    note("SampleFrames");
    return 0;
}

} // namespace tavrel
