#include "runner/video/h264_segment_settings.h"

#include <algorithm>

namespace tavrel {

namespace {

// x264's names of the profiles it writes, by profile_idc.
const char *profileName(int profile) {
    switch (profile) {
    case 66:
        return "baseline";
    case 77:
        return "main";
    case 100:
        return "high";
    case 110:
        return "high10";
    case 122:
        return "high422";
    case 244:
        return "high444";
    default:
        return nullptr;
    }
}

std::string levelName(const H264Sps &sps) {
    // Level 1b: level_idc 11 with constraint_set3 in the baseline and main profiles, or 9.
    const bool set3 = (sps.constraints & 0x10) != 0;
    if (sps.level == 9 || (sps.level == 11 && set3 && (sps.profile == 66 || sps.profile == 77)))
        return "1b";
    return std::to_string(sps.level / 10) + "." + std::to_string(sps.level % 10);
}

std::string flag(bool value) {
    return value ? "1" : "0";
}

} // namespace

bool x264SegmentOptions(const H264Sps &sps, const H264Pps &pps, const H264SegmentShape &shape,
                        std::vector<CodecOption> &options, std::string &why) {
    const char *profile = profileName(sps.profile);
    if (!profile) {
        why = "x264 cannot write its profile (profile_idc " + std::to_string(sps.profile) + ")";
        return false;
    }
    if (sps.separateColourPlanes || sps.lumaBits != sps.chromaBits) {
        why = "x264 cannot write its picture format";
        return false;
    }
    // FFmpeg's decoder gives monochrome pictures with chroma: the segments would have it too,
    // a change of format in the middle of the stream that not every player makes.
    if (sps.chromaFormat == 0) {
        why = "its pictures are monochrome, which the segments would not be";
        return false;
    }
    // An intra-only stream's pictures refer to none: every one of the segments' is an IDR.
    const bool intraOnly = sps.maxRefFrames == 0;
    // No more than the input's times leave room for, nor than its sets say it holds back.
    int depth = intraOnly ? 0 : std::min(shape.reorderDepth, 2);
    if (sps.restricted)
        depth = std::min(depth, sps.reorderFrames);
    std::string params = "sps-id=" + std::to_string(shape.setId) +
                         ":stitchable=1:repeat-headers=1:open-gop=0:scenecut=0";
    params += ":keyint=" + std::to_string(intraOnly ? 1 : std::max(shape.keyint, 1));
    params += ":min-keyint=1";
    params += ":ref=" + std::to_string(std::clamp(sps.maxRefFrames, 1, 16));
    // B pictures between references delay by one picture; a pyramid of them by two.
    params += ":bframes=" + std::to_string(depth == 0 ? 0 : 3);
    params += std::string(":b-pyramid=") + (depth >= 2 ? "normal" : "none");
    params += ":cabac=" + flag(pps.cabac);
    params += ":8x8dct=" + flag(pps.transform8x8);
    params += ":weightp=" + std::string(pps.weightedPrediction ? "2" : "0");
    params += ":weightb=" + flag(pps.weightedBipred == 2);
    if (sps.sarWidth > 0 && sps.sarHeight > 0)
        params += ":sar=" + std::to_string(sps.sarWidth) + "/" + std::to_string(sps.sarHeight);
    if (sps.picStruct)
        params += ":pic-struct=1";
    options = {{"profile", profile}, {"level", levelName(sps)}, {"x264-params", params}};
    return true;
}

int freeParameterSetId(const std::vector<H264Sps> &sequenceSets,
                       const std::vector<H264Pps> &pictureSets) {
    for (int id = 31; id >= 0; --id)
        if (!findSps(sequenceSets, id) && !findPps(pictureSets, id))
            return id;
    return -1;
}

} // namespace tavrel
