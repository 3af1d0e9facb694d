#include "runner/video/encoder_table.h"

extern "C" {
#include <libavutil/avstring.h>
}

#include <algorithm>
#include <cstring>

namespace tavrel {

namespace {

// A fixed quantiser, for the encoders that have no constant quality factor.
const std::string kFixedQuantiser = std::to_string(2 * FF_QP2LAMBDA);

// The qualities are those at which each encoder's pictures of a test clip came out as close to
// the source (SSIM and PSNR) as x264's at CRF 18; the speeds those nearest x264's medium.
const std::vector<EncoderSettings> kEncoders = {
    {"libx264",
     {{"crf", "18"}, {"preset", "medium"}},
     {{FF_PROFILE_H264_BASELINE, "baseline"},
      {FF_PROFILE_H264_CONSTRAINED_BASELINE, "baseline"},
      {FF_PROFILE_H264_MAIN, "main"},
      {FF_PROFILE_H264_HIGH, "high"}},
     kKeepsLevel | kCodesFields,
     0,
     {{"x264-params", "bff=1"}}},
    // x265 writes its own lines to the terminal; the runner's message says why a run failed.
    {"libx265", {{"crf", "18"}, {"preset", "medium"}, {"x265-params", "log-level=none"}}},
    {"libvpx-vp9",
     {{"crf", "20"}, {"b", "0"}, {"deadline", "good"}, {"cpu-used", "4"}, {"row-mt", "1"}}},
    {"libsvtav1", {{"crf", "16"}, {"preset", "8"}}, {}, kEvenSides, 64},
    {"libaom-av1", {{"crf", "22"}, {"b", "0"}, {"cpu-used", "6"}, {"row-mt", "1"}}},
    // Its profiles are its quality.
    {"prores_ks",
     {},
     {{FF_PROFILE_PRORES_PROXY, "proxy"},
      {FF_PROFILE_PRORES_LT, "lt"},
      {FF_PROFILE_PRORES_STANDARD, "standard"},
      {FF_PROFILE_PRORES_HQ, "hq"},
      {FF_PROFILE_PRORES_4444, "4444"},
      {FF_PROFILE_PRORES_XQ, "4444xq"}},
     kCodesFields},
    {"mpeg2video",
     {{"flags", "+qscale"}, {"global_quality", kFixedQuantiser}, {"bf", "2"}},
     {},
     kCodesFields | kCountsFrames},
    {"mjpeg", {{"flags", "+qscale"}, {"global_quality", kFixedQuantiser}}},
    // Lossless; version 3 codes slices on every core.
    {"ffv1", {{"level", "3"}}},
    // DNxHD's profile and bit rate are its quality; DNxHR's its profile.
    {"dnxhd",
     {},
     {{FF_PROFILE_DNXHD, "dnxhd"},
      {FF_PROFILE_DNXHR_LB, "dnxhr_lb"},
      {FF_PROFILE_DNXHR_SQ, "dnxhr_sq"},
      {FF_PROFILE_DNXHR_HQ, "dnxhr_hq"},
      {FF_PROFILE_DNXHR_HQX, "dnxhr_hqx"},
      {FF_PROFILE_DNXHR_444, "dnxhr_444"}},
     kCodesFields},
    {"huffyuv"},
    {"ffvhuff"},
    {"utvideo"},
};

struct CodecEncoders {
    AVCodecID codec;
    std::vector<const char *> encoders;
};

const std::vector<CodecEncoders> kCodecEncoders = {
    {AV_CODEC_ID_H264, {"libx264"}},
    {AV_CODEC_ID_HEVC, {"libx265"}},
    {AV_CODEC_ID_VP9, {"libvpx-vp9"}},
    // SVT-AV1 is the faster; libaom takes every size and chroma format.
    {AV_CODEC_ID_AV1, {"libsvtav1", "libaom-av1"}},
    {AV_CODEC_ID_PRORES, {"prores_ks"}},
    {AV_CODEC_ID_MPEG2VIDEO, {"mpeg2video"}},
    {AV_CODEC_ID_MJPEG, {"mjpeg"}},
    {AV_CODEC_ID_FFV1, {"ffv1"}},
    {AV_CODEC_ID_DNXHD, {"dnxhd"}},
    {AV_CODEC_ID_HUFFYUV, {"huffyuv", "ffvhuff"}},
    {AV_CODEC_ID_FFVHUFF, {"ffvhuff"}},
    {AV_CODEC_ID_UTVIDEO, {"utvideo"}},
};

struct ContainerVideo {
    const char *muxers;                  // FFmpeg's names, comma-separated
    AVCodecID usual = AV_CODEC_ID_NONE;  // AV_CODEC_ID_NONE: H.264
    std::vector<AVCodecID> holds = {};   // where the muxer does not say
    std::vector<AVCodecID> refuses = {}; // where the muxer says so but will not write them
    bool countsFrames = false;           // knows no times: one picture follows the other
};

const std::vector<ContainerVideo> kContainers = {
    {"webm", AV_CODEC_ID_VP9},
    {"mpegts",
     AV_CODEC_ID_NONE,
     {AV_CODEC_ID_H264, AV_CODEC_ID_HEVC, AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_MPEG1VIDEO}},
    {"mpeg,vob,dvd,svcd", AV_CODEC_ID_MPEG2VIDEO, {AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_MPEG1VIDEO}},
    {"mxf", AV_CODEC_ID_MPEG2VIDEO, {AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_DNXHD}, {}, true},
    // QuickTime leaves VP9 and AV1 to MP4.
    {"mov", AV_CODEC_ID_NONE, {}, {AV_CODEC_ID_VP9, AV_CODEC_ID_AV1}},
    {"avi", AV_CODEC_ID_NONE, {}, {}, true},
};

const ContainerVideo *containerVideo(const AVOutputFormat &container) {
    for (const ContainerVideo &row : kContainers)
        if (av_match_name(container.name, row.muxers))
            return &row;
    return nullptr;
}

constexpr char kQuickTimeMuxers[] = "mov,mp4,ismv,ipod,3gp,3g2,psp,f4v";
constexpr char kFieldOrderMuxers[] = "matroska,mov,mp4";

} // namespace

const std::vector<EncoderSettings> &encoderTable() {
    return kEncoders;
}

const EncoderSettings *encoderSettings(const char *encoder) {
    for (const EncoderSettings &row : kEncoders)
        if (std::strcmp(row.encoder, encoder) == 0)
            return &row;
    return nullptr;
}

const std::vector<const char *> *encodersOf(AVCodecID codec) {
    for (const CodecEncoders &row : kCodecEncoders)
        if (row.codec == codec)
            return &row.encoders;
    return nullptr;
}

AVCodecID usualCodecOf(const AVOutputFormat &container) {
    const ContainerVideo *row = containerVideo(container);
    return row ? row->usual : AV_CODEC_ID_NONE;
}

bool containerHolds(const AVOutputFormat &container, AVCodecID codec) {
    if (container.video_codec == AV_CODEC_ID_NONE)
        return false;
    const ContainerVideo *row = containerVideo(container);
    const auto listed = [&](const std::vector<AVCodecID> &codecs) {
        return std::find(codecs.begin(), codecs.end(), codec) != codecs.end();
    };
    if (row && listed(row->refuses))
        return false;
    const int answer = avformat_query_codec(&container, codec, FF_COMPLIANCE_NORMAL);
    if (answer >= 0)
        return answer == 1;
    return codec == container.video_codec || (row && listed(row->holds));
}

bool countsFrames(const AVOutputFormat &container) {
    const ContainerVideo *row = containerVideo(container);
    return row && row->countsFrames;
}

bool keepsFieldOrder(const AVOutputFormat &container) {
    return av_match_name(container.name, kFieldOrderMuxers);
}

uint32_t preferredCodecTag(const AVOutputFormat &container, AVCodecID codec) {
    if (!av_match_name(container.name, kQuickTimeMuxers))
        return 0;
    switch (codec) {
    case AV_CODEC_ID_H264:
        return MKTAG('a', 'v', 'c', '1');
    case AV_CODEC_ID_HEVC:
        return MKTAG('h', 'v', 'c', '1');
    default:
        return 0;
    }
}

} // namespace tavrel
