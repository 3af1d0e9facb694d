/*
 * Converts pictures between pixel formats with swscale contexts that stay open from one picture to
 * the next. A caller describes both ends as a PictureFormat and opens a converter, and both
 * openers go through openScaler, which sets sizes and formats and, unless both ends are RGB, the
 * matrix and the ranges. Whole frames then go through convertFrame, which reports failure; areas
 * go through convertArea, which reports none. copyForFilter converts nothing: it takes a picture
 * already in BGR and turns its rows upright.
 */
#include "runner/video/picture_conversion.h"

#include "runner/system/media_log.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace tavrel {

namespace {

// Either side is enough: 1280x536 counts as HD by its width and 960x720 by its height, while
// 720x576 does not.
bool isHd(const PictureFormat &format) {
    return format.height >= 720 || format.width >= 1280;
}

// The matrix a conversion of YUV pictures of this format uses, as swscale numbers it.
int swscaleMatrix(const PictureFormat &format) {
    switch (conversionMatrixOf(format)) {
    case AVCOL_SPC_BT709:
        return SWS_CS_ITU709;
    case AVCOL_SPC_FCC:
        return SWS_CS_FCC;
    case AVCOL_SPC_SMPTE240M:
        return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return SWS_CS_BT2020;
    default:
        // conversionMatrixOf leaves only BT470BG and SMPTE170M for this case, and both stand for
        // the BT.601 coefficients.
        return SWS_CS_ITU601;
    }
}

// The YUVJ formats mean full range by themselves, so their range tag is not looked at. RGB counts
// as full range whatever its tag, which lets inPixelFormat leave that tag unspecified. Other YUV
// without a range tag is taken as limited.
bool isFullRange(const PictureFormat &format) {
    switch (format.pixelFormat) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ411P:
        return true;
    default:
        return isRgbFormat(format.pixelFormat) || format.range == AVCOL_RANGE_JPEG;
    }
}

ScalerPtr openScaler(const PictureFormat &from, const PictureFormat &to, int flags, int threads,
                     std::string &error) {
    ScalerPtr scaler(sws_alloc_context());
    MediaLog log;
    // Cleared first, so that a reason found after a failure comes from this opening and not from
    // an earlier one.
    clearLoggedError(log);
    SwsContext *context = scaler.get();
    // The null test has to come first, and the options have to be set before sws_init_context,
    // which builds the scaler from them. The chain stops at the first step that fails.
    if (!context || av_opt_set_int(context, "srcw", from.width, 0) < 0 ||
        av_opt_set_int(context, "srch", from.height, 0) < 0 ||
        av_opt_set_int(context, "dstw", to.width, 0) < 0 ||
        av_opt_set_int(context, "dsth", to.height, 0) < 0 ||
        av_opt_set_int(context, "src_format", from.pixelFormat, 0) < 0 ||
        av_opt_set_int(context, "dst_format", to.pixelFormat, 0) < 0 ||
        av_opt_set_int(context, "sws_flags", flags, 0) < 0 ||
        av_opt_set_int(context, "threads", threads, 0) < 0 ||
        sws_init_context(context, nullptr, nullptr) < 0) {
        error = std::string("cannot convert pictures from ") +
                av_get_pix_fmt_name(from.pixelFormat) + " to " +
                av_get_pix_fmt_name(to.pixelFormat);
        const std::string reason = loggedError(log);
        if (!reason.empty())
            error += ": " + reason;
        return nullptr;
    }
    // Between two RGB formats there is no matrix to apply. Otherwise the YUV end decides it, and
    // between two YUV formats the source does: its coefficients are given for both ends, so only
    // the range can change, not the matrix. The last three values are neutral: brightness 0, and
    // contrast and saturation 1.0 in 16.16 fixed point.
    if (!isRgbFormat(from.pixelFormat) || !isRgbFormat(to.pixelFormat)) {
        const PictureFormat &yuv = isRgbFormat(from.pixelFormat) ? to : from;
        const int *coefficients = sws_getCoefficients(swscaleMatrix(yuv));
        sws_setColorspaceDetails(context, coefficients, isFullRange(from), coefficients,
                                 isFullRange(to), 0, 1 << 16, 1 << 16);
    }
    return scaler;
}

} // namespace

// Goes by the descriptor's flag, so planar RGB counts too. A format without a descriptor, such as
// AV_PIX_FMT_NONE, counts as not RGB.
bool isRgbFormat(AVPixelFormat format) {
    const AVPixFmtDescriptor *descriptor = av_pix_fmt_desc_get(format);
    return descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_RGB);
}

