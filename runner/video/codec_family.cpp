#include "runner/video/codec_family.h"

namespace tavrel {

namespace {

struct FamilyOfCodec {
    AVCodecID codec;
    const CodecFamily &(*family)();
};

// Codecs whose every key frame starts decoding afresh and whose frames are stored in the order
// they are shown.
const FamilyOfCodec kFamilies[] = {
    {AV_CODEC_ID_PRORES, keyframeFamily},  {AV_CODEC_ID_DNXHD, keyframeFamily},
    {AV_CODEC_ID_MJPEG, keyframeFamily},   {AV_CODEC_ID_FFV1, keyframeFamily},
    {AV_CODEC_ID_HUFFYUV, keyframeFamily}, {AV_CODEC_ID_FFVHUFF, keyframeFamily},
    {AV_CODEC_ID_UTVIDEO, keyframeFamily},
};

} // namespace

const CodecFamily *codecFamilyOf(AVCodecID codec) {
    for (const FamilyOfCodec &row : kFamilies)
        if (row.codec == codec)
            return &row.family();
    return nullptr;
}

} // namespace tavrel
