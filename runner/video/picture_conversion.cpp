#include "runner/video/picture_conversion.h"

#include "runner/system/media_log.h"
#include "runner/video/frame_pool.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace tavrel {

namespace {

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
        return SWS_CS_ITU601;
    }
}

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

ScalerPtr openScaler(const PictureFormat &from, const PictureFormat &to, int rows, int flags,
                     std::string &error) {
    ScalerPtr scaler(sws_alloc_context());
    MediaLog log;
    clearLoggedError(log);
    SwsContext *context = scaler.get();
    if (!context || av_opt_set_int(context, "srcw", from.width, 0) < 0 ||
        av_opt_set_int(context, "srch", rows, 0) < 0 ||
        av_opt_set_int(context, "dstw", to.width, 0) < 0 ||
        av_opt_set_int(context, "dsth", rows, 0) < 0 ||
        av_opt_set_int(context, "src_format", from.pixelFormat, 0) < 0 ||
        av_opt_set_int(context, "dst_format", to.pixelFormat, 0) < 0 ||
        av_opt_set_int(context, "sws_flags", flags, 0) < 0 ||
        sws_init_context(context, nullptr, nullptr) < 0) {
        error = std::string("cannot convert pictures from ") +
                av_get_pix_fmt_name(from.pixelFormat) + " to " +
                av_get_pix_fmt_name(to.pixelFormat);
        const std::string reason = loggedError(log);
        if (!reason.empty())
            error += ": " + reason;
        return nullptr;
    }
    if (!isRgbFormat(from.pixelFormat) || !isRgbFormat(to.pixelFormat)) {
        const PictureFormat &yuv = isRgbFormat(from.pixelFormat) ? to : from;
        const int *coefficients = sws_getCoefficients(swscaleMatrix(yuv));
        sws_setColorspaceDetails(context, coefficients, isFullRange(from), coefficients,
                                 isFullRange(to), 0, 1 << 16, 1 << 16);
    }
    return scaler;
}

// The planes of a picture from row y on.
template <class Byte> struct Planes {
    Byte *data[4] = {};
    int pitches[4] = {};
};

template <class Byte>
Planes<Byte> planesFrom(Byte *const data[], const int pitches[], AVPixelFormat format, int y) {
    const AVPixFmtDescriptor &descriptor = *av_pix_fmt_desc_get(format);
    Planes<Byte> planes;
    for (int plane = 0; plane < 4 && data[plane]; ++plane) {
        bool chroma = false; // a plane of subsampled chroma starts further up
        for (int k = 1; k <= 2 && k < descriptor.nb_components; ++k)
            chroma |=
                descriptor.comp[k].plane == plane && !(descriptor.flags & AV_PIX_FMT_FLAG_RGB);
        const int row = chroma ? y >> descriptor.log2_chroma_h : y;
        planes.data[plane] = data[plane] + static_cast<std::ptrdiff_t>(row) * pitches[plane];
        planes.pitches[plane] = pitches[plane];
    }
    return planes;
}

// Converts chunk number chunk (of kChunkRows rows) with the slice's scalers.
void convertChunk(PictureConverter &converter, int slice, int chunk, const AVFrame &from,
                  uint8_t *const toData[], const int toPitches[], bool toHoldsOneChunk) {
    const int first = chunk * kChunkRows;
    const int rows = std::min(kChunkRows, converter.from.height - first);
    ChunkScalers &scalers = converter.slices[slice];
    SwsContext *scaler = rows == kChunkRows ? scalers.whole.get() : scalers.last.get();
    const uint8_t *const *fromData = from.data;
    const Planes<const uint8_t> source =
        planesFrom(fromData, from.linesize, converter.from.pixelFormat, first);
    const Planes<uint8_t> target =
        planesFrom(toData, toPitches, converter.to.pixelFormat, toHoldsOneChunk ? 0 : first);
    sws_scale(scaler, source.data, source.pitches, 0, rows, target.data, target.pitches);
}

