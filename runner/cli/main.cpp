// The runner: plays the host for one filter module, from the command line (see runnerUsage).

#include "runner/cli/command_line.h"
#include "runner/cli/filter_module.h"
#include "runner/cli/filter_window.h"
#include "runner/cli/image_conversion.h"
#include "runner/cli/named_settings.h"
#include "runner/cli/settings_advice.h"
#include "runner/frames/filter_frames.h"
#include "runner/host/host_session.h"
#include "runner/host/message_box_catcher.h"
#include "runner/host/preview_window.h"
#include "runner/system/file_system.h"
#include "runner/system/interrupt_watch.h"
#include "runner/system/print_line.h"

#ifndef _WIN32
#include "runner/video/media_job.h"
#endif

#include <csignal>
#include <cstdio>
#include <optional>

namespace tavrel {

namespace {

// Boxes caught so far go to stderr, because stdout may be carrying raw frames. A run that gets as
// far as filtering reaches this once more at its end, so boxes that did not stop the run are still
// shown.
void reportMessageBoxes() {
    for (const CaughtMessageBox &box : takeCaughtMessageBoxes())
        std::fprintf(stderr, "runner: message box \"%s\": %s\n", box.caption.c_str(),
                     box.text.c_str());
}

// The caught boxes are printed first, so the filter's own words stand above the runner's error.
// The result is always 1, which lets a caller write return fail(...); a command line that cannot
// be parsed gives 2 instead.
int fail(const std::string &message) {
    reportMessageBoxes();
    std::fprintf(stderr, "runner: error: %s\n", message.c_str());
    return 1;
}

// A failure of the run; when the filter's start failed, the runner's line on why follows its own.
int failRun(const std::optional<ConfigSettings> &settings, const std::string &message) {
    // settings is empty when the instance's line was no Config line, and then only the plain error
    // is printed. The explanation is itself empty for a message that is not one of the filter's
    // start failures.
    fail(message);
    if (settings)
        printLine(stderr, explainStartFailure(message, *settings));
    return 1;
}

// The dialog, its preview holding the input frame the options name (the first by default).
int configure(HostSession &session, const RunnerOptions &options, FrameStream &stream) {
    // Frames are numbered from firstSourceFrame, while the stream is read by index from 0. With a
    // first frame of 100 and --preview-frame 103, the index asked for below is 3.
    const uint32_t sourceFrame = options.previewFrame.value_or(options.firstSourceFrame);
    const bool hasInput = stream.rawIn || !stream.inputs.empty();
    FrameImage frame;
    std::string error;
    if (hasInput &&
        !readPreviewFrame(stream, sourceFrame - options.firstSourceFrame, frame, error)) {
        // An empty error here means that the frame was not found, not that reading broke. For raw
        // input the count is what was read ahead in the search for it. The empty input is told
        // apart first, since the range ends at first + count - 1: 5 frames from 100 on give 100 to
        // 104, and a count of 0 would give no range.
        const std::size_t count = stream.rawIn ? stream.readAhead.size() : stream.inputs.size();
        if (error.empty() && count == 0)
            error = "raw input: empty: no frame for the preview";
        else if (error.empty())
            error = "--preview-frame " + std::to_string(sourceFrame) + ": the input's frames are " +
                    std::to_string(options.firstSourceFrame) + " to " +
                    std::to_string(options.firstSourceFrame + count - 1);
        return fail(error);
    }
    // The session learns the frame size before the frame is shown. Without any input the dialog
    // still opens, with no frame in its preview.
    if (hasInput) {
        setFrameFormat(session, frame.width, frame.height);
        showInPreview(session, frame, sourceFrame);
    }
    stopCatchingMessageBoxes(); // the dialog is a dialog window too, and the user answers it
    const int result = configureFilter(session, nullptr);
    // The dialog can leave a pass running. It is ended here, whatever the dialog returned, before
    // the settings are read and the real frames go through.
    if (session.passRunning)
        endPass(session);
    // Catching resumes before the dialog's result is looked at, because boxes of the later filter
    // start would otherwise wait for a user.
    if (!startCatchingMessageBoxes())
        return fail("cannot watch for message boxes, which would wait for a user");
    return result == 0 ? 0 : fail("the configuration was cancelled or failed");
}

// The host's way to change single settings: the instance's own line, edited and replayed.
bool replayNamedSettings(HostSession &session, const RunnerOptions &options, std::string &error) {
    std::string line;
    // The replay happens only when the edit succeeded; either step leaves its reason in error.
    return applyNamedSettings(filterScriptLine(session), options.namedSettings, line, error) &&
           replayScriptLine(session, line, error);
}

// The instance's script line, unless it names BMPs of the scratch folder, which go at exit.
void printScriptLine(HostSession &session, const std::optional<ConfigSettings> &settings,
                     const ScratchFolder &scratch, std::FILE *texts) {
    // A path counts as inside only when a separator follows the folder's name: with the folder
    // /tmp/ab, /tmp/ab/logo.bmp matches and /tmp/abc/logo.bmp does not. An empty folder path
    // matches nothing, and the length test keeps path[size] within the string.
    const auto inScratch = [&](const std::string &path) {
        const std::size_t size = scratch.path.size();
        return size > 0 && path.size() > size && path.compare(0, size, scratch.path) == 0 &&
               (path[size] == '/' || path[size] == '\\');
    };
    if (settings && (inScratch(settings->logoPath) || inScratch(settings->maskPath))) {
        std::fprintf(stderr, "runner: warning: no script line: the BMPs converted from --logo and "
                             "--mask are removed at exit; give --save-bmp DIR to keep them, and "
                             "the line names them there\n");
        return;
    }
    std::fprintf(texts, "%s\n", filterScriptLine(session).c_str());
}

int driveInstance(HostSession &session, const RunnerOptions &options,
                  const ScratchFolder &scratch) {
    std::string error;
    if (!createInstance(session, error))
        return fail(error);
    // The order decides which setting wins: script lines are replayed as given, named settings are
    // put into the line that results from them, and the dialog further down starts from both.
    for (const std::string &line : options.scriptLines)
        if (!replayScriptLine(session, line, error))
            return fail(error);
    if (!options.namedSettings.empty() && !replayNamedSettings(session, options, error))
        return fail(error);
    const bool raw = options.rawWidth > 0;
    FrameStream stream = raw ? rawVideoStream(stdin, stdout, options.rawWidth, options.rawHeight)
                             : bmpFileStream(options.inputs, options.outputs);
    if (options.configure && configure(session, options, stream) != 0)
        return 1;
    // The instance's settings, final from here on, when its line is a Config line.
    std::optional<ConfigSettings> settings;
    std::string notConfig;
    // A line that is no Config line is not an error here: notConfig is dropped, settings stays
    // empty, and the run goes on without warnings. The watch has to be in the session before the
    // first frame, as it hears of the start of the pass.
    if (ConfigSettings read; readConfigLine(filterScriptLine(session), read, notConfig)) {
        settings = read;
        printLine(stderr, opacityWarning(read));
        session.passWatch = settingsWarnings(read, options.firstSourceFrame, stderr);
    }
    std::FILE *texts = raw ? stderr : stdout; // stdout carries the frames
    if (options.describe)
        std::fprintf(texts, "%s\n", filterDescription(session).c_str());
    if (options.printScript)
        printScriptLine(session, settings, scratch, texts);
    // The texts are flushed before the filtering starts, so they can be read while a long run is
    // still going.
    std::fflush(texts);

#ifndef _WIN32
    // A media job replaces the frame loop below altogether, and both ways out of this block
    // return.
    if (!options.mediaInput.empty()) {
        MediaJob job;
        job.input = options.mediaInput;
        job.output = options.mediaOutput;
        job.codec = options.codec;
        job.codecOptions = options.codecOptions;
        job.firstSourceFrame = options.firstSourceFrame;
        // Without readable settings the job gets a default ChangeableFrames, as nothing is known
        // about which frames the logo touches.
        job.changeable = settings ? changeableFrames(*settings) : ChangeableFrames{};
        job.quiet = options.quiet;
        job.reencodeAll = options.reencodeAll;
        if (!runMediaJob(session, job, error))
            return failRun(settings, error);
        reportMessageBoxes();
        return 0;
    }
#endif
    ProgressLine progress = startProgress(stderr, ProgressClock::now(), 0, isTerminal(stderr));
    if (!filterFrames(session, stream, options.firstSourceFrame,
                      options.quiet ? nullptr : &progress, error))
        return failRun(settings, error);
    reportMessageBoxes();
    return 0;
}

int runModule(const ModuleEntryPoints &entry, const RunnerOptions &options,
              const ScratchFolder &scratch) {
    HostSession session(entry, options.exceptThrows ? ExceptMode::Throws : ExceptMode::Returns);
    // A zero result without a handle counts as failure too, since everything after this works
    // through the handle. There is nothing to unregister on this way out.
    if (registerFilter(session) != 0 || !session.handle)
        return fail("the module registered no filter");
    // The status is held back so that the filter is unregistered after a failed run as well as a
    // good one.
    const int status = driveInstance(session, options, scratch);
    unregisterFilter(session);
    return status;
}

} // namespace

int runProgram(int argc, char **argv) {
    // Declared first, the watch is destroyed last and so covers the whole run, conversion and
    // module loading included.
    const InterruptWatch watch;
#ifdef SIGPIPE
    // A reader gone from the pipe is a failed write, told as any other.
    std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef SIGXFSZ
    // So is a file grown to the size limit (ulimit -f): a full disk, as far as the run goes.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    RunnerOptions options;
    std::string error;
    switch (parseCommandLine(argc, argv, kFilterSource, options, error)) {
    case CommandLine::Help:
        std::fputs(runnerUsage(kFilterSource).c_str(), stdout);
        return 0;
    case CommandLine::Bad:
        // Bare, the runner lists its options; a line that went wrong is told where, in short.
        if (argc < 2)
            std::fputs(runnerUsage(kFilterSource).c_str(), stderr);
        else
            std::fprintf(stderr, "runner: %s\nrunner: see --help for the options\n", error.c_str());
        return 2;
    case CommandLine::Run:
        break;
    }
    if (!hasWork(options))
        return fail(kFilterSource == FilterSource::LinkedIn
                        ? "nothing to filter: give --input IN --output OUT for a video file, "
                          "--raw WIDTHxHEIGHT for frames on stdin, or pairs of INPUT.bmp "
                          "OUTPUT.bmp; --help lists the options"
                        : "nothing to filter: give --raw WIDTHxHEIGHT for frames on stdin, or "
                          "pairs of INPUT.bmp OUTPUT.bmp; --help lists the options");
    // The display is checked before any image is converted or the module opened, so a run that
    // cannot show its dialog stops without having written BMPs.
    if (options.configure && !displayAvailable(error))
        return fail(error);
    // The folder outlives runModule, because the filter may read converted BMPs from it while it
    // runs.
    ScratchFolder scratch;
    // This rewrites the paths in namedSettings, so it has to come before runModule, which puts
    // those settings into the instance's line.
    if (!convertImageSettings(options.namedSettings, options.saveBmpFolder, scratch, stderr, error))
        return fail(error);
    ModuleEntryPoints entry{};
    if (!openFilterModule(options.modulePath, entry, error))
        return fail(error);
    // The module is open from here on, so each early return below has to close it first.
    if (options.exceptThrows && !entry.exceptionsPassThrough) {
        closeFilterModule();
        return fail(options.modulePath + ": no unwind table found; --except-throws needs one");
    }
    if (!startCatchingMessageBoxes()) {
        closeFilterModule();
        return fail("cannot watch for message boxes, which would wait for a user");
    }
    // The session lives inside runModule and is gone when it returns. Only then may the module be
    // closed, as the session works through entry points that lie in it.
    const int status = runModule(entry, options, scratch);
    stopCatchingMessageBoxes();
    closeFilterModule();
    return status;
}

} // namespace tavrel

int main(int argc, char **argv) {
    return tavrel::runProgram(argc, argv);
}
