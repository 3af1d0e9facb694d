#include "plugin/lifecycle_callbacks.h"

#include "compositing/bitmap_loader.h"
#include "compositing/fade_schedule.h"
#include "compositing/logo_alpha.h"
#include "platform/platform_services.h"
#include "plugin/logo_filter_data.h"

#include <cstdint>
#include <cstdlib>

namespace tavrel {

namespace {

LogoFilterData &record(const FilterActivation *fa) {
    return *static_cast<LogoFilterData *>(fa->filter_data);
}

// A bitmap of the wrong kind is the user's to hear of at once, in the loader's box, before the
// host reports the failed start; the file is closed by then.
bool loadForPass(const char *path, LogoImage &image) {
    const char *formatError = nullptr;
    if (loadBitmap24(path, image, formatError))
        return true;
    if (formatError)
        showErrorMessage(formatError);
    return false;
}

void releasePixels(LogoImage &image) {
    std::free(image.pixels);
    image.pixels = nullptr;
}

} // namespace

int __cdecl logoInitProc(FilterActivation *fa, const FilterFunctions *) {
    setLogoDefaults(record(fa));
    return 0;
}

int32_t __cdecl logoParamProc(FilterActivation *fa, const FilterFunctions *) {
    fa->dst->offset = fa->src->offset; // in place
    LogoFilterData &data = record(fa);
    data.frameWidth = fa->dst->w;
    data.frameHeight = fa->dst->h;
    return 0;
}

// The host's Except may throw through here: nothing on this frame needs releasing when it is
// called, and whatever was loaded stays in the record for the end callback.
int __cdecl logoStartProc(FilterActivation *fa, const FilterFunctions *ff) {
    LogoFilterData &data = record(fa);
    // A start without an end before it: the loader would not free what the images hold.
    releasePixels(data.logo);
    releasePixels(data.mask);

    if (!loadForPass(data.logoPath, data.logo)) {
        ff->Except("Couldn't load logo bmp file.");
        return -1;
    }
    if (!data.useMask) {
        setUniformAlpha(data.logo, data.appliedAlpha);
        return 0;
    }
    if (!loadForPass(data.maskPath, data.mask)) {
        ff->Except("Couldn't load mask bmp file.");
        return -1;
    }
    if (data.mask.width != data.logo.width || data.mask.height != data.logo.height) {
        ff->Except("Mask bmp file has different dimensions from logo bmp file.");
        return -1;
    }
    setMaskedAlpha(data.logo, data.mask, data.appliedAlpha);
    return 0;
}

int __cdecl logoEndProc(FilterActivation *fa, const FilterFunctions *) {
    LogoFilterData &data = record(fa);
    releasePixels(data.logo);
    releasePixels(data.mask);
    return 0;
}

int __cdecl logoRunProc(const FilterActivation *fa, const FilterFunctions *) {
    LogoFilterData &data = record(fa);
    const VFBitmap &dst = *fa->dst;
    // The 64-bit host's pitch is pointer-wide; a row of 2 GiB or more is no frame to draw into.
    if (dst.pitch < INT32_MIN || dst.pitch > INT32_MAX)
        return 0;
    const FrameBuffer frame{dst.data, dst.w, dst.h, static_cast<int32_t>(dst.pitch)};
    renderLogoFrame(data, static_cast<uint32_t>(fa->pfsi->lCurrentSourceFrame), frame);
    return 0;
}

} // namespace tavrel
