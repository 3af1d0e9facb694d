/*
 * Writes the logo and mask images that the filter cannot read as BMPs and points their settings at
 * the new files. The logo goes first, then the mask, with one Conversion shared between them. Each
 * file gets its name from targetFile before writeTarget records and writes it, as targetFile
 * compares only with names already recorded. A logo's alpha can add a mask setting at the end. A
 * failure undoes nothing: files written and settings changed before it stay.
 */
#include "runner/image_conversion.h"

#include "runner/bmp_file.h"
#include "runner/image_files.h"

#include <algorithm>

namespace {

struct Conversion {
    const std::string &saveFolder;
    ScratchFolder &scratch;
    std::vector<std::string> written; // so that no two images go to one file
};

// Where the BMP named after the image (stem, plus the suffix) goes.
bool targetFile(Conversion &conversion, const std::string &image, const char *scratchName,
                const char *suffix, std::string &target, std::string &error) {
    // The scratch names logo, mask and logo-mask differ from one another, so the checks for a save
    // folder are not needed here.
    if (conversion.saveFolder.empty()) {
        if (!createScratchFolder(conversion.scratch, error))
            return false;
        target = scratchFile(conversion.scratch, std::string(scratchName) + ".bmp");
        return true;
    }
    if (!makeFolder(conversion.saveFolder, error))
        return false;
    target = pathInFolder(absolutePath(conversion.saveFolder), fileStem(image) + suffix + ".bmp");
    // A source already named .bmp would be overwritten if the save folder were its own.
    if (absolutePath(target) == absolutePath(image)) {
        error = "--save-bmp: " + target + " is the image itself: give another folder";
        return false;
    }
    // Happens when a/x.png and b/x.png are the logo and the mask: both become x.bmp.
    if (std::find(conversion.written.begin(), conversion.written.end(), target) !=
        conversion.written.end()) {
        error = "--save-bmp: the logo and the mask would both be written to " + target;
        return false;
    }
    return true;
}

bool writeTarget(Conversion &conversion, const std::string &target, const FrameImage &image,
                 std::string &error) {
    conversion.written.push_back(target);
    return writeBmp(target, image, 24, error);
}

// The alpha as a mask: the same value in blue, green and red.
FrameImage maskFromAlpha(const FrameImage &image) {
    FrameImage mask = image;
    // The alpha is the top byte; multiplying copies it into the three lower ones, so 0x80 gives
    // 0x00808080.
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
                  ConvertedImage &converted, std::FILE *notes, std::string &error) {
    // A copy, because the setting's text is replaced below while the note still needs the old
    // path.
    const std::string image = setting.value.text;
    ImageFileInfo info;
    std::string unreadable; // the filter's failure tells it
    // None of these cases is a failure: the setting keeps its path and converted.done stays false.
    if (!inspectImageFile(image, info, unreadable) || info.filterReads ||
        info.format == ImageFormat::None) {
        if (info.filterReads && !conversion.saveFolder.empty())
            std::fprintf(notes, "runner: note: %s is %s: the filter reads it as it is\n",
                         image.c_str(), info.kind.c_str());
        return true;
    }
    std::string target;
    // Decoding comes first, so an image that cannot be decoded leaves no folder or file behind.
    if (!decodeImage(image, info, converted.pixels, converted.hasAlpha, error) ||
        !targetFile(conversion, image, role, "", target, error) ||
        !writeTarget(conversion, target, converted.pixels, error))
        return false;
    // Changed only after the write succeeded, so the setting does not name a BMP that failed to be
    // written.
    setting.value.text = target;
    converted.done = true;
    converted.note = "runner: note: converted " + image + ", " + info.kind + " of " +
                     sizeText(converted.pixels.width, converted.pixels.height) + ", into " + target;
    return true;
}

NamedSetting *lastAt(std::vector<NamedSetting> &settings, std::size_t position) {
    // Searched from the back: when a position is set twice, the last setting is converted and the
    // earlier one keeps its path.
    for (auto k = settings.rbegin(); k != settings.rend(); ++k)
        if (k->position == position)
            return &*k;
    return nullptr;
}

} // namespace

bool convertImageSettings(std::vector<NamedSetting> &settings, const std::string &saveFolder,
                          ScratchFolder &scratch, std::FILE *notes, std::string &error) {
    Conversion conversion{saveFolder, scratch, {}};
    NamedSetting *logo = lastAt(settings, kLogoPathArgument);
    NamedSetting *mask = lastAt(settings, kMaskPathArgument);
    std::string alphaMask;
    if (logo) {
        // Taken before convertImage changes the setting, as the mask made from the alpha is named
        // after the source image and checked against it.
        const std::string image = logo->value.text;
        ConvertedImage converted;
        if (!convertImage(conversion, *logo, "logo", converted, notes, error))
            return false;
        // Only a converted logo gets this far; the alpha of one left to the filter is not looked
        // at.
        if (converted.done && converted.hasAlpha) {
            if (opaqueEverywhere(converted.pixels)) {
                converted.note += " (its alpha is opaque everywhere: no mask)";
            } else if (mask) {
                converted.note += "; its alpha is left out, as --mask gives the mask";
            } else {
                if (!targetFile(conversion, image, "logo-mask", "-mask", alphaMask, error) ||
                    !writeTarget(conversion, alphaMask, maskFromAlpha(converted.pixels), error))
                    return false;
                converted.note += ", and its alpha into the mask " + alphaMask;
            }
        }
        if (converted.done)
            std::fprintf(notes, "%s\n", converted.note.c_str());
    }
    if (mask) {
        ConvertedImage converted;
        if (!convertImage(conversion, *mask, "mask", converted, notes, error))
            return false;
        if (converted.done)
            std::fprintf(notes, "%s (the filter takes its blue channel)\n", converted.note.c_str());
    }
    // Added last because push_back may move the elements that logo and mask point to. The path is
    // set only when no mask was given, so this never competes with a mask setting.
    if (!alphaMask.empty())
        settings.push_back({kMaskPathArgument, ScriptArgument{true, 0, alphaMask}});
    return true;
}
