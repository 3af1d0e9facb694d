// Images decoded natively by FFmpeg's decoders: the whole file as one packet, as FFmpeg's own
// image reader hands it over, and the first picture converted to 8-bit BGRA by swscale.

#include "runner/frames/image_files.h"
#include "runner/system/file_system.h"
#include "runner/system/media_log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <climits>
#include <memory>

namespace tavrel {

namespace {

struct CodecContextFree {
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
struct PacketFree {
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
struct FrameFree {
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct ScaleFree {
    void operator()(SwsContext *scale) const { sws_freeContext(scale); }
};

AVCodecID codecOf(ImageFormat format) {
    switch (format) {
    case ImageFormat::Bmp:
        return AV_CODEC_ID_BMP;
    case ImageFormat::Png:
        return AV_CODEC_ID_PNG;
    case ImageFormat::Jpeg:
        return AV_CODEC_ID_MJPEG;
    case ImageFormat::Gif:
        return AV_CODEC_ID_GIF;
    case ImageFormat::Tiff:
        return AV_CODEC_ID_TIFF;
    case ImageFormat::Webp:
        return AV_CODEC_ID_WEBP;
    case ImageFormat::Tga:
        return AV_CODEC_ID_TARGA;
    case ImageFormat::Psd:
        return AV_CODEC_ID_PSD;
    case ImageFormat::Pbm:
        return AV_CODEC_ID_PBM;
    case ImageFormat::Pgm:
        return AV_CODEC_ID_PGM;
    case ImageFormat::Ppm:
        return AV_CODEC_ID_PPM;
    case ImageFormat::Pam:
        return AV_CODEC_ID_PAM;
    case ImageFormat::None:
        break;
    }
    return AV_CODEC_ID_NONE;
}

// The whole file as a packet; an image file of 2 GiB or more is none a packet can hold.
bool readPacket(const std::string &path, AVPacket &packet, std::string &error) {
    std::FILE *file = openForReading(path, error);
    if (!file)
        return false;
    bool read = std::fseek(file, 0, SEEK_END) == 0;
    const long length = read ? std::ftell(file) : -1;
    if (length < 0 || length >= INT_MAX) {
        std::fclose(file);
        error = length < 0 ? failureWithReason(path, "cannot read")
                           : path + ": cannot decode: a file of 2 GiB or more";
        return false;
    }
    read = av_new_packet(&packet, static_cast<int>(length)) == 0 &&
           std::fseek(file, 0, SEEK_SET) == 0 &&
           std::fread(packet.data, 1, static_cast<std::size_t>(length), file) ==
               static_cast<std::size_t>(length);
    if (!read)
        error = failureWithReason(path, "cannot read");
    std::fclose(file);
    return read;
}

bool failed(std::string &error, const std::string &path, const std::string &why) {
    error = path + ": cannot decode: " + why;
    return false;
}

// The picture in 8-bit BGRA; YUV by BT.601, as JPEG and WebP have it.
bool toBgra(const AVFrame &picture, FrameImage &image, std::string &why) {
    const auto format = static_cast<AVPixelFormat>(picture.format);
    if (!sws_isSupportedInput(format)) {
        const char *name = av_get_pix_fmt_name(format);
        why = std::string("its pixel format ") + (name ? name : "?") + " cannot be converted";
        return false;
    }
    std::unique_ptr<SwsContext, ScaleFree> scale(
        sws_getContext(picture.width, picture.height, format, picture.width, picture.height,
                       AV_PIX_FMT_BGRA, SWS_POINT | SWS_ACCURATE_RND, nullptr, nullptr,
                       nullptr)); // not bit-exact: that path takes 5-bit 31 to 248, not 255
    if (!scale) {
        why = "no conversion of its pixels";
        return false;
    }
    const AVPixFmtDescriptor *descriptor = av_pix_fmt_desc_get(format);
    const bool yuv =
        descriptor && !(descriptor->flags & AV_PIX_FMT_FLAG_RGB) && descriptor->nb_components >= 3;
    if (yuv && picture.color_range == AVCOL_RANGE_JPEG) { // a JPEG's full range
        const int *coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
        sws_setColorspaceDetails(scale.get(), coefficients, 1, coefficients, 1, 0, 1 << 16,
                                 1 << 16);
    }
    image.width = picture.width;
    image.height = picture.height;
    image.topRowFirst = true;
    image.pixels.resize(static_cast<std::size_t>(picture.width) *
                        static_cast<std::size_t>(picture.height));
    uint8_t *planes[4] = {reinterpret_cast<uint8_t *>(image.pixels.data())};
    int strides[4] = {picture.width * 4};
    if (sws_scale(scale.get(), picture.data, picture.linesize, 0, picture.height, planes,
                  strides) != picture.height) {
        why = "the conversion of its pixels failed";
        return false;
    }
    return true;
}

bool opaqueEverywhere(const FrameImage &image) {
    return std::all_of(image.pixels.begin(), image.pixels.end(),
                       [](uint32_t pixel) { return pixel >> 24 == 0xFF; });
}

} // namespace

bool decodeImage(const std::string &path, const ImageFileInfo &info, FrameImage &image,
                 bool &hasAlphaChannel, std::string &error) {
    if (info.sizeKnown && !imageSizeTaken(path, info.kind, info.width, info.height, error))
        return false;
    startMediaLog(); // FFmpeg's complaints are kept for the message, off the terminal
    const AVCodec *codec = avcodec_find_decoder(codecOf(info.format));
    if (!codec)
        return failed(error, path, "this FFmpeg has no decoder for " + info.kind);
    std::unique_ptr<AVCodecContext, CodecContextFree> context(avcodec_alloc_context3(codec));
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFree> picture(av_frame_alloc());
    if (!context || !packet || !picture)
        return failed(error, path, "out of memory");
    context->max_pixels = kMaxImagePixels; // refused before a picture is allocated
    context->thread_count = 1;
    MediaLog log;
    attachMediaLog(*context, log);
    if (!readPacket(path, *packet, error))
        return false;

    clearLoggedError(log);
    int code = avcodec_open2(context.get(), codec, nullptr);
    if (code >= 0)
        code = avcodec_send_packet(context.get(), packet.get());
    if (code >= 0)
        code = avcodec_send_packet(context.get(), nullptr); // no more: a decoder with delay ends
    if (code >= 0)
        code = avcodec_receive_frame(context.get(), picture.get());
    if (code == AVERROR_EOF && loggedError(log).empty()) // the decoder took it, and gave nothing
        return failed(error, path, "no picture in it");
    if (code < 0)
        return failed(error, path, mediaErrorText(log, code));
    if (!imageSizeTaken(path, info.kind, picture->width, picture->height, error))
        return false;

    std::string why;
    try {
        if (!toBgra(*picture, image, why))
            return failed(error, path, why);
    } catch (const std::bad_alloc &) {
        return failed(error, path,
                      "no memory for " + sizeText(picture->width, picture->height) + " pixels");
    }
    // As the system's decoder has it: a palette's alpha only where a colour in use has one, no
    // alpha in the fourth byte of a 32-bit BMP without bit fields.
    const AVPixFmtDescriptor *descriptor =
        av_pix_fmt_desc_get(static_cast<AVPixelFormat>(picture->format));
    if (info.fourthByteUnused) {
        for (uint32_t &pixel : image.pixels)
            pixel |= 0xFF000000u;
        hasAlphaChannel = false;
    } else if (picture->format == AV_PIX_FMT_PAL8 || info.format == ImageFormat::Gif) {
        hasAlphaChannel = !opaqueEverywhere(image);
    } else {
        hasAlphaChannel = descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_ALPHA);
    }
    return true;
}

} // namespace tavrel
