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
    {AV_CODEC_ID_PRORES, keyframeFamily},  {AV_CODEC_ID_DNXHD, keyframeFamily},
    {AV_CODEC_ID_MJPEG, keyframeFamily},   {AV_CODEC_ID_FFV1, keyframeFamily},
    {AV_CODEC_ID_HUFFYUV, keyframeFamily}, {AV_CODEC_ID_FFVHUFF, keyframeFamily},
    {AV_CODEC_ID_UTVIDEO, keyframeFamily}, {AV_CODEC_ID_VP9, keyframeFamily},
};

} // namespace

const CodecFamily *codecFamilyOf(AVCodecID codec) {
    for (const FamilyOfCodec &row : kFamilies)
        if (row.codec == codec)
            return &row.family();
    return nullptr;
}

} // namespace tavrel
