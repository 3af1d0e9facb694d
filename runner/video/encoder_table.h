#pragma once

// What the video job encodes with when --codec does not say: for each codec a video comes in,
// the encoders that write that codec again, and for each encoder the settings that keep the
// input's look (a visually lossless quality, the input's profile where the encoder takes one).
// Plain data, so that whatever writes video again finds the same choices here.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <string>
#include <utility>
#include <vector>

namespace tavrel {

using CodecOption = std::pair<std::string, std::string>; // key, value

// FFmpeg's number of a profile of the input's codec, and the value of the encoder's "profile"
// option that writes it.
struct ProfileName {
    int profile;
    const char *option;
};

enum EncoderTrait : unsigned {
    kKeepsLevel = 1,   // gets the input's level, as its "level" option
    kCodesFields = 2,  // codes interlaced pictures as fields (interlaced DCT and motion)
    kCountsFrames = 4, // its time base is one frame
    kEvenSides = 8,    // takes only even widths and heights
};

struct EncoderSettings {
    const char *encoder;                   // FFmpeg's name
    std::vector<CodecOption> options = {}; // before the user's --codec-option
    // The input's profile, when the input is of the encoder's codec. Empty: the encoder takes
    // the profile from the pixel format, as the input's was.
    std::vector<ProfileName> profiles = {};
    unsigned traits = 0;  // EncoderTrait
    int smallestSide = 0; // the least width and height it takes
    // For interlaced pictures whose bottom field comes first, where the encoder does not take
    // that from the pictures.
    std::vector<CodecOption> bottomFieldFirst = {};
};

// Every encoder of the table, the codecs in the order of encodersOf's table.
const std::vector<EncoderSettings> &encoderTable();

// The settings of an encoder of the table; null for any other, which gets none.
const EncoderSettings *encoderSettings(const char *encoder);

// The encoders that write a codec, in the order they are preferred; null when the table has
// none for it.
const std::vector<const char *> *encodersOf(AVCodecID codec);

// The codec written into a container that cannot hold the input's, where it is not H.264.
AVCodecID usualCodecOf(const AVOutputFormat &container);

// True when the container holds video of this codec. A muxer that does not say is taken to
// hold its own default codec and, for a few, those listed here.
bool containerHolds(const AVOutputFormat &container, AVCodecID codec);

// True for a container that knows no times, only pictures one after the other at the frame
// rate: its encoder counts time in frames.
bool countsFrames(const AVOutputFormat &container);

// True for a container that says the field order of interlaced video.
bool keepsFieldOrder(const AVOutputFormat &container);

// The codec tag that players look for, where the container's own choice would differ: H.264 in
// QuickTime and MP4 is avc1, HEVC hvc1 (its parameter sets in the sample description). 0: the
// container's own.
uint32_t preferredCodecTag(const AVOutputFormat &container, AVCodecID codec);

} // namespace tavrel
