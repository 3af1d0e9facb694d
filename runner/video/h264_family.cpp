// H.264: segments cut at IDR pictures, the only ones after which no picture refers to one
// before (an I picture with a recovery point may be followed by pictures that do). Each segment
// is encoded by x264 with the input's profile, level and coding tools (h264_segment_settings.h)
// under parameter sets of an id that none of the input's has, so that the decoder keeps both:
// the output's stream header (avcC or Annex B) holds the input's sets and the segments', and
// every segment's IDR picture carries its sets in-band too, for a player that starts there.
// Every segment packet keeps its picture's time and takes the decode time of the input's packet
// at its place, which keeps them rising across both joins: x264 holds back no more pictures
// than the input's decode times leave room for.

#include "runner/video/codec_family.h"
#include "runner/video/h264_idr_reader.h"
#include "runner/video/h264_packets.h"
#include "runner/video/h264_segment_settings.h"
#include "runner/video/h264_slice_header.h"
#include "runner/video/h264_stream_headers.h"

#include <algorithm>
#include <cstring>

namespace tavrel {

namespace {

NalFraming framingOf(const AVCodecParameters &video) {
    if (video.extradata_size >= 7 && video.extradata[0] == 1)
        return NalFraming{(video.extradata[4] & 3) + 1};
    return NalFraming{0};
}

bool startsDecoding(const AVCodecParameters &video, const AVPacket &packet) {
    return isIdrPacket(packet.data, static_cast<size_t>(packet.size), framingOf(video));
}

// The input's stream header and the parameter sets in it.
struct InputSets {
    H264StreamHeaders headers;
    std::vector<H264Sps> sequence;
    std::vector<H264Pps> picture;
};

bool readInputSets(const AVCodecParameters &video, InputSets &sets, std::string &why) {
    if (!readStreamHeaders(video.extradata, static_cast<size_t>(video.extradata_size),
                           sets.headers)) {
        why = "its stream header cannot be read";
        return false;
    }
    std::vector<NalUnit> units;
    for (const auto *list : {&sets.headers.sequenceSets, &sets.headers.pictureSets})
        for (const std::vector<uint8_t> &set : *list)
            units.push_back({set.data(), set.size()});
    if (!takeParameterSets(units, sets.sequence, sets.picture)) {
        why = "its parameter sets cannot be read";
        return false;
    }
    if (sets.picture.empty()) {
        why = "its stream header holds no parameter sets";
        return false;
    }
    return true;
}

uint32_t longestSegment(const std::vector<Segment> &segments) {
    uint32_t longest = 1;
    for (const Segment &segment : segments)
        longest = std::max(longest, segment.endPacket - segment.firstPacket);
    return longest;
}

// The most pictures a segment's encoder may hold back: the k-th packet of a segment whose
// encoder holds back d pictures shows a picture no earlier than the (k - d)-th of the segment,
// and takes the decode time of the input's k-th packet, which must not be later.
int reorderRoom(const PacketIndex &index, const std::vector<Segment> &segments) {
    std::vector<int64_t> shown; // every picture's time, in presentation order
    shown.reserve(index.shown.size());
    for (uint32_t packet : index.shown)
        shown.push_back(index.packets[packet].pts);
    int room = 2;
    for (const Segment &segment : segments)
        for (uint32_t k = segment.firstPacket; k < segment.endPacket; ++k) {
            const int64_t dts = index.packets[k].dts;
            if (dts == AV_NOPTS_VALUE)
                continue;
            const auto before = std::lower_bound(shown.begin(), shown.end(), dts) - shown.begin();
            room = static_cast<int>(std::min<int64_t>(room, static_cast<int64_t>(k) - before));
        }
    return std::max(room, 0);
}

bool segmentOptions(const SmartSetup &setup, const InputSets &sets,
                    std::vector<CodecOption> &options, std::string &why) {
    const H264Pps &pps = sets.picture.front();
    const H264Sps *sps = findSps(sets.sequence, pps.spsId);
    const int id = freeParameterSetId(sets.sequence, sets.picture);
    if (id < 0) {
        why = "it uses every id of parameter sets";
        return false;
    }
    const H264SegmentShape shape{reorderRoom(setup.index, setup.segments),
                                 static_cast<int>(longestSegment(setup.segments)), id};
    return x264SegmentOptions(*sps, pps, shape, options, why);
}

bool streamParameters(const SmartSetup &setup, AVCodecParameters &parameters, std::string &why) {
    const AVCodecParameters &input = *setup.input.video->codecpar;
    const char *encoder = setup.choice.encoder->codec->name;
    if (std::strcmp(encoder, "libx264") != 0) {
        why = std::string("its segments are encoded with libx264, not ") + encoder;
        return false;
    }
    InputSets sets;
    std::vector<CodecOption> options;
    if (!readInputSets(input, sets, why) || !segmentOptions(setup, sets, options, why))
        return false;
    const int lengthSize = sets.headers.framing.lengthSize;
    if (lengthSize == 1 || lengthSize == 2) {
        why = "its packets give the sizes of their units in " + std::to_string(lengthSize) +
              (lengthSize == 1 ? " byte" : " bytes") + ", too few for those x264 writes";
        return false;
    }
    // Every segment's encoder has the same options, so writes the same sets as this one.
    options.emplace_back("flags", "+global_header");
    EncoderPtr trial;
    MediaLog log;
    if (!openEncoderAgain(setup.choice, setup.input, setup.container, options, trial, log, why))
        return false;
    H264StreamHeaders segment;
    if (!readStreamHeaders(trial->extradata, static_cast<size_t>(trial->extradata_size), segment) ||
        segment.sequenceSets.empty() || segment.pictureSets.empty()) {
        why = "x264 wrote no parameter sets";
        return false;
    }
    H264StreamHeaders headers = sets.headers;
    for (const std::vector<uint8_t> &set : segment.sequenceSets)
        headers.sequenceSets.push_back(set);
    for (const std::vector<uint8_t> &set : segment.pictureSets)
        headers.pictureSets.push_back(set);
    if (headers.sequenceSets.size() > 31 || headers.pictureSets.size() > 255) {
        why = "its stream header holds too many parameter sets for another";
        return false;
    }
    const std::vector<uint8_t> bytes = streamHeaderBytes(headers);

    if (avcodec_parameters_copy(&parameters, &input) < 0) {
        why = "no memory for the stream's parameters";
        return false;
    }
    av_freep(&parameters.extradata);
    parameters.extradata_size = 0;
    parameters.extradata =
        static_cast<uint8_t *>(av_mallocz(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!parameters.extradata) {
        why = "no memory for the stream's parameters";
        return false;
    }
    std::memcpy(parameters.extradata, bytes.data(), bytes.size());
    parameters.extradata_size = static_cast<int>(bytes.size());
    return true;
}

bool openSegmentEncoder(const SmartSetup &setup, SegmentState &state, std::string &error) {
    InputSets sets;
    std::vector<CodecOption> options;
    if (!readInputSets(*setup.input.video->codecpar, sets, error) ||
        !segmentOptions(setup, sets, options, error))
        return false;
    return openEncoderAgain(setup.choice, setup.input, setup.container, options, state.encoder,
                            *state.log, error);
}

// The idr_pic_id the segment's k-th packet, an IDR picture with id own, gets: own unless the
// input's IDR picture right before or after it in decode order has it too.
int idrPicIdFor(const SmartSetup &setup, const InputSets &sets, const Segment &segment, uint32_t k,
                int own) {
    const PacketIndex &index = setup.index;
    const auto neighbour = [&](uint32_t packet) {
        return idrPicIdAt(setup.input.path, setup.input.video->index, index.packets[packet].pts,
                          sets.headers.framing, sets.sequence, sets.picture);
    };
    int before = -1, after = -1;
    if (k == segment.firstPacket && k > 0 && index.packets[k - 1].start)
        before = neighbour(k - 1);
    if (k + 1 == segment.endPacket && segment.endPacket < index.packets.size())
        after = neighbour(segment.endPacket);
    if (own != before && own != after)
        return own;
    // x264 numbers its own 0 and 1 by turns: an id from 2 meets none of them, and one from 4
    // at a segment's end not that of its start either.
    int id = k == segment.firstPacket ? 2 : 4;
    while (id == before || id == after)
        ++id;
    return id;
}

bool rewritePacket(const SmartSetup &setup, SegmentState &state, AVPacket &packet,
                   std::string &error) {
    if (state.times.empty()) {
        error = "x264 gave more packets than it had pictures";
        return false;
    }
    const PacketTimes times = state.times.front();
    state.times.pop_front();
    packet.pts = av_rescale_q(packet.pts, state.encoder->time_base, setup.input.video->time_base);
    packet.dts = times.dts;
    packet.duration = times.duration;

    InputSets sets;
    if (!readInputSets(*setup.input.video->codecpar, sets, error))
        return false;
    const auto size = static_cast<size_t>(packet.size);
    int id = -1;
    if (isIdrPacket(packet.data, size, NalFraming{0})) {
        std::vector<NalUnit> units;
        splitNalUnits(packet.data, size, NalFraming{0}, units);
        std::vector<H264Sps> sequence = sets.sequence;
        std::vector<H264Pps> picture = sets.picture;
        H264SliceStart slice;
        if (!takeParameterSets(units, sequence, picture) ||
            !firstSliceOf(units, sequence, picture, slice)) {
            error = "x264 wrote a slice that cannot be read";
            return false;
        }
        const uint32_t k = state.segment->firstPacket + static_cast<uint32_t>(state.packetsWritten);
        const int wanted = idrPicIdFor(setup, sets, *state.segment, k, slice.idrPicId);
        id = wanted == slice.idrPicId ? -1 : wanted;
    }
    std::vector<uint8_t> bytes;
    if (!reframePacket(packet.data, size, sets.headers.framing, id, sets.sequence, sets.picture,
                       bytes)) {
        error = "x264's packet cannot be put into the stream's framing";
        return false;
    }
    PacketPtr reframed(av_packet_alloc());
    if (!reframed || av_new_packet(reframed.get(), static_cast<int>(bytes.size())) < 0 ||
        av_packet_copy_props(reframed.get(), &packet) < 0) {
        error = "no memory for a packet";
        return false;
    }
    std::memcpy(reframed->data, bytes.data(), bytes.size());
    av_packet_unref(&packet);
    av_packet_move_ref(&packet, reframed.get());
    return true;
}

const CodecFamily kH264Family = {"H.264", startsDecoding, streamParameters, openSegmentEncoder,
                                 rewritePacket};

} // namespace

const CodecFamily &h264Family() {
    return kH264Family;
}

} // namespace tavrel
