/*
 * Opens the file a second time, seeks to the wanted time and reads forward until a packet of the
 * chosen stream carries exactly that timestamp. That packet is split into units, the parameter
 * sets it carries are merged with the caller's, and its first slice's header is parsed against the
 * result.
 */
#include "runner/video/h264_idr_reader.h"

#include "runner/video/h264_packets.h"
#include "runner/video/h264_slice_header.h"
#include "runner/video/media_handles.h"

namespace tavrel {

namespace {

// How many packets of the stream after the place a seek lands the picture may lie.
constexpr int kPacketsAfterSeek = 2000;

} // namespace

int idrPicIdAt(const std::string &path, int streamIndex, int64_t pts, NalFraming framing,
               const std::vector<H264Sps> &sequenceSets, const std::vector<H264Pps> &pictureSets) {
    AVFormatContext *opened = nullptr;
    if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0)
        return -1;
    InputPtr format(opened);
    if (streamIndex < 0 || static_cast<unsigned>(streamIndex) >= format->nb_streams)
        return -1;
    // When the seek to pts is refused, the second one asks for the earliest point, so reading can
    // still reach the picture.
    if (av_seek_frame(format.get(), streamIndex, pts, AVSEEK_FLAG_BACKWARD) < 0)
        av_seek_frame(format.get(), streamIndex, INT64_MIN, AVSEEK_FLAG_BACKWARD);
    PacketPtr packet(av_packet_alloc());
    if (!packet)
        return -1;
    // Only the chosen stream's packets count towards the limit, as read grows after the filter;
    // the unref sits in the loop's step so that continue releases the packet too.
    for (int read = 0; read < kPacketsAfterSeek && av_read_frame(format.get(), packet.get()) >= 0;
         av_packet_unref(packet.get())) {
        if (packet->stream_index != streamIndex)
            continue;
        ++read;
        if (packet->pts != pts)
            continue;
        std::vector<NalUnit> units;
        // Copies, so sets found in the packet never reach the caller's.
        std::vector<H264Sps> sequence = sequenceSets;
        std::vector<H264Pps> picture = pictureSets;
        H264SliceStart slice;
        const bool parsed =
            splitNalUnits(packet->data, static_cast<size_t>(packet->size), framing, units) &&
            takeParameterSets(units, sequence, picture) &&
            firstSliceOf(units, sequence, picture, slice);
        av_packet_unref(packet.get());
        return parsed ? slice.idrPicId : -1;
    }
    return -1;
}

} // namespace tavrel
