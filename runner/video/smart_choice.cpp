/*
 * Decides whether a job can re-encode only the segments around its changeable frames and copy the
 * other packets, and puts the resulting plan into words. chooseSmartJob makes the cheap checks
 * first, then reads the packet index, plans the segments on it and lets the codec family fill in
 * the stream's parameters. The first step that fails ends it with false, and why stays empty where
 * there is nothing to explain. The plan is filled in along the way, so it holds only after true,
 * and it must come in fresh because the frame count is added to.
 */
#include "runner/video/smart_choice.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <algorithm>

namespace tavrel {

namespace {

std::string formatName(int format) {
    const char *name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(format));
    return name ? name : "?";
}

// The input's frames (from 0) that the changeable source frames are; first > last for none.
void inputFrames(const MediaJob &job, uint64_t &first, uint64_t &last) {
    // With a first source frame of 100, changeable frames 90 to 120 become 0 to 20, and 110 to 120
    // become 10 to 20. Frames 90 to 99 give none, and that early return also keeps the
    // subtractions below from wrapping.
    const ChangeableFrames &frames = job.changeable;
    first = 1;
    last = 0;
    if (frames.first > frames.last || frames.last < job.firstSourceFrame)
        return;
    first = std::max(frames.first, job.firstSourceFrame) - job.firstSourceFrame;
    last = frames.last - job.firstSourceFrame;
}

} // namespace

bool chooseSmartJob(const MediaJob &job, const MediaInput &input, const AVOutputFormat &container,
                    const EncoderChoice &choice, SmartJob &smart, std::string &why) {
    why.clear();
    const AVCodecParameters &video = *input.video->codecpar;
    const AVCodecContext &encoder = *choice.encoder;
    if (encoder.codec_id != video.codec_id)
        return false;
    // Copied and re-encoded packets share one stream, so their pictures need the same pixel
    // format.
    if (choice.picture.pixelFormat != input.decoder->pix_fmt) {
        why = std::string("the encoder ") + encoder.codec->name + " gets " +
              formatName(choice.picture.pixelFormat) + " pictures, the input's are " +
              formatName(input.decoder->pix_fmt);
        return false;
    }
    if (job.changeable.all) // as if the window held every frame: nothing to say
        return false;
    if (!input.format->pb || !(input.format->pb->seekable & AVIO_SEEKABLE_NORMAL)) {
        why = input.path + " cannot be read twice, as a pipe cannot, to find its packets first";
        return false;
    }
    if (const char *reason = whyNotCut(video.codec_id)) {
        why = reason;
        return false;
    }
    const CodecFamily *family = codecFamilyOf(video.codec_id);
    const CodecFamily &keyframes = keyframeFamily();
    // A codec of no family of its own is cut only where every frame is a key frame.
    std::string error;
    if (!indexPackets(input.path, input.video->index,
                      family ? family->startsDecoding : keyframes.startsDecoding, !family,
                      smart.index, error)) {
        // An empty error means that the reading stopped at a packet that is no key frame, which
        // happens only for a codec without a family; otherwise the error tells why the index could
        // not be made.
        why = error.empty() ? std::string("the runner cuts no ") +
                                  avcodec_get_name(video.codec_id) + " video between its key frames"
                            : input.path + ": " + error;
        return false;
    }
    if (!family)
        family = &keyframes;
    smart.family = family;
    // Source frame numbers that wrap past the last one would make two windows: none is cut.
    const std::size_t packets = smart.index.packets.size();
    // Computed in 64 bits, so that the sum itself cannot wrap. From source frame 4294967290, 6
    // packets still fit and 7 do not.
    if (job.firstSourceFrame + uint64_t{packets} > uint64_t{UINT32_MAX} + 1)
        return false;
    uint64_t first = 0, last = 0;
    inputFrames(job, first, last);
    if (!planSegments(smart.index, first, last, smart.segments, why))
        return false;
    // endFrame is one past the segment's last frame.
    for (const Segment &segment : smart.segments)
        smart.reencodedFrames += segment.endFrame - segment.firstFrame;
    // With every frame re-encoded there is nothing left to copy. Of 300 frames with a window of
    // 100 to 199, the reason names frame 199, as the end is looked at before the beginning; a
    // window of 0 to 299 leaves why empty.
    if (packets > 0 && smart.reencodedFrames == packets) {
        // The window takes in every group: it spans the file, or it leaves frames in a group
        // with its own that no place where decoding begins sets apart.
        if (last + 1 < packets)
            why = "no frame after frame " + std::to_string(last) + " where decoding can begin";
        else if (first > 0)
            why = "no frame from frame 1 to frame " + std::to_string(first) +
                  " where decoding can begin";
        const std::vector<IndexedPacket> &indexed = smart.index.packets;
        if (!why.empty() && std::any_of(indexed.begin(), indexed.end(),
                                        [](const IndexedPacket &p) { return p.key && !p.start; }))
            why += " (its other key frames do not start decoding afresh)";
        return false;
    }
    smart.parameters.reset(avcodec_parameters_alloc());
    if (!smart.parameters) {
        why = "no memory for the stream's parameters";
        return false;
    }
    const SmartSetup setup{input, container, choice, smart.index, smart.segments};
    // The family has the last word: it can still refuse, and gets why to say so.
    return family->streamParameters(setup, *smart.parameters, why);
}

// For a first source frame of 1 and segments 0 to 9, 20 and 30 to 39 of 100 packets, this gives
// "frames 1 to 10, 21 and 31 to 40 re-encoded, the other 79 frames copied".
std::string smartJobText(const SmartJob &smart, uint32_t firstSourceFrame) {
    std::string ranges;
    for (std::size_t k = 0; k < smart.segments.size(); ++k) {
        const Segment &segment = smart.segments[k];
        const uint64_t first = uint64_t{firstSourceFrame} + segment.firstFrame;
        const uint64_t last = uint64_t{firstSourceFrame} + segment.endFrame - 1;
        // Nothing goes before the first range, "and" before the last, and a comma before those
        // between.
        ranges += k == 0 ? "" : k + 1 == smart.segments.size() ? " and " : ", ";
        ranges += first == last ? std::to_string(first)
                                : std::to_string(first) + " to " + std::to_string(last);
    }
    const uint64_t copied = smart.index.packets.size() - smart.reencodedFrames;
    const std::string copiedText = std::to_string(copied) + (copied == 1 ? " frame" : " frames");
    if (smart.segments.empty())
        return "no frame re-encoded, all " + copiedText + " copied";
    // The singular needs both a single segment and a single frame in it.
    const bool one = smart.segments.size() == 1 &&
                     smart.segments[0].endFrame - smart.segments[0].firstFrame == 1;
    return (one ? "frame " : "frames ") + ranges + " re-encoded, the other " + copiedText +
           " copied";
}

std::string smartJobCounts(const SmartJob &smart) {
    return std::to_string(smart.reencodedFrames) + " re-encoded, " +
           std::to_string(smart.index.packets.size() - smart.reencodedFrames) + " copied";
}

} // namespace tavrel
