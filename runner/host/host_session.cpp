/*
 * Drives one filter through its life by calling the module's functions with the session's own
 * activation and service table. These calls go through callModule, which names the session for the
 * services and turns a thrown Except into -1. The usual order is registerFilter or
 * shareRegistration, createInstance, setFrameFormat, startPass, the frames, endPass. A failure can
 * show as a result code, as a new message in errors, or both, so filterFrame checks the two.
 */
#include "runner/host/host_session.h"

#include "runner/host/host_services.h"
#include "runner/host/script_replay.h"

#include <cstring>

namespace tavrel {

namespace {

// Calls into the module with the session marked as the caller; an Except that throws ends here.
template <typename Call> int callModule(HostSession &session, Call call) {
    // Stands outside the try, so the session stays marked while an exception unwinds and the
    // previous one is restored on either way out.
    SessionCall marked(session);
    try {
        return call();
    } catch (const ExceptThrown &) {
        return -1;
    }
}

} // namespace

// The activation points into this very object, so a session has to stay where it was built; the
// deleted copy operations see to that.
HostSession::HostSession(const ModuleEntryPoints &entryPoints, ExceptMode mode)
    : entry(entryPoints), exceptMode(mode), functions(kRunnerFilterFunctions), preview(*this) {
    module.hInstModule = entry.instance;
    module.initProc = entry.init;
    module.deinitProc = entry.deinit;
    activation.filter = &definition;
    activation.dst = &dst;
    activation.src = &src;
    activation.pfsi = &state;
    activation.ifp = &preview;
}

int registerFilter(HostSession &session) {
    return callModule(session, [&] {
        return session.entry.init(&session.module, &session.functions, session.version,
                                  session.compatibleVersion);
    });
}

void unregisterFilter(HostSession &session) {
    callModule(session, [&] {
        session.entry.deinit(&session.module, &session.functions);
        return 0;
    });
}

// The handle still points into registered, not at the local copy, which is why registered has to
// live longer. The callbacks are read from the local copy.
void shareRegistration(HostSession &session, const HostSession &registered) {
    session.definition = registered.definition;
    session.handle = registered.handle;
}

bool createInstance(HostSession &session, std::string &error) {
    if (!session.handle) {
        error = "no filter is registered";
        return false;
    }
    const std::size_t size = static_cast<std::size_t>(session.definition.inst_data_size);
    // Rounds up to whole max_align_t units, which keeps the block aligned for ordinary types: with
    // units of 16 bytes, 20 bytes take (20 + 15) / 16 = 2 units.
    session.instance.assign((size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t),
                            std::max_align_t{});
    std::memset(session.instance.data(), 0xCD, size);
    session.activation.filter_data = session.instance.data();
    if (!session.definition.initProc)
        return true;
    const int result = callModule(session, [&] {
        return session.definition.initProc(&session.activation, &session.functions);
    });
    // An init callback that threw arrives here as -1, with its message last in errors.
    if (result != 0) {
        error =
            session.errors.empty() ? "the filter's init callback failed" : session.errors.back();
        return false;
    }
    return true;
}

void *instanceData(HostSession &session) {
    return session.instance.data();
}

bool replayScriptLine(HostSession &session, const std::string &line, std::string &error) {
    ScriptCall call;
    if (!parseScriptLine(line, call, error))
        return false;
    const CScriptObject *object = session.definition.script_obj;
    const ScriptFunctionDef *entry = object ? findScriptFunction(*object, call) : nullptr;
    if (!entry) {
        error = "the filter has no script function " + call.function + " taking " +
                std::to_string(call.arguments.size()) + " arguments of these kinds";
        return false;
    }
    if (entry->arg_list[0] != '0') {
        error = "script function " + call.function +
                " returns a value; the runner calls only "
                "functions without one";
        return false;
    }
    // A script function gives no result to test, so a longer errors list is the sign of failure;
    // messages from earlier calls must not count.
    const std::size_t errorsBefore = session.errors.size();
    callModule(session, [&] {
        callScriptFunction(*entry, session.activation, call);
        return 0;
    });
    if (session.errors.size() != errorsBefore) {
        error = session.errors.back();
        return false;
    }
    return true;
}

namespace {

// Only for a frame that frameFitsHost: both counts then fit the host's fields.
int32_t pitchOf(int32_t width) {
    return static_cast<int32_t>(int64_t{width} * 4);
}
// Multiplies in 64 bits and narrows only the product: 1920 x 1080 gives 8294400 bytes, with a
// pitch of 7680.
int32_t bytesOf(int32_t width, int32_t height) {
    return static_cast<int32_t>(int64_t{width} * height * 4);
}

} // namespace

void setFrameFormat(HostSession &session, int32_t width, int32_t height) {
    for (VFBitmap *bitmap : {&session.src, &session.dst}) {
        bitmap->data = nullptr;
        bitmap->depth = 32;
        bitmap->w = width;
        bitmap->h = height;
        bitmap->pitch = pitchOf(width);
        bitmap->modulo = 0;
        bitmap->size = bytesOf(width, height);
    }
    // The bitmaps are filled in first because the callback reads the size from them. Of what it
    // changes there, only dst.offset outlasts runFrame.
    if (session.definition.paramProc)
        callModule(session, [&] {
            return static_cast<int>(
                session.definition.paramProc(&session.activation, &session.functions));
        });
}

bool startPass(HostSession &session) {
    int result = 0;
    if (session.definition.startProc)
        result = callModule(session, [&] {
            return session.definition.startProc(&session.activation, &session.functions);
        });
    // A filter without a start callback counts as started. The flag also decides whether
    // renderPreviewFrame filters its frame.
    session.passRunning = result == 0;
    return session.passRunning;
}

int runFrame(HostSession &session, FrameImage &frame, uint32_t sourceFrame) {
    const ptrdiff_t offset = session.dst.offset; // what the parameter callback set
    // Replacing the whole bitmap resets offset, hence the copy saved above. Both bitmaps point at
    // the same pixels, so the filter works in place and frame holds the result.
    session.src = session.dst = bitmapOf(frame);
    session.src.offset = session.dst.offset = offset;
    session.state.lCurrentFrame = static_cast<int32_t>(sourceFrame);
    session.state.lCurrentSourceFrame = static_cast<int32_t>(sourceFrame);
    return callModule(session, [&] {
        return session.definition.runProc(&session.activation, &session.functions);
    });
}

bool filterFrame(HostSession &session, FrameImage &frame, uint32_t sourceFrame,
                 std::string &failure) {
    const std::size_t errorsBefore = session.errors.size();
    const int result = runFrame(session, frame, sourceFrame);
    // Checked before the result: with ExceptMode::Returns a filter can report an error and still
    // return 0, and its own message says more than the general one below.
    if (session.errors.size() != errorsBefore) {
        failure = session.errors.back();
        return false;
    }
    if (result != 0) {
        failure = "the filter failed on frame " + std::to_string(sourceFrame);
        return false;
    }
    return true;
}

void endPass(HostSession &session) {
    if (session.definition.endProc)
        callModule(session, [&] {
            return session.definition.endProc(&session.activation, &session.functions);
        });
    // Cleared whatever the callback returned; from here on the preview shows its frame unfiltered.
    session.passRunning = false;
}

void tellFramesStart(HostSession &session, int32_t width, int32_t height, uint64_t frameCount) {
    if (session.passWatch.framesStart)
        session.passWatch.framesStart(width, height, frameCount);
}

void tellFramesDone(HostSession &session, uint64_t frameCount) {
    if (session.passWatch.framesDone)
        session.passWatch.framesDone(frameCount);
}

std::string filterDescription(HostSession &session) {
    if (!session.definition.stringProc)
        return {};
    std::vector<char> buffer(2048, '\0'); // the real host's buffer is larger than any use
    callModule(session, [&] {
        session.definition.stringProc(&session.activation, &session.functions, buffer.data());
        return 0;
    });
    // Ends the text even when the callback filled the buffer to its last byte. After a throw,
    // whatever was written so far is returned.
    buffer.back() = '\0';
    return buffer.data();
}

std::string filterScriptLine(HostSession &session) {
    if (!session.definition.fssProc)
        return {};
    std::vector<char> buffer(4096, '\0');
    callModule(session, [&] {
        return session.definition.fssProc(&session.activation, &session.functions, buffer.data(),
                                          static_cast<int>(buffer.size()))
                   ? 0
                   : 1;
    });
    buffer.back() = '\0';
    return buffer.data();
}

int configureFilter(HostSession &session, HWND parent) {
    if (!session.definition.configProc)
        return -1;
    // A thrown Except gives -1 as well; the message in errors tells it from a filter without this
    // callback.
    return callModule(session, [&] {
        return session.definition.configProc(&session.activation, &session.functions, parent);
    });
}

void showInPreview(HostSession &session, const FrameImage &frame, uint32_t sourceFrame) {
    session.previewSource = frame;
    session.previewSourceFrame = sourceFrame;
    session.hasPreviewFrame = true;
    renderPreviewFrame(session);
}

void renderPreviewFrame(HostSession &session) {
    if (!session.hasPreviewFrame)
        return;
    // Starts from a fresh copy each time: the filter works in place, and rendering again would
    // otherwise filter its own output.
    session.previewFrame = session.previewSource;
    if (session.passRunning)
        runFrame(session, session.previewFrame, session.previewSourceFrame);
}

VFBitmap bitmapOf(FrameImage &frame) {
    VFBitmap bitmap{};
    // The filter walks up the picture from its bottom row: a top-down frame is walked backwards.
    const std::size_t bottomRow =
        frame.topRowFirst && frame.height > 0 ? static_cast<std::size_t>(frame.height - 1) : 0;
    // For a top-down frame of 4 x 3, bottomRow is 2, so data points at pixel 8, and the pitch of
    // -16 bytes leads on to pixels 4 and 0. Bottom-up, data is pixel 0 and the pitch 16. The
    // bitmap borrows the frame's pixels, so it must not outlive them.
    bitmap.data = frame.pixels.data() + bottomRow * static_cast<std::size_t>(frame.width);
    bitmap.depth = 32;
    bitmap.w = frame.width;
    bitmap.h = frame.height;
    bitmap.pitch = frame.topRowFirst ? -pitchOf(frame.width) : pitchOf(frame.width);
    bitmap.size = bytesOf(frame.width, frame.height);
    return bitmap;
}

} // namespace tavrel
