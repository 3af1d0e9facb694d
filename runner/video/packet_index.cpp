/*
 * Reads a file's packets without decoding them and records those of one stream in file order,
 * together with an order by display time. The file is opened a second time, apart from any reader
 * the caller has. Callers may use the index only after a true result, as a failed run can leave it
 * partly filled.
 */
#include "runner/video/packet_index.h"

#include "runner/system/media_log.h"

#include <algorithm>
#include <numeric>

namespace tavrel {

namespace {

// The time a packet is shown at: its pts, or where a container gives none, its dts.
int64_t shownAt(const IndexedPacket &packet) {
    return packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
}

} // namespace

bool indexPackets(const std::string &path, int streamIndex, const StartCheck &startsDecoding,
                  bool keyFramesOnly, PacketIndex &index, std::string &error) {
    MediaLog log;
    // Allocated by hand so that the log is attached before opening starts. If opening fails,
    // FFmpeg frees the context itself, which is why InputPtr takes it only afterwards.
    AVFormatContext *opened = avformat_alloc_context();
    if (!opened) {
        error = "no memory to open " + path;
        return false;
    }
    attachMediaLog(*opened, log);
    if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) {
        error = "cannot open " + path + " again";
        return false;
    }
    const InputPtr format(opened);
    if (avformat_find_stream_info(opened, nullptr) < 0 || streamIndex < 0 ||
        static_cast<unsigned>(streamIndex) >= opened->nb_streams) {
        error = "cannot read " + path + " again";
        return false;
    }
    const AVCodecParameters &video = *opened->streams[streamIndex]->codecpar;
    PacketPtr packet(av_packet_alloc());
    if (!packet) {
        error = "no memory for a packet";
        return false;
    }
    index.packets.clear();
    index.firstKeyFrame.clear();
    for (;;) {
        clearLoggedError(log);
        const int result = av_read_frame(opened, packet.get());
        if (result == AVERROR_EOF)
            break;
        if (result < 0) {
            error = "cannot read " + path + ": " + mediaErrorText(log, result);
            return false;
        }
        if (packet->stream_index == streamIndex) {
            IndexedPacket entry;
            entry.pts = packet->pts;
            entry.dts = packet->dts;
            entry.duration = packet->duration;
            entry.size = static_cast<uint32_t>(packet->size);
            entry.key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
            // The check needs the packet's data, so it runs now; the index keeps only the packet's
            // facts.
            entry.start = entry.key && startsDecoding(video, *packet);
            // Stops at the first packet that is not a key frame, without reading the rest and with
            // error untouched.
            if (keyFramesOnly && !entry.key)
                return false;
            // Only the first key frame's bytes are kept.
            if (entry.key && index.firstKeyFrame.empty())
                index.firstKeyFrame.assign(packet->data, packet->data + packet->size);
            index.packets.push_back(entry);
        }
        av_packet_unref(packet.get());
    }
    for (const IndexedPacket &entry : index.packets)
        if (shownAt(entry) == AV_NOPTS_VALUE) {
            error = "its video packets do not all carry times";
            return false;
        }
    // Holds positions in packets, not times: pts 0, 3, 1, 2 in file order give 0, 2, 3, 1. The
    // stable sort keeps packets with equal times in file order.
    index.shown.resize(index.packets.size());
    std::iota(index.shown.begin(), index.shown.end(), 0u);
    std::stable_sort(index.shown.begin(), index.shown.end(), [&](uint32_t a, uint32_t b) {
        return shownAt(index.packets[a]) < shownAt(index.packets[b]);
    });
    return true;
}

} // namespace tavrel
