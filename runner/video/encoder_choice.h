#pragma once

// Which encoder writes the video job's pictures, in which pixel format and with which settings:
// the one --codec names, or else one of the input's own codec, else of the container's usual
// codec, else H.264, each only where the output's container holds its codec (encoder_table.h
// has the encoders and their settings). The encoder is opened here, before anything is
// written, so that a size or an option it does not take is told first.

#include "runner/system/media_log.h"
#include "runner/video/encoder_table.h"
#include "runner/video/media_handles.h"
#include "runner/video/media_input.h"
#include "runner/video/picture_conversion.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrel {

// Frees an encoder. SVT-AV1 never returns from closing an encoder that has had no picture, so
// that one gets a blank picture and the end of its input first.
struct EncoderClose {
    void operator()(AVCodecContext *encoder) const;
};
using EncoderPtr = std::unique_ptr<AVCodecContext, EncoderClose>;

struct EncoderRequest {
    std::string output;               // the output's name, for messages
    std::string codec;                // --codec; empty: the default for the input
    std::vector<CodecOption> options; // --codec-option, in order; pix_fmt is the runner's own
};

struct EncoderChoice {
    std::unique_ptr<MediaLog> log = std::make_unique<MediaLog>(); // the encoder's
    EncoderPtr encoder;                                           // open
    PictureFormat picture;                                        // of the pictures it takes
    std::vector<CodecOption> options; // it was opened with, the table's and the input's
    std::vector<CodecOption> asked;   // and then the user's
    std::vector<std::string> warnings;
};

bool chooseEncoder(const AVOutputFormat &container, const MediaInput &input,
                   const EncoderRequest &request, EncoderChoice &choice, std::string &error);

// Another encoder like the chosen one, with more options between its own and the user's.
bool openEncoderAgain(const EncoderChoice &choice, const MediaInput &input,
                      const AVOutputFormat &container, const std::vector<CodecOption> &more,
                      EncoderPtr &encoder, MediaLog &log, std::string &error);

// Sends a picture to an encoder (null: the end of the video) and gives take every packet it has
// ready. False with error when the encoder or take failed; the encoder's own message from log.
bool encodeInto(AVCodecContext &encoder, MediaLog &log, AVFrame *picture,
                const std::function<bool(AVPacket &, std::string &)> &take, std::string &error);

} // namespace tavrel
