#pragma once

// The file a media job writes: the filtered video through an encoder, every other stream of the
// input copied with its timing, the container's and the streams' metadata carried over. It is
// written to a temporary file beside the output, which takes the output's name only once all
// of it is written; a failed or interrupted job removes it and leaves any earlier output as it
// was.

#include "runner/system/media_log.h"
#include "runner/video/encoder_choice.h"
#include "runner/video/media_handles.h"
#include "runner/video/media_input.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tavrel {

// The container that output's extension names; false when it names none, or a folder.
bool outputContainer(const std::string &path, const AVOutputFormat *&container, std::string &error);

// False when output names the input file, by its text or as the same file.
bool checkOutputIsNotInput(const std::string &input, const std::string &output, std::string &error);

struct MediaOutput {
    MediaLog log;                         // of the file written
    std::unique_ptr<MediaLog> encoderLog; // the encoder's, which comes with it
    std::string path;                     // where the output ends up
    std::string temporaryPath;            // where it is written until then
    OutputPtr format;
    EncoderPtr encoder;
    AVStream *video = nullptr;
    std::vector<int> streamOf;        // for each input stream, its output stream; -1 left out
    std::mutex writing;               // packets come from the encoder's thread and the input's
    AVRational pictureTimeBase{0, 1}; // of the pictures' times, the input's video's
    int64_t lastPts = AV_NOPTS_VALUE; // of the last picture encoded, in the encoder's time base
    // The durations of the pictures in the encoder, by time stamp: its packets come without.
    std::map<int64_t, int64_t> durations;
};

// Creates the streams with the chosen encoder, which it takes, creates the temporary file and
// writes the header. Streams the container cannot hold are left out, each with a line in
// warnings.
bool openMediaOutput(const std::string &path, const AVOutputFormat &container,
                     const MediaInput &input, EncoderChoice &choice, MediaOutput &output,
                     std::vector<std::string> &warnings, std::string &error);

// The same with the input's video stream copied, its codec's parameters those given: the smart
// job's, which writes its packets itself.
bool openMediaOutput(const std::string &path, const AVOutputFormat &container,
                     const MediaInput &input, const AVCodecParameters &video, MediaOutput &output,
                     std::vector<std::string> &warnings, std::string &error);

// A packet of the video stream, its times in timeBase.
bool writeVideoPacket(MediaOutput &output, AVPacket &packet, AVRational timeBase,
                      std::string &error);

// A packet of an input stream other than the video, written as it is.
bool writeCopiedPacket(MediaOutput &output, const MediaInput &input, AVPacket &packet,
                       std::string &error);

// Hands a picture to the encoder (null: the end of the video) and writes what it gives back.
// The picture's times are made the encoder's.
bool encodePicture(MediaOutput &output, AVFrame *picture, std::string &error);

// The trailer, then the file flushed to the disk and renamed to its final name.
bool finishMediaOutput(MediaOutput &output, std::string &error);

// Removes the temporary file.
void discardMediaOutput(MediaOutput &output);

} // namespace tavrel
