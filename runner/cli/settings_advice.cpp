/*
 * Works out, from the settings and the files they name, lines that explain a failed start or warn
 * of a logo that will not show as meant. The explanations look at the image files again after the
 * filter has refused them; the warnings redo the filter's placement and fade arithmetic, unsigned
 * wrapping included. settingsWarnings ties the warnings to a pass: its two callbacks share one
 * flag, so that the fade window is judged once, when the number of frames is known.
 */
#include "runner/cli/settings_advice.h"

#include "compositing/fade_schedule.h"
#include "runner/cli/filter_window.h"
#include "runner/frames/bmp_file.h"
#include "runner/frames/image_files.h"
#include "runner/system/print_line.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace tavrel {

namespace {

// Why the loader refused the file of a path setting, the logo or the mask.
std::string whyNotLoaded(const FilterSetting &setting, const ConfigSettings &settings) {
    // The causes are tried from the outside in: no path, a file that cannot be inspected, an
    // unknown kind, a known kind the filter does not read, a damaged BMP. Each test relies on the
    // ones before it having passed.
    const std::string role = setting.name, option = optionName(setting);
    const std::string &path = settings.*setting.path;
    if (path.empty())
        return "runner: no " + role + " is set: give " + option +
               " PATH, or a Config line that names one";
    const std::string the = "runner: the " + role + " ";
    const std::string what = the + path;
    ImageFileInfo info;
    std::string error;
    if (!inspectImageFile(path, info, error))
        return the + error;
    if (info.kind.empty())
        return what + " is no image the runner knows: the filter reads uncompressed 24-bit BMPs";
    if (!info.filterReads) {
        const std::string is = what + " is " + info.kind;
        const std::string reads = ": the filter reads uncompressed 24-bit BMPs";
        // Advice to pass the image to the option is given only if the conversion has a chance. A
        // size known from the file is checked without decoding; otherwise the image is decoded,
        // which yields both the size and any reason why it cannot be converted.
        if (info.sizeKnown && !imageSizeTaken(path, info.kind, info.width, info.height, error))
            return the + error;
        FrameImage image;
        bool hasAlpha = false;
        if (!info.sizeKnown && !decodeImage(path, info, image, hasAlpha, error))
            return is + reads + ", and the runner cannot convert it either: " + error;
        const std::string size = info.sizeKnown ? sizeText(info.width, info.height)
                                                : sizeText(image.width, image.height);
        return is + " of " + size + reads + "; pass it to " + option +
               " and the runner converts it";
    }
    FrameImage image;
    // The file's kind is one the filter reads, so the whole of it is read here to find damage. If
    // that works too, the cause is not in the file's contents, and the last line can only ask
    // about access.
    if (!readBmp(path, image, error))
        return the + error;
    return what + ": the filter could not read it (is it open for writing elsewhere?)";
}

// The frames first to last as a text: "frame 3", "frames 3 to 5".
std::string framesText(uint64_t first, uint64_t last) {
    return first == last ? "frame " + std::to_string(first)
                         : "frames " + std::to_string(first) + " to " + std::to_string(last);
}

// Where in the window the frames first to last lie, which the filter all draws at level 0.
std::string whereDrawnAtZero(const ConfigSettings &settings, uint32_t first, uint32_t last,
                             uint32_t windowEnd) {
    // With start 10, fade-in 5, duration 20 and fade-out 5, holdEnd is 34 and the window ends at
    // 40: frames 10 to 14 fade in, 15 to 34 hold, 35 to 40 fade out. The window's end is
    // inclusive, so the last phase has one frame more than its setting.
    enum Phase { FadeIn, Hold, FadeOut };
    const uint32_t start = settings.start, fadeIn = settings.fadeIn;
    const uint32_t holdEnd = start + fadeIn + settings.duration - 1;
    const auto phaseOf = [&](uint32_t frame) {
        const uint32_t rel = frame - start;
        if (rel < fadeIn)
            return FadeIn;
        // Without a fade-out the one frame past the duration belongs to the hold. With start 10,
        // fade-in 5 and duration 20 that is frame 35, the window's end.
        return rel < fadeIn + settings.duration || settings.fadeOut == 0 ? Hold : FadeOut;
    };
    // The frames are consecutive and phases follow in order, so equal phases at both ends mean
    // that all frames between share them.
    const Phase phase = phaseOf(first);
    const bool single = first == last;
    const std::string frames = framesText(first, last);
    const std::string lie = single ? " lies in " : " lie in ";
    std::string where;
    if (phase != phaseOf(last))
        where = frames + lie + "the logo's window (" + framesText(start, windowEnd) + ")";
    else if (phase == FadeIn && single && first == start)
        where = frames + " is the first frame of the fade-in";
    else if (phase == FadeIn)
        where = frames + (first == start ? " lie at the start of" : lie) + " the fade-in (" +
                framesText(start, start + fadeIn - 1) + ")";
    else if (phase == FadeOut && single && last == windowEnd)
        where = frames + " is the last frame of the fade-out";
    else if (phase == FadeOut)
        where = frames + (last == windowEnd ? " lie at the end of" : lie) + " the fade-out (" +
                framesText(holdEnd + 1, windowEnd) + ")";
    else
        where = frames + lie + "the hold (" +
                framesText(start + fadeIn, settings.fadeOut == 0 ? windowEnd : holdEnd) + ")";
    where += ", drawn at level 0";
    // Only the low 8 bits count, so an opacity of 256 is named here as well as 0. Frames within a
    // single fade get no such note.
    if ((settings.opacity & 0xFFu) == 0 && (phase == Hold || phase != phaseOf(last)))
        where += " (opacity " + std::to_string(settings.opacity) + ")";
    return where;
}

} // namespace