AVColorSpace conversionMatrixOf(const PictureFormat &format) {
    switch (format.matrix) {
    case AVCOL_SPC_BT709:
    case AVCOL_SPC_FCC:
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
    case AVCOL_SPC_SMPTE240M:
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return format.matrix;
    // Reached by every tag not listed above, not only by the unspecified one: 1920x1080 then gives
    // BT.709 and 640x480 gives SMPTE170M.
    default:
        return isHd(format) ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
    }
}

PictureFormat pictureFormatOf(const AVCodecContext &decoder) {
    PictureFormat format;
    format.width = decoder.width;
    format.height = decoder.height;
    format.pixelFormat = decoder.pix_fmt;
    format.matrix = decoder.colorspace;
    format.range = decoder.color_range;
    format.primaries = decoder.color_primaries;
    format.transfer = decoder.color_trc;
    format.chromaLocation = decoder.chroma_sample_location;
    return format;
}

PictureFormat bgrFormat(int width, int height) {
    PictureFormat format;
    format.width = width;
    format.height = height;
    format.pixelFormat = AV_PIX_FMT_BGR0;
    format.matrix = AVCOL_SPC_RGB;
    format.range = AVCOL_RANGE_JPEG;
    return format;
}

PictureFormat inPixelFormat(const PictureFormat &from, AVPixelFormat pixelFormat) {
    PictureFormat to = from;
    to.pixelFormat = pixelFormat;
    if (isRgbFormat(pixelFormat)) {
        to.matrix = AVCOL_SPC_RGB;
        to.range = AVCOL_RANGE_UNSPECIFIED;
    } else if (isRgbFormat(from.pixelFormat)) {
        // The same choice by size as conversionMatrixOf makes, so the tag names the matrix that
        // openScaler uses. From YUV to YUV neither branch runs and the source's tags are kept.
        to.matrix = isHd(from) ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
        to.range = AVCOL_RANGE_MPEG;
    }
    return to;
}

bool openFrameConverter(const PictureFormat &from, const PictureFormat &to, int threads,
                        PictureConverter &converter, std::string &error) {
    converter.from = from;
    converter.to = to;
    // swscale's fast path from YUV to RGB leaves the last column of an odd width unwritten.
    const int flags = from.width % 2 ? SWS_BILINEAR | SWS_ACCURATE_RND : SWS_BILINEAR;
    // After a failure the scaler is null, and the converter must not be given to convertFrame.
    converter.scaler = openScaler(from, to, flags, threads, error);
    return converter.scaler != nullptr;
}

bool convertFrame(PictureConverter &converter, const AVFrame &from, AVFrame &to,
                  std::string &error) {
    const int failed = sws_scale_frame(converter.scaler.get(), &to, &from);
    if (failed >= 0)
        return true;
    char reason[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(failed, reason, sizeof reason);
    error = std::string("cannot convert a picture from ") +
            av_get_pix_fmt_name(converter.from.pixelFormat) + " to " +
            av_get_pix_fmt_name(converter.to.pixelFormat) + ": " + reason;
    return false;
}

void copyForFilter(const AVFrame &bgr, const Orientation &orientation, FrameImage &frame) {
    uprightSize(orientation, bgr.width, bgr.height, frame.width, frame.height);
    frame.topRowFirst = true;
    // The product is the same for a transposed picture, so the stored size serves for both. It is
    // widened before multiplying, so that it cannot overflow an int.
    frame.pixels.resize(static_cast<std::size_t>(bgr.width) * bgr.height);
    // linesize counts bytes and the pitch counts 32-bit pixels: 7680 bytes make a pitch of 1920,
    // padding included.
    turnRowsUpright(orientation, bgr.width, bgr.height, 0, bgr.height,
                    reinterpret_cast<const uint32_t *>(bgr.data[0]), bgr.linesize[0] / 4, frame);
}

bool openAreaConverter(const PictureFormat &from, const PictureFormat &to, AreaConverter &converter,
                       std::string &error) {
    // Kept because sws_scale has to be told how many rows it gets.
    converter.height = from.height;
    converter.scaler = openScaler(from, to, SWS_BILINEAR | SWS_ACCURATE_RND, 1, error);
    return converter.scaler != nullptr;
}

void convertArea(AreaConverter &converter, const uint8_t *const from[], const int fromPitch[],
                 uint8_t *const to[], const int toPitch[]) {
    // The rows start at 0 and span the full opened height, so the pointers must be those of the
    // area's first row, not of the whole picture's.
    sws_scale(converter.scaler.get(), from, fromPitch, 0, converter.height, to, toPitch);
}

} // namespace tavrel
