#include "runner/cli/image_conversion.h"

#include "runner/frames/bmp_file.h"
#include "runner/frames/image_files.h"

#include <algorithm>
#include <cerrno>

namespace tavrel {

namespace {

// A BMP of the conversion, written once every one of them is known to have its place.
struct Target {
    std::string path;
    std::string bytes;
};

struct Conversion {
    const std::string &saveFolder;
    ScratchFolder &scratch;
    std::vector<Target> targets;
    std::vector<std::string> notes; // told once all are written
};

// Where the BMP named after the image (stem, plus the suffix) goes.
bool targetPath(Conversion &conversion, const std::string &image, const char *scratchName,
                const char *suffix, std::string &target, std::string &error) {
    if (conversion.saveFolder.empty()) {
        if (!createScratchFolder(conversion.scratch, error))
            return false;
        target = scratchFile(conversion.scratch, std::string(scratchName) + ".bmp");
        return true;
    }
    if (!makeFolder(conversion.saveFolder, error))
        return false;
    target = pathInFolder(absolutePath(conversion.saveFolder), fileStem(image) + suffix + ".bmp");
    if (absolutePath(target) == absolutePath(image)) {
        error = "--save-bmp: " + target + " is the image itself: give another folder";
        return false;
    }
    if (std::any_of(conversion.targets.begin(), conversion.targets.end(),
                    [&](const Target &other) { return other.path == target; })) {
        error = "--save-bmp: the logo and the mask would both be written to " + target;
        return false;
    }
    return true;
}

// The file's bytes; false when it cannot be read (most often: it is not there).
bool readWholeFile(const std::string &path, std::string &bytes) {
    std::string error;
    std::FILE *file = openForReading(path, error);
    if (!file)
        return false;
    bytes.clear();
    char buffer[65536];
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, read);
    const bool whole = !std::ferror(file);
    std::fclose(file);
    return whole;
}

bool holdsOtherBytes(const Target &target) {
    std::string existing;
    return readWholeFile(target.path, existing) && existing != target.bytes;
}

bool holdsTheBytes(const Target &target) {
    std::string existing;
    return readWholeFile(target.path, existing) && existing == target.bytes;
}

// Into the scratch folder, which is the run's own, or into the save folder, where a file of the
// same name and bytes is kept as it is and one of other bytes is refused before anything is
// written.
bool writeTargets(const Conversion &conversion, std::string &error) {
    const bool saving = !conversion.saveFolder.empty();
    for (const Target &target : conversion.targets) {
        if (saving && holdsOtherBytes(target)) {
            error = "--save-bmp: " + target.path +
                    " is there already, with other contents: remove it, or give another folder";
            return false;
        }
    }
    for (const Target &target : conversion.targets) {
        std::FILE *file =
            saving ? createNewForWriting(target.path, error) : createForWriting(target.path, error);
        if (!file && saving && errno == EEXIST && holdsTheBytes(target))
            continue;
        if (!file)
            return false;
        const bool written =
            std::fwrite(target.bytes.data(), 1, target.bytes.size(), file) == target.bytes.size();
        if (std::fclose(file) != 0 || !written) {
            error = failureWithReason(target.path, "write failed");
            return false;
        }
    }
    return true;
}

void addTarget(Conversion &conversion, const std::string &path, const FrameImage &image) {
    conversion.targets.push_back({path, encodeBmp(image, 24)});
}

// The alpha as a mask: the same value in blue, green and red.
FrameImage maskFromAlpha(const FrameImage &image) {
    FrameImage mask = image;
    for (uint32_t &pixel : mask.pixels)
        pixel = (pixel >> 24) * 0x010101u;
    return mask;
}

bool opaqueEverywhere(const FrameImage &image) {
    return std::all_of(image.pixels.begin(), image.pixels.end(),
                       [](uint32_t pixel) { return pixel >> 24 == 0xFF; });
}

// An image made into a BMP for the filter.
struct ConvertedImage {
    bool done = false; // false: left to the filter as it is
    FrameImage pixels;
    bool hasAlpha = false;
    std::string note; // the start of the line that tells it
};

// The image of a path setting as a BMP, when the filter cannot read it and it is of a kind the
// runner knows; the setting then names the BMP.
bool convertImage(Conversion &conversion, NamedSetting &setting, const char *role,
                  ConvertedImage &converted, std::string &error) {
    const std::string image = setting.value.text;
    ImageFileInfo info;
    std::string unreadable; // the filter's failure tells it
    if (!inspectImageFile(image, info, unreadable) || info.format == ImageFormat::None ||
        info.filterReads) {
        if (info.filterReads && !conversion.saveFolder.empty())
            conversion.notes.push_back("runner: note: " + image + " is " + info.kind +
                                       ": the filter reads it as it is");
        return true;
    }
    std::string target;
    if (!decodeImage(image, info, converted.pixels, converted.hasAlpha, error) ||
        !targetPath(conversion, image, role, "", target, error))
        return false;
    addTarget(conversion, target, converted.pixels);
    setting.value.text = target;
    converted.done = true;
    converted.note = "runner: note: converted " + image + ", " + info.kind + " of " +
                     sizeText(converted.pixels.width, converted.pixels.height) + ", into " + target;
    return true;
}

NamedSetting *lastAt(std::vector<NamedSetting> &settings, std::size_t position) {
    for (auto k = settings.rbegin(); k != settings.rend(); ++k)
        if (k->position == position)
            return &*k;
    return nullptr;
}

} // namespace

bool convertImageSettings(std::vector<NamedSetting> &settings, const std::string &saveFolder,
                          ScratchFolder &scratch, std::FILE *notes, std::string &error) {
    Conversion conversion{saveFolder, scratch, {}, {}};
    NamedSetting *logo = lastAt(settings, kLogoPathArgument);
    NamedSetting *mask = lastAt(settings, kMaskPathArgument);
    std::string alphaMask;
    if (logo) {
        const std::string image = logo->value.text;
        ConvertedImage converted;
        if (!convertImage(conversion, *logo, "logo", converted, error))
            return false;
        if (converted.done && converted.hasAlpha) {
            if (opaqueEverywhere(converted.pixels)) {
                converted.note += " (its alpha is opaque everywhere: no mask)";
            } else if (mask) {
                converted.note += "; its alpha is left out, as --mask gives the mask";
            } else {
                if (!targetPath(conversion, image, "logo-mask", "-mask", alphaMask, error))
                    return false;
                addTarget(conversion, alphaMask, maskFromAlpha(converted.pixels));
                converted.note += ", and its alpha into the mask " + alphaMask;
            }
        }
        if (converted.done)
            conversion.notes.push_back(converted.note);
    }
    if (mask) {
        ConvertedImage converted;
        if (!convertImage(conversion, *mask, "mask", converted, error))
            return false;
        if (converted.done)
            conversion.notes.push_back(converted.note + " (the filter takes its blue channel)");
    }
    if (!writeTargets(conversion, error))
        return false;
    for (const std::string &note : conversion.notes)
        std::fprintf(notes, "%s\n", note.c_str());
    if (!alphaMask.empty())
        settings.push_back({kMaskPathArgument, ScriptArgument{true, 0, alphaMask}});
    return true;
}

} // namespace tavrel