std::string explainStartFailure(const std::string &message, const ConfigSettings &settings) {
    // The filter's messages are matched by their exact text, so a changed wording there silently
    // ends the explanation. Any message other than these three gives an empty line.
    if (message == "Couldn't load logo bmp file.")
        return whyNotLoaded(kFilterSettings[kLogoPathArgument], settings);
    if (message == "Couldn't load mask bmp file.")
        return whyNotLoaded(kFilterSettings[kMaskPathArgument], settings);
    if (message != "Mask bmp file has different dimensions from logo bmp file.")
        return "";
    ImageFileInfo logo, mask;
    std::string error;
    if (!inspectImageFile(settings.logoPath, logo, error) ||
        !inspectImageFile(settings.maskPath, mask, error))
        return "";
    return "runner: the mask " + settings.maskPath + " is " + sizeText(mask.width, mask.height) +
           ", the logo " + settings.logoPath + " " + sizeText(logo.width, logo.height) +
           ": a mask has its logo's size";
}

std::string placementWarning(const ConfigSettings &settings, int32_t frameWidth,
                             int32_t frameHeight) {
    ImageFileInfo logo;
    std::string error;
    if (!inspectImageFile(settings.logoPath, logo, error) || !logo.filterReads)
        return "";
    // As the filter places it: the position read as signed, pulled back at the right and bottom.
    const int64_t x = static_cast<int32_t>(settings.x), y = static_cast<int32_t>(settings.y);
    // The sums are 64-bit, so a large position cannot overflow. In a 640-wide frame a 100-wide
    // logo at x 600 would end at 700 and is pulled back to 540; an 800-wide one lands at -160. A
    // negative x is not pushed to the right.
    const int64_t left = x + logo.width > frameWidth ? int64_t{frameWidth} - logo.width : x;
    const int64_t top = y + logo.height > frameHeight ? int64_t{frameHeight} - logo.height : y;
    // A position that was not moved still gets a warning when it is negative, since part of the
    // logo is then cut off.
    if (left == x && top == y && left >= 0 && top >= 0)
        return "";
    std::string line = "runner: warning: the logo (" + sizeText(logo.width, logo.height) + ") at " +
                       std::to_string(x) + "," + std::to_string(y) + " does not fit a " +
                       sizeText(frameWidth, frameHeight) + " frame: ";
    // A 100-wide logo at x -100 ends exactly at the frame's edge, and the sum of 0 already means
    // that nothing shows.
    if (left + logo.width <= 0 || top + logo.height <= 0)
        return line + "none of it lies inside, and the filter draws nothing";
    line += "the filter draws it at " + std::to_string(left) + "," + std::to_string(top);
    if (left < 0 || top < 0)
        line += " and cuts off what lies outside the frame";
    return line;
}

