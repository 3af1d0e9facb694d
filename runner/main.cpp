// The runner: plays the host for one filter module, from the command line (see runnerUsage).

#include "runner/bmp_file.h"
#include "runner/command_line.h"
#include "runner/filter_frames.h"
#include "runner/filter_module.h"
#include "runner/host_session.h"
#include "runner/message_box_catcher.h"
#include "runner/named_settings.h"

#ifndef _WIN32
#include "runner/interrupt_watch.h"
#include "runner/media_job.h"
#endif

#include <cstdio>

namespace {

void reportMessageBoxes() {
    for (const CaughtMessageBox &box : takeCaughtMessageBoxes())
        std::fprintf(stderr, "runner: message box \"%s\": %s\n", box.caption.c_str(),
                     box.text.c_str());
}

// Returns 1 so that callers can report and return in one statement. Boxes the module showed come
// first, since they may hold the reason.
int fail(const std::string &message) {
    reportMessageBoxes();
    std::fprintf(stderr, "runner: error: %s\n", message.c_str());
    return 1;
}

// Runs the filter's dialog, with the first input as its preview picture when there is one.
// Failures are already printed here, so the caller passes on just the status.
int configure(HostSession &session, const RunnerOptions &options) {
    std::string error;
    if (!options.inputs.empty()) {
        FrameImage first;
        if (!readBmp(options.inputs.front(), first, error))
            return fail(error);
        setFrameFormat(session, first.width, first.height);
        showInPreview(session, first, options.firstSourceFrame);
    }
    stopCatchingMessageBoxes(); // the dialog is a dialog window too, and the user answers it
    const int result = configureFilter(session, nullptr);
    // A pass may still be running after the dialog; it is ended so that the frames that follow do
    // not begin inside it.
    if (session.passRunning)
        endPass(session);
    // Resumed whatever the dialog returned: the rest of the run expects no user to answer a box.
    if (!startCatchingMessageBoxes())
        return fail("cannot watch for message boxes, which would wait for a user");
    return result == 0 ? 0 : fail("the configuration was cancelled or failed");
}

// The host's way to change single settings: the instance's own line, edited and replayed.
bool replayNamedSettings(HostSession &session, const RunnerOptions &options, std::string &error) {
    std::string line;
    // The && keeps a line that could not be edited from being replayed; error then comes from the
    // step that failed.
    return applyNamedSettings(filterScriptLine(session), options.namedSettings, line, error) &&
           replayScriptLine(session, line, error);
}

// Settings are applied in layers: whole script lines first, then single named settings on top of
// them, then the dialog, so a later layer can override an earlier one. The description and the
// script line are printed after all three and show the final state. Returns the exit status, with
// any message already printed.
int driveInstance(HostSession &session, const RunnerOptions &options) {
    std::string error;
    if (!createInstance(session, error))
        return fail(error);
    for (const std::string &line : options.scriptLines)
        if (!replayScriptLine(session, line, error))
            return fail(error);
    if (!options.namedSettings.empty() && !replayNamedSettings(session, options, error))
        return fail(error);
    if (options.configure && configure(session, options) != 0)
        return 1;
    const bool raw = options.rawWidth > 0;
    std::FILE *texts = raw ? stderr : stdout; // stdout carries the frames
    if (options.describe)
        std::fprintf(texts, "%s\n", filterDescription(session).c_str());
    if (options.printScript)
        std::fprintf(texts, "%s\n", filterScriptLine(session).c_str());
    // Flushed so that this text comes out before the frames or messages of the job itself.
    std::fflush(texts);

#ifndef _WIN32
    if (!options.mediaInput.empty()) {
        const MediaJobResult result = runMediaJob(session, options);
        if (result.done)
            return 0;
        if (result.interruptedBy == 0)
            return fail(result.error);
        std::fprintf(stderr, "runner: interrupted; %s is left as it was\n",
                     options.mediaOutput.c_str());
        endBySignal(result.interruptedBy);
    }
#endif
    FrameStream stream = raw ? rawVideoStream(stdin, stdout, options.rawWidth, options.rawHeight)
                             : bmpFileStream(options.inputs, options.outputs);
    ProgressLine progress = startProgress(stderr, ProgressClock::now(), 0, isTerminal(stderr));
    if (!filterFrames(session, stream, options.firstSourceFrame,
                      options.quiet ? nullptr : &progress, error))
        return fail(error);
    reportMessageBoxes();
    return 0;
}

// The session is created and destroyed inside this call, while main still has the module open,
// because the session works through the module's entry points.
int runModule(const ModuleEntryPoints &entry, const RunnerOptions &options) {
    HostSession session(entry, options.exceptThrows ? ExceptMode::Throws : ExceptMode::Returns);
    // A zero result alone is not enough: a module can return success without having registered
    // anything, which leaves the handle null.
    if (registerFilter(session) != 0 || !session.handle)
        return fail("the module registered no filter");
    const int status = driveInstance(session, options);
    unregisterFilter(session);
    return status;
}

} // namespace

// Exit status 2 means a bad command line, 1 a failure already reported, 0 success. Once the module
// is open, each return below closes it first.
int main(int argc, char **argv) {
    RunnerOptions options;
    std::string error;
    if (!parseCommandLine(argc, argv, kFilterSource, options, error)) {
        std::fprintf(stderr, "runner: %s\n%s", error.c_str(), runnerUsage(kFilterSource).c_str());
        return 2;
    }
    ModuleEntryPoints entry{};
    if (!openFilterModule(options.modulePath, entry, error))
        return fail(error);
    if (options.exceptThrows && !entry.exceptionsPassThrough) {
        closeFilterModule();
        return fail(options.modulePath + ": no unwind table found; --except-throws needs one");
    }
    if (!startCatchingMessageBoxes()) {
        closeFilterModule();
        return fail("cannot watch for message boxes, which would wait for a user");
    }
    const int status = runModule(entry, options);
    stopCatchingMessageBoxes();
    closeFilterModule();
    return status;
}
