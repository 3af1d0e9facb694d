#include "runner/video/codec_family.h"

namespace tavrel {

namespace {

struct FamilyOfCodec {
    AVCodecID codec;
    const CodecFamily &(*family)();
};

// Codecs whose every key frame starts decoding afresh and whose frames are stored in the order
// they are shown (VP9's hidden frames travel inside the packet of the next one shown).
const FamilyOfCodec kFamilies[] = {
    {AV_CODEC_ID_PRORES, keyframeFamily},
    {AV_CODEC_ID_DNXHD, keyframeFamily},
    {AV_CODEC_ID_MJPEG, keyframeFamily},
    {AV_CODEC_ID_FFV1, keyframeFamily},
    {AV_CODEC_ID_HUFFYUV, keyframeFamily},
    {AV_CODEC_ID_FFVHUFF, keyframeFamily},
    {AV_CODEC_ID_UTVIDEO, keyframeFamily},
    {AV_CODEC_ID_VP9, keyframeFamily},
    // Cut at IDR pictures, the segments given parameter sets of their own.
    {AV_CODEC_ID_H264, h264Family},
};

struct UncutCodec {
    AVCodecID codec;
    const char *why;
};

const UncutCodec kUncut[] = {
    {AV_CODEC_ID_HEVC, "x265 numbers its parameter sets 0, as the input's are, so the copied "
                       "frames would be decoded with the segments' sets"},
};

} // namespace

const CodecFamily *codecFamilyOf(AVCodecID codec) {
    for (const FamilyOfCodec &row : kFamilies)
        if (row.codec == codec)
            return &row.family();
    return nullptr;
}

const char *whyNotCut(AVCodecID codec) {
    for (const UncutCodec &row : kUncut)
        if (row.codec == codec)
            return row.why;
    return nullptr;
}

} // namespace tavrel