void forEachChunk(PictureConverter &converter, SlicePool &pool,
                  const std::function<void(int slice, int chunk)> &convert) {
    const int chunks = (converter.from.height + kChunkRows - 1) / kChunkRows;
    const int slices = static_cast<int>(converter.slices.size());
    pool.run(slices, [&](int slice) {
        for (int chunk = slice; chunk < chunks; chunk += slices)
            convert(slice, chunk);
    });
}

} // namespace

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
        to.matrix = isHd(from) ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
        to.range = AVCOL_RANGE_MPEG;
    }
    return to;
}

bool openFrameConverter(const PictureFormat &from, const PictureFormat &to, int slices,
                        PictureConverter &converter, std::string &error) {
    converter.from = from;
    converter.to = to;
    converter.slices.clear();
    converter.lastRows = from.height % kChunkRows;
    // swscale's fast path from YUV to RGB leaves the last column of an odd width unwritten.
    const int flags = from.width % 2 ? SWS_BILINEAR | SWS_ACCURATE_RND : SWS_BILINEAR;
    for (int k = 0; k < slices; ++k) {
        ChunkScalers scalers;
        scalers.whole = openScaler(from, to, kChunkRows, flags, error);
        if (!scalers.whole)
            return false;
        if (converter.lastRows > 0 &&
            !(scalers.last = openScaler(from, to, converter.lastRows, flags, error)))
            return false;
        if (!(scalers.chunk = newPicture(to.pixelFormat, to.width, kChunkRows))) {
            error = "no memory for frames";
            return false;
        }
        converter.slices.push_back(std::move(scalers));
    }
    return true;
}

void convertFrame(PictureConverter &converter, SlicePool &pool, const AVFrame &from, AVFrame &to) {
    forEachChunk(converter, pool, [&](int slice, int chunk) {
        convertChunk(converter, slice, chunk, from, to.data, to.linesize, false);
    });
}

void convertToBgr(PictureConverter &converter, SlicePool &pool, const AVFrame &picture,
                  const Orientation &orientation, FrameImage &bgr) {
    uprightSize(orientation, picture.width, picture.height, bgr.width, bgr.height);
    bgr.topRowFirst = true;
    bgr.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    if (orientation.upright() &&
        static_cast<std::size_t>(picture.width) * 4 % kFrameLineBytes == 0) {
        // Rows of whole lines, as in a frame of FFmpeg's: converted in place.
        uint8_t *const data[4] = {reinterpret_cast<uint8_t *>(bgr.pixels.data())};
        const int pitches[4] = {bgr.width * 4};
        forEachChunk(converter, pool, [&](int slice, int chunk) {
            convertChunk(converter, slice, chunk, picture, data, pitches, false);
        });
        return;
    }
    convertToBgrChunks(converter, pool, picture,
                       [&](int, int first, int rows, const uint32_t *pixels, std::ptrdiff_t pitch) {
                           turnRowsUpright(orientation, picture.width, picture.height, first, rows,
                                           pixels, pitch, bgr);
                       });
}

void convertToBgrChunks(
    PictureConverter &converter, SlicePool &pool, const AVFrame &picture,
    const std::function<void(int slice, int first, int rows, const uint32_t *pixels,
                             std::ptrdiff_t pitch)> &visit) {
    forEachChunk(converter, pool, [&](int slice, int chunk) {
        AVFrame &pixels = *converter.slices[slice].chunk;
        convertChunk(converter, slice, chunk, picture, pixels.data, pixels.linesize, true);
        const int first = chunk * kChunkRows;
        visit(slice, first, std::min(kChunkRows, picture.height - first),
              reinterpret_cast<const uint32_t *>(pixels.data[0]), pixels.linesize[0] / 4);
    });
}

bool openAreaConverter(const PictureFormat &from, const PictureFormat &to, AreaConverter &converter,
                       std::string &error) {
    converter.height = from.height;
    converter.scaler = openScaler(from, to, from.height, SWS_BILINEAR | SWS_ACCURATE_RND, error);
    return converter.scaler != nullptr;
}

void convertArea(AreaConverter &converter, const uint8_t *const from[], const int fromPitch[],
                 uint8_t *const to[], const int toPitch[]) {
    sws_scale(converter.scaler.get(), from, fromPitch, 0, converter.height, to, toPitch);
}

} // namespace tavrel