std::string fadeWindowWarning(const ConfigSettings &settings, uint32_t firstFrame,
                              uint64_t frameCount) {
    // Frame numbers that wrap past the last one, as the filter's do, come round to the window
    // again: no warning weighs that.
    if (frameCount == 0 || firstFrame + frameCount - 1 > UINT32_MAX)
        return "";
    // The window's last frame wraps around as the filter's unsigned sum does.
    const uint32_t windowEnd =
        settings.start + settings.fadeIn + settings.duration + settings.fadeOut;
    // Both ends are inclusive: 50 frames from 100 on end at 149.
    const uint64_t lastFrame = std::min<uint64_t>(firstFrame + frameCount - 1, UINT32_MAX);
    const std::string window =
        "the logo's frames " + std::to_string(settings.start) + " to " + std::to_string(windowEnd);
    if (settings.start > lastFrame)
        return "runner: warning: " + window + " begin after the input's last frame, " +
               std::to_string(lastFrame) + ": no frame gets the logo";
    if (windowEnd < firstFrame)
        return "runner: warning: " + window + " end before the input's first frame, " +
               std::to_string(firstFrame) + ": no frame gets the logo";
    // A start of 4294967290 with lengths adding up to 10 gives a window end of 4, below its start.
    if (windowEnd < settings.start)
        return "runner: warning: " + window +
               " wrap around past frame 4294967295: no frame gets "
               "the logo";

    // Some frames lie in the window: does the filter draw any of them at a level above 0?
    const LogoState state = fadeStateOf(settings);
    // The returns above ensure that first is not past last: input and window overlap in at least
    // one frame.
    const uint32_t first = std::max(firstFrame, settings.start);
    const uint32_t last = static_cast<uint32_t>(std::min<uint64_t>(lastFrame, windowEnd));
    // The counter is 64-bit because last may be 4294967295, which a 32-bit one could never pass.
    // One visible frame is enough to end the search without a warning.
    for (uint64_t frame = first; frame <= last; ++frame)
        if (fadeLevelAt(state, static_cast<uint32_t>(frame)).value_or(0) != 0)
            return "";

    // The middle part is always added, so parts[0] exists. For input frames 0 to 10 and a window
    // from 10 to 40 with a fade-in, the parts are frames 0 to 9 before the window and frame 10,
    // the first of the fade-in.
    std::vector<std::string> parts;
    const std::string ofWindow =
        " the logo's window (" + framesText(settings.start, windowEnd) + ")";
    if (firstFrame < first)
        parts.push_back(framesText(firstFrame, first - 1) +
                        (first - 1 == firstFrame ? " lies before" : " lie before") + ofWindow);
    parts.push_back(whereDrawnAtZero(settings, first, last, windowEnd));
    // Widening last before adding 1 keeps the sum from wrapping.
    if (lastFrame > last)
        parts.push_back(framesText(uint64_t{last} + 1, lastFrame) +
                        (lastFrame == uint64_t{last} + 1 ? " lies after" : " lie after") +
                        ofWindow);
    std::string line = "runner: warning: no frame shows the logo: " + parts[0];
    for (std::size_t k = 1; k < parts.size(); ++k)
        line += "; " + parts[k];
    return line;
}

std::string opacityWarning(const ConfigSettings &settings) {
    // An opacity of 300 draws as 44, and 256 draws as 0.
    if (settings.opacity <= 0xFF)
        return "";
    return "runner: warning: opacity " + std::to_string(settings.opacity) + " draws as " +
           std::to_string(settings.opacity & 0xFFu) + ": the low 8 bits";
}

PassWatch settingsWarnings(const ConfigSettings &settings, uint32_t firstFrame, std::FILE *out) {
    // Told at the start when the count of frames is known then, else once all went through.
    const auto fadeTold = std::make_shared<bool>(false);
    // The callbacks hold copies of the settings and of the shared flag, so they outlive this call,
    // and copies of the watch still see one flag. The stream is held as a pointer and must stay
    // open until the pass is done.
    PassWatch watch;
    watch.framesStart = [=](int32_t width, int32_t height, uint64_t frameCount) {
        printLine(out, placementWarning(settings, width, height));
        // A count of 0 means that the length is not known yet; the fade window is then judged in
        // framesDone, by the frames that really went through.
        if (frameCount > 0) {
            printLine(out, fadeWindowWarning(settings, firstFrame, frameCount));
            *fadeTold = true;
        }
    };
    watch.framesDone = [=](uint64_t frameCount) {
        if (!*fadeTold)
            printLine(out, fadeWindowWarning(settings, firstFrame, frameCount));
    };
    return watch;
}

} // namespace tavrel
