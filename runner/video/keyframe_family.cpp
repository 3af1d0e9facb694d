// The codecs that cut at every key frame: ProRes, DNxHD and Motion JPEG, whose every frame is
// one, FFV1 and the other lossless codecs, whose key frames start their coding afresh, VP9, whose
// key frames refresh every reference, and any codec whose every packet is a key frame. A segment
// is the frames from a key frame to the next, its pictures encoded with the whole-file job's
// settings (the input's profile, pixel format and quality), each of its packets given the times
// of the input's packet it replaces.

#include "runner/video/codec_family.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavrel {

namespace {

bool startsAtEveryKeyFrame(const AVCodecParameters &, const AVPacket &) {
    return true;
}

// The most frames from one key frame to the next: the segments' encoders keep to it, so that a
// stream of key frames only stays one.
int longestGroup(const PacketIndex &index) {
    int longest = 1, run = 0;
    for (const IndexedPacket &packet : index.packets) {
        run = packet.key ? 1 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

// Codecs whose frames decode without the stream header (extradata): the output keeps the
// input's, whatever the encoder would write (QuickTime's notes on DNxHD, MP4's on VP9).
bool decodesWithoutHeader(AVCodecID codec) {
    return codec == AV_CODEC_ID_PRORES || codec == AV_CODEC_ID_DNXHD ||
           codec == AV_CODEC_ID_MJPEG || codec == AV_CODEC_ID_VP9;
}

// FFmpeg's Motion JPEG encoder writes MPEG-1's intra matrix (zigzag order) times its quantiser,
// over 8, for the AC coefficients.
constexpr uint8_t kIntraMatrix[64] = {
    8,  16, 16, 19, 16, 19, 22, 22, 22, 22, 22, 22, 26, 24, 26, 27, 27, 27, 26, 26, 26, 26,
    27, 27, 27, 29, 29, 29, 34, 34, 34, 29, 29, 29, 27, 27, 29, 29, 32, 32, 34, 34, 37, 38,
    37, 35, 35, 34, 35, 38, 38, 40, 40, 40, 48, 48, 46, 46, 56, 56, 58, 69, 69, 83};

// The quantiser whose table is nearest the luma table of a JPEG picture (the median of the AC
// coefficients' ratios); 0 when it has none.
int jpegQuantiser(const std::vector<uint8_t> &picture) {
    std::size_t at = 2; // after the start of the image
    while (at + 4 <= picture.size() && picture[at] == 0xFF) {
        const uint8_t marker = picture[at + 1];
        const std::size_t length = static_cast<std::size_t>(picture[at + 2] << 8 | picture[at + 3]);
        if (marker == 0xDA || at + 2 + length > picture.size()) // the scan: no table before it
            return 0;
        // A DQT segment: tables of a precision and number byte and 64 values each.
        for (std::size_t table = at + 4; marker == 0xDB && table < at + 2 + length;) {
            const bool wide = picture[table] >> 4;
            const std::size_t size = 1 + 64 * (wide ? 2 : 1);
            if ((picture[table] & 15) == 0 && table + size <= at + 2 + length) {
                std::vector<double> ratios;
                for (std::size_t k = 1; k < 64; ++k) {
                    const std::size_t value =
                        wide ? (picture[table + 1 + 2 * k] << 8 | picture[table + 2 + 2 * k])
                             : picture[table + 1 + k];
                    ratios.push_back(8.0 * static_cast<double>(value) / kIntraMatrix[k]);
                }
                std::nth_element(ratios.begin(), ratios.begin() + 31, ratios.end());
                return std::clamp(static_cast<int>(std::lround(ratios[31])), 1, 31);
            }
            table += size;
        }
        at += 2 + length;
    }
    return 0;
}

bool openEncoder(const SmartSetup &setup, SegmentState &state, std::string &error) {
    std::vector<CodecOption> options = {{"g", std::to_string(longestGroup(setup.index))}};
    // Motion JPEG's quality is in its pictures' tables: the segments' keep to the input's.
    if (setup.input.video->codecpar->codec_id == AV_CODEC_ID_MJPEG)
        if (const int quantiser = jpegQuantiser(setup.index.firstKeyFrame))
            options.emplace_back("global_quality", std::to_string(quantiser * FF_QP2LAMBDA));
    // FFV1 before version 2 says its settings in each key frame, later ones in the stream header.
    const AVCodecParameters &input = *setup.input.video->codecpar;
    if (input.codec_id == AV_CODEC_ID_FFV1 && input.extradata_size == 0)
        options.emplace_back("level", "1");
    return openEncoderAgain(setup.choice, setup.input, setup.container, options, state.encoder,
                            *state.log, error);
}

bool sameBytes(const uint8_t *a, int aSize, const uint8_t *b, int bSize) {
    return aSize == bSize &&
           (aSize == 0 || std::memcmp(a, b, static_cast<std::size_t>(aSize)) == 0);
}

bool streamParameters(const SmartSetup &setup, AVCodecParameters &parameters, std::string &why) {
    const AVCodecParameters &input = *setup.input.video->codecpar;
    for (std::size_t k = 0; k < setup.index.shown.size(); ++k)
        if (setup.index.shown[k] != k) {
            why = "its frames are not stored in the order they are shown";
            return false;
        }
    // An empty packet (AVI's repeat of the frame before) gives the decoder no picture.
    for (const IndexedPacket &packet : setup.index.packets)
        if (packet.size == 0) {
            why = "some of its packets are empty, repeats of the frame before";
            return false;
        }
    // The segments' packets are decoded with the input's stream header (extradata), which
    // must then be the one their encoder writes.
    SegmentState probe;
    std::string error;
    if (!openEncoder(setup, probe, error)) {
        why = error;
        return false;
    }
    const AVCodecContext &encoder = *probe.encoder;
    if (!decodesWithoutHeader(input.codec_id) &&
        !sameBytes(encoder.extradata, encoder.extradata_size, input.extradata,
                   input.extradata_size)) {
        why = std::string("the encoder ") + encoder.codec->name +
              " writes another stream header than the input's, which the copied frames need";
        return false;
    }
    if (avcodec_parameters_copy(&parameters, &input) < 0) {
        why = "no memory for the stream's parameters";
        return false;
    }
    return true;
}

bool rewritePacket(const SmartSetup &, SegmentState &state, AVPacket &packet, std::string &error) {
    if (state.times.empty()) {
        error = std::string("the encoder ") + state.encoder->codec->name +
                " gave more packets than it had pictures";
        return false;
    }
    const PacketTimes times = state.times.front();
    state.times.pop_front();
    packet.pts = times.pts;
    packet.dts = times.dts;
    packet.duration = times.duration;
    return true;
}

const CodecFamily kKeyframeFamily = {"key frames", startsAtEveryKeyFrame, streamParameters,
                                     openEncoder, rewritePacket};

} // namespace

const CodecFamily &keyframeFamily() {
    return kKeyframeFamily;
}

} // namespace tavrel
