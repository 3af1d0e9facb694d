#pragma once

// Whether a video job can be the smart one, and its plan: the codec family, the packets
// indexed, the segments to encode again and the output's video stream.

#include "runner/video/codec_family.h"
#include "runner/video/media_job.h"

#include <memory>
#include <string>
#include <vector>

namespace tavrel {

struct ParametersFree {
    void operator()(AVCodecParameters *parameters) const { avcodec_parameters_free(&parameters); }
};

struct SmartJob {
    const CodecFamily *family = nullptr;
    PacketIndex index;
    std::vector<Segment> segments;
    std::unique_ptr<AVCodecParameters, ParametersFree> parameters; // of the output's video
    uint64_t reencodedFrames = 0;
};

// False when the whole video goes through the encoder: why then says so in a line for the user,
// or is empty where there is nothing to say: the job writes another codec than the input's, as
// the command line asked or the output's format needs, or the filter may change a frame of every
// group of pictures.
bool chooseSmartJob(const MediaJob &job, const MediaInput &input, const AVOutputFormat &container,
                    const EncoderChoice &choice, SmartJob &smart, std::string &why);

// "frames 250 to 499 re-encoded, the other 14750 frames copied", in source frame numbers.
std::string smartJobText(const SmartJob &smart, uint32_t firstSourceFrame);

// "250 re-encoded, 14750 copied".
std::string smartJobCounts(const SmartJob &smart);

} // namespace tavrel
