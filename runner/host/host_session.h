#pragma once

#include "abi/host_abi.h"
#include "runner/host/frame_image.h"
#include "runner/host/runner_preview.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavrel {

// A module's two entry points, from a loaded DLL or linked into the program.
struct ModuleEntryPoints {
    FilterModuleInitProc init;
    FilterModuleDeinitProc deinit;
    HINSTANCE instance;
    // An exception of the runner's can unwind through the module's frames.
    bool exceptionsPassThrough;
};

// What the program driving a session has to say of its passes beyond the filter's own messages
// (the runner's warnings of settings that will not show as meant). Either may be empty.
struct PassWatch {
    // Frames of this size go through; frameCount of them when known before the first, else 0.
    std::function<void(int32_t width, int32_t height, uint64_t frameCount)> framesStart;
    // All frameCount frames went through: the input ended and nothing failed.
    std::function<void(uint64_t frameCount)> framesDone;
};

// Except either records its message and returns, or records it and throws as the host's does.
enum class ExceptMode { Returns, Throws };

// One module as the host drives it: registration of its filter, one instance of that filter,
// the frame bitmaps, the preview, and the messages the module reported through Except. Every
// call into the module goes through the functions below; none lets an exception out.
struct HostSession {
    explicit HostSession(const ModuleEntryPoints &entry,
                         ExceptMode exceptMode = ExceptMode::Returns);
    HostSession(const HostSession &) = delete;
    HostSession &operator=(const HostSession &) = delete;

    ModuleEntryPoints entry;
    ExceptMode exceptMode;
    FilterModule module{};
    FilterFunctions functions;

    // Registration, as addFilter and removeFilter saw it.
    bool refuseRegistration = false;
    int version = 0; // written back by the entry point
    int compatibleVersion = 0;
    FilterDefinition *offeredDefinition = nullptr;
    int offeredSize = 0;
    FilterDefinition definition{}; // the host's copy, module set; its address is the handle
    FilterDefinition *handle = nullptr;
    std::vector<FilterDefinition *> removedHandles;

    // The instance and what its callbacks see.
    std::vector<std::max_align_t> instance;
    VFBitmap src{};
    VFBitmap dst{};
    FilterStateInfo state{};
    FilterActivation activation{};
    RunnerPreview preview;
    bool passRunning = false;
    std::vector<std::string> errors; // Except messages, in order
    PassWatch passWatch;

    // The frame the preview renders, and its rendering.
    FrameImage previewSource;
    FrameImage previewFrame;
    uint32_t previewSourceFrame = 0;
    bool hasPreviewFrame = false;
};

// The module's entry point; returns its result (0 registered).
int registerFilter(HostSession &session);
// The module's exit point.
void unregisterFilter(HostSession &session);
// Gives session the registration made by the session `registered`, as a host creates many
// instances of the one filter it registered; `registered` unregisters it, and outlives session.
void shareRegistration(HostSession &session, const HostSession &registered);

// A block of inst_data_size bytes, filled with 0xCD as a debug heap would, then the init callback.
bool createInstance(HostSession &session, std::string &error);
void *instanceData(HostSession &session);

// Parses the line and calls the script function the host would pick for it.
bool replayScriptLine(HostSession &session, const std::string &line, std::string &error);

// The parameter callback for frames of this size, 32 bits per pixel: a size that frameFitsHost,
// which every source of frames checks.
void setFrameFormat(HostSession &session, int32_t width, int32_t height);

// A rendering pass. startPass is false when the start callback failed; errors then holds what
// it reported. endPass calls the end callback whether a pass runs or not.
bool startPass(HostSession &session);
int runFrame(HostSession &session, FrameImage &frame, uint32_t sourceFrame);
// runFrame for a pass over many frames: false, with what went wrong, when the module reported
// an error or its run callback failed.
bool filterFrame(HostSession &session, FrameImage &frame, uint32_t sourceFrame,
                 std::string &failure);
void endPass(HostSession &session);
// Tell the session's pass watch, when it has one.
void tellFramesStart(HostSession &session, int32_t width, int32_t height, uint64_t frameCount);
void tellFramesDone(HostSession &session, uint64_t frameCount);

// The description line and the script line of the instance.
std::string filterDescription(HostSession &session);
std::string filterScriptLine(HostSession &session);

// The configuration callback, with the session's preview; its result, or -1 without one.
int configureFilter(HostSession &session, HWND parent);

// Gives the preview a frame and renders it (when a pass runs).
void showInPreview(HostSession &session, const FrameImage &frame, uint32_t sourceFrame);
void renderPreviewFrame(HostSession &session);

// The bitmap a callback sees for a frame, one that frameFitsHost.
VFBitmap bitmapOf(FrameImage &frame);

} // namespace tavrel
