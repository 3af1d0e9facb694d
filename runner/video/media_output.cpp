/*
 * Muxes a job's result into a temporary file beside the output and renames it into place at the
 * end. Opening pairs input streams with output streams in streamOf, then creates the file and
 * writes the header; the two openMediaOutput overloads pass openOutput different callbacks for the
 * video stream. Packets then come out of encodePicture or arrive already encoded, and meet in
 * writePacket, which holds the lock and converts their times. finishMediaOutput comes after the
 * last packet; discardMediaOutput closes and removes an unfinished file.
 */
#include "runner/video/media_output.h"

#include "runner/system/interrupt_watch.h"
#include "runner/system/media_log.h"

extern "C" {
#include <libavutil/avstring.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrel {

namespace {

std::string systemErrorText(int code) {
    return std::strerror(code);
}

// The folder and the name of a path.
std::pair<std::string, std::string> splitPath(const std::string &path) {
    // "clips/a.mp4" gives "clips" and "a.mp4", "/a.mp4" gives "/" and "a.mp4", and a bare "a.mp4"
    // gives "." so that the folder is never empty.
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// An output that is a link to a file is written where the link points, as writing through it
// would.
std::string finalPathOf(const std::string &path) {
    // lstat looks at the link itself, where stat would follow it. Without resolving it here, the
    // final rename would replace the link with a regular file and leave its target untouched.
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
        return path;
    // With a null buffer realpath allocates the result, which is freed below. A link whose target
    // does not exist cannot be resolved, and the path stays as given.
    char *resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return path;
    std::string target(resolved);
    std::free(resolved);
    return target;
}

// The permissions of the file it replaces, or those a new file gets.
mode_t outputMode(const std::string &path) {
    struct stat status;
    if (stat(path.c_str(), &status) == 0)
        return status.st_mode & 07777;
    // The mask can only be read by setting it, so it is set to 0 and put back at once. With a mask
    // of 022 a new file gets 0666 & ~022 = 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Creates an empty file with a unique name in the output's own folder: rename replaces a file in
// one step only within one file system. The path is recorded in output and registered for removal
// on interrupt before anything is written to it.
bool createTemporaryFile(MediaOutput &output, std::string &error) {
    const auto [folder, name] = splitPath(output.path);
    std::string pattern = folder + "/" + name + ".XXXXXX.part";
    // The 5 is the length of ".part", the suffix mkstemps must leave alone; it fills in the six X
    // before it, changing pattern in place.
    const int fd = mkstemps(pattern.data(), 5);
    if (fd < 0) {
        error = "cannot write to " + folder + ": " + systemErrorText(errno);
        return false;
    }
    output.temporaryPath = pattern;
    removeOnInterrupt(pattern);
    // mkstemps creates the file readable and writable by its owner alone, and the rename keeps the
    // mode, so the final permissions are set now.
    fchmod(fd, outputMode(output.path));
    close(fd);
    return true;
}

// A stream copied keeps its codec tag where the container knows it for that codec.
void setCopiedTag(const AVOutputFormat &container, const AVCodecParameters &from,
                  AVCodecParameters &to) {
    // The tag is kept when the container has no tag table, when its table maps the tag to this
    // same codec, or when it has no tag for the codec at all. Otherwise 0 leaves the choice to the
    // muxer, as a tag from another container could be refused or read as a different codec.
    unsigned int tag = 0;
    if (!container.codec_tag ||
        av_codec_get_id(container.codec_tag, from.codec_tag) == from.codec_id ||
        !av_codec_get_tag2(container.codec_tag, from.codec_id, &tag))
        to.codec_tag = from.codec_tag;
    else
        to.codec_tag = 0;
}

// With displayMatrixOnly just the rotation or flip is carried over, as the encoded stream needs:
// the other entries may describe the input's coded data, which the encoder replaces. False means
// an allocation failed.
bool copyStreamSideData(const AVStream &from, AVStream &to, bool displayMatrixOnly) {
    for (int k = 0; k < from.nb_side_data; ++k) {
        const AVPacketSideData &data = from.side_data[k];
        if (displayMatrixOnly && data.type != AV_PKT_DATA_DISPLAYMATRIX)
            continue;
        uint8_t *copy = av_stream_new_side_data(&to, data.type, data.size);
        if (!copy)
            return false;
        std::memcpy(copy, data.data, data.size);
    }
    return true;
}

std::string streamText(const AVStream &stream) {
    const AVCodecParameters &codec = *stream.codecpar;
    const char *type = av_get_media_type_string(codec.codec_type);
    char tag[AV_FOURCC_MAX_STRING_SIZE];
    // A stream of no known codec is named by its four-character tag when it has one, since its
    // codec name would tell the reader nothing. The text lives in the local tag buffer until it is
    // joined into the string below.
    const char *name = codec.codec_id == AV_CODEC_ID_NONE && codec.codec_tag
                           ? av_fourcc_make_string(tag, codec.codec_tag)
                           : avcodec_get_name(codec.codec_id);
    return "stream " + std::to_string(stream.index) + " (" + (type ? type : "unknown") + ", " +
           name + ")";
}

// QuickTime's and MP4's muxer writes a timecode track of its own from the video's timecode.
bool isTimecodeRewritten(const AVFormatContext &container, const AVStream &stream,
                         const AVStream &video) {
    return stream.codecpar->codec_tag == MKTAG('t', 'm', 'c', 'd') &&
           av_dict_get(video.metadata, "timecode", nullptr, 0) &&
           av_match_name(container.oformat->name, "mov,mp4");
}

// Adds an output stream that takes packets unchanged. True does not mean a stream was added: one
// that is left out keeps -1 in streamOf, which writeCopiedPacket later reads as an order to drop
// its packets. False is kept for running out of memory.
bool addCopiedStream(MediaOutput &output, const AVStream &from, const AVStream &video,
                     std::vector<std::string> &warnings, std::string &error) {
    AVFormatContext &container = *output.format;
    // Copying this track too would give the output two timecode tracks. It is dropped without a
    // warning because nothing is lost.
    if (isTimecodeRewritten(container, from, video))
        return true;
    const AVMediaType type = from.codecpar->codec_type;
    // Only a query result of exactly 0 rules the codec out. A negative result means the muxer
    // cannot tell, and the stream is then tried.
    if ((type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_VIDEO &&
         type != AVMEDIA_TYPE_SUBTITLE && type != AVMEDIA_TYPE_DATA &&
         type != AVMEDIA_TYPE_ATTACHMENT) ||
        avformat_query_codec(container.oformat, from.codecpar->codec_id, FF_COMPLIANCE_NORMAL) ==
            0) {
        warnings.push_back("runner: warning: " + streamText(from) +
                           " is left out: " + container.oformat->name + " files cannot hold it");
        return true;
    }
    AVStream *to = avformat_new_stream(&container, nullptr);
    if (!to || avcodec_parameters_copy(to->codecpar, from.codecpar) < 0 ||
        av_dict_copy(&to->metadata, from.metadata, 0) < 0 ||
        !copyStreamSideData(from, *to, false)) {
        error = "no memory for the streams of " + output.path;
        return false;
    }
    setCopiedTag(*container.oformat, *from.codecpar, *to->codecpar);
    // The time base is a wish: the muxer may pick another when the header is written, which is why
    // writePacket reads the stream's own each time.
    to->time_base = from.time_base;
    to->disposition = from.disposition;
    to->avg_frame_rate = from.avg_frame_rate;
    to->r_frame_rate = from.r_frame_rate;
    to->sample_aspect_ratio = from.sample_aspect_ratio;
    output.streamOf[from.index] = to->index;
    return true;
}

// Adds the stream that the encoder's packets go to. Its codec parameters come from the encoder,
// which must therefore be open already, while the metadata, disposition and display matrix come
// from the input's video.
bool addEncodedStream(MediaOutput &output, const MediaInput &input, std::string &error) {
    AVFormatContext &container = *output.format;
    AVStream *to = avformat_new_stream(&container, nullptr);
    const AVStream &from = *input.video;
    if (!to || avcodec_parameters_from_context(to->codecpar, output.encoder.get()) < 0 ||
        av_dict_copy(&to->metadata, from.metadata, 0) < 0 || !copyStreamSideData(from, *to, true)) {
        error = "no memory for the streams of " + output.path;
        return false;
    }
    av_dict_set(&to->metadata, "encoder", nullptr, 0); // of the input's video, not this one
    // A preferred tag of 0 means there is none, and the one taken from the encoder stays.
    if (const uint32_t tag = preferredCodecTag(*container.oformat, to->codecpar->codec_id))
        to->codecpar->codec_tag = tag;
    // QuickTime's muxer takes 10-bit H.264 of broadcast sizes for AVC-Intra and labels it so,
    // whatever its tag, unless it may keep the tag given; decoders then read it as AVC-Intra.
    if (to->codecpar->codec_id == AV_CODEC_ID_H264 &&
        std::strcmp(container.oformat->name, "mov") == 0)
        container.strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;
    to->time_base = output.encoder->time_base;
    to->disposition = from.disposition;
    // The rate the frames come at: a jump in the input's times lowers its average, which a
    // container such as Matroska would give every frame as its duration, so that players drop
    // frames to keep up.
    to->avg_frame_rate =
        output.encoder->framerate.num > 0 ? output.encoder->framerate : from.avg_frame_rate;
    to->r_frame_rate = from.r_frame_rate;
    to->sample_aspect_ratio = output.encoder->sample_aspect_ratio;
    output.video = to;
    output.streamOf[from.index] = to->index;
    return true;
}

// Gives the output its own copies of the chapters, as each format context frees the chapters it
// holds.
bool copyChapters(AVFormatContext &to, const AVFormatContext &from) {
    for (unsigned k = 0; k < from.nb_chapters; ++k) {
        const AVChapter &chapter = *from.chapters[k];
        AVChapter *copy = static_cast<AVChapter *>(av_mallocz(sizeof(AVChapter)));
        if (!copy)
            return false;
        copy->id = chapter.id;
        copy->time_base = chapter.time_base;
        copy->start = chapter.start;
        copy->end = chapter.end;
        // When the array cannot grow, the nofree variant leaves it and its entries intact, so only
        // the chapter not yet added is freed here. Once added, a chapter belongs to the output's
        // format.
        if (av_dict_copy(&copy->metadata, chapter.metadata, 0) < 0 ||
            av_dynarray_add_nofree(&to.chapters, reinterpret_cast<int *>(&to.nb_chapters), copy) <
                0) {
            av_dict_free(&copy->metadata);
            av_free(copy);
            return false;
        }
    }
    return true;
}

// The one way into the muxer for copied and encoded packets alike. timeBase is the one the
// packet's times are in now; stream is an output index and must not be -1.
bool writePacket(MediaOutput &output, AVPacket &packet, AVRational timeBase, int stream,
                 std::string &error) {
    // The muxer's interleaving queue is shared by the streams, so two threads must not be inside
    // it at once.
    std::lock_guard<std::mutex> lock(output.writing);
    packet.stream_index = stream;
    // The packet's byte position was in the input file and means nothing in this one.
    packet.pos = -1;
    av_packet_rescale_ts(&packet, timeBase, output.format->streams[stream]->time_base);
    // Cleared first so that a message found after a failure belongs to this write and not to an
    // earlier one.
    clearLoggedError(output.log);
    // The muxer takes over the packet's data and leaves the packet blank, on failure too, so
    // callers must not use its contents afterwards.
    const int result = av_interleaved_write_frame(output.format.get(), &packet);
    if (result < 0) {
        error = "cannot write " + output.path + ": " + mediaErrorText(output.log, result);
        return false;
    }
    return true;
}

} // namespace

bool checkOutputIsNotInput(const std::string &input, const std::string &output,
                           std::string &error) {
    // Comparing device and inode catches the same file under another spelling, a symbolic link or
    // a hard link. An output that does not exist yet fails its stat and passes.
    struct stat in, out;
    if (input == output || (stat(input.c_str(), &in) == 0 && stat(output.c_str(), &out) == 0 &&
                            in.st_dev == out.st_dev && in.st_ino == out.st_ino)) {
        error = "--output " + output + " is the input file";
        return false;
    }
    return true;
}

bool outputContainer(const std::string &path, const AVOutputFormat *&container,
                     std::string &error) {
    struct stat status;
    if (stat(finalPathOf(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        error = "--output " + path + " is a folder";
        return false;
    }
    // The format is guessed from the path as typed, not from the target of a link. Formats flagged
    // NOFILE do their own output and could not be written through the temporary file.
    container = av_guess_format(nullptr, path.c_str(), nullptr);
    if (!container || (container->flags & AVFMT_NOFILE)) {
        error = "--output " + path + ": no video file format has that name's extension";
        return false;
    }
    return true;
}

namespace {

// The streams and the header, the video stream made by addVideo.
bool openOutput(const std::string &path, const AVOutputFormat &container, const MediaInput &input,
                const std::function<bool(std::string &)> &addVideo, MediaOutput &output,
                std::vector<std::string> &warnings, std::string &error) {
    output.path = finalPathOf(path);
    output.pictureTimeBase = input.video->time_base;
    AVFormatContext *format = nullptr;
    if (avformat_alloc_output_context2(&format, &container, nullptr, nullptr) < 0) {
        error = "no memory for " + path;
        return false;
    }
    output.format.reset(format);
    attachMediaLog(*format, output.log);
    // Everything starts as left out; the functions that add a stream fill in its output index.
    output.streamOf.assign(input.format->nb_streams, -1);
    // Going through the input in order keeps the streams' relative order, with the video made at
    // its own place among them. For input streams 0, 1 and 2 with 1 left out, streamOf becomes 0,
    // -1, 1.
    for (unsigned k = 0; k < input.format->nb_streams; ++k) {
        const AVStream &stream = *input.format->streams[k];
        if (&stream == input.video
                ? !addVideo(error)
                : !addCopiedStream(output, stream, *input.video, warnings, error))
            return false;
    }
    if (av_dict_copy(&format->metadata, input.format->metadata, 0) < 0 ||
        !copyChapters(*format, *input.format)) {
        error = "no memory for the metadata of " + path;
        return false;
    }
    // The copied tag would name the program that wrote the input.
    av_dict_set(&format->metadata, "encoder", nullptr, 0);

    int result = 0;
    {
        // Opened before an interrupt can remove it: opening it again would make it anew.
        const InterruptsHeld held;
        if (!createTemporaryFile(output, error))
            return false;
        clearLoggedError(output.log);
        result = avio_open(&format->pb, output.temporaryPath.c_str(), AVIO_FLAG_WRITE);
    }
    // The header needs the open file, and writing it fixes the streams' time bases, so no stream
    // may be added after this. A failed open skips it and shares the error path below.
    if (result >= 0) {
        clearLoggedError(output.log);
        result = avformat_write_header(format, nullptr);
    }
    if (result < 0) {
        error = "cannot write " + path + ": " + mediaErrorText(output.log, result);
        discardMediaOutput(output);
        return false;
    }
    return true;
}

} // namespace

bool openMediaOutput(const std::string &path, const AVOutputFormat &container,
                     const MediaInput &input, EncoderChoice &choice, MediaOutput &output,
                     std::vector<std::string> &warnings, std::string &error) {
    // The log moves along with the encoder because encodePicture reads the encoder's messages from
    // it for as long as the encoder is in use.
    output.encoderLog = std::move(choice.log);
    output.encoder = std::move(choice.encoder);
    return openOutput(
        path, container, input,
        [&](std::string &failure) { return addEncodedStream(output, input, failure); }, output,
        warnings, error);
}

bool openMediaOutput(const std::string &path, const AVOutputFormat &container,
                     const MediaInput &input, const AVCodecParameters &video, MediaOutput &output,
                     std::vector<std::string> &warnings, std::string &error) {
    return openOutput(
        path, container, input,
        [&](std::string &failure) {
            // Copying first brings over the input stream's timing, metadata and side data; the
            // codec parameters are then replaced by those given.
            if (!addCopiedStream(output, *input.video, *input.video, warnings, failure))
                return false;
            const int stream = output.streamOf[input.video->index];
            // A stream that was left out is no error for addCopiedStream, but without its video
            // the job has nothing to write.
            if (stream < 0) {
                failure = "--output " + path + ": " + container.name + " files cannot hold " +
                          avcodec_get_name(video.codec_id) + " video";
                return false;
            }
            output.video = output.format->streams[stream];
            AVCodecParameters &parameters = *output.video->codecpar;
            // Copying the parameters overwrites the tag that was chosen for this container, so it
            // is saved and put back unless there is a preferred one.
            const uint32_t tag = parameters.codec_tag;
            if (avcodec_parameters_copy(&parameters, &video) < 0) {
                failure = "no memory for the streams of " + output.path;
                return false;
            }
            const uint32_t preferred = preferredCodecTag(container, video.codec_id);
            parameters.codec_tag = preferred ? preferred : tag;
            // A format that counts frames has them one a frame time apart, as its encoder would.
            const AVRational rate = av_guess_frame_rate(input.format.get(), input.video, nullptr);
            // A rate of 25/1 gives a time base of 1/25, so that consecutive frames are one tick
            // apart.
            if (countsFrames(container) && rate.num > 0 && rate.den > 0)
                output.video->time_base = av_inv_q(rate);
            // The rate the frames come at, as the encoded stream's: not an average that a jump
            // in the input's times lowered.
            if (rate.num > 0 && rate.den > 0)
                output.video->avg_frame_rate = rate;
            return true;
        },
        output, warnings, error);
}

bool writeCopiedPacket(MediaOutput &output, const MediaInput &input, AVPacket &packet,
                       std::string &error) {
    // The output stream and the input's time base are both looked up by the packet's input index,
    // before writePacket overwrites that index with the output's.
    const int stream = output.streamOf[packet.stream_index];
    if (stream < 0)
        return true;
    return writePacket(output, packet, input.format->streams[packet.stream_index]->time_base,
                       stream, error);
}

bool writeVideoPacket(MediaOutput &output, AVPacket &packet, AVRational timeBase,
                      std::string &error) {
    return writePacket(output, packet, timeBase, output.video->index, error);
}

// Pictures must come in display order from one thread at a time, as lastPts and durations are not
// locked; only the write is. The end of the video must be sent before finishMediaOutput, so that
// the packets the encoder still holds reach the file ahead of the trailer.
bool encodePicture(MediaOutput &output, AVFrame *picture, std::string &error) {
    AVCodecContext *encoder = output.encoder.get();
    if (picture && picture->pts != AV_NOPTS_VALUE) {
        // Rounded into a coarser time base, each picture still comes after the one before.
        picture->pts = av_rescale_q(picture->pts, output.pictureTimeBase, encoder->time_base);
        // From 1/1000 to 1/25, times 40 and 50 both round to 1, and the second is moved to 2.
        // Without this, two pictures would share a time stamp and an entry in durations.
        if (output.lastPts != AV_NOPTS_VALUE && picture->pts <= output.lastPts)
            picture->pts = output.lastPts + 1;
        output.lastPts = picture->pts;
        // A duration that would round down to 0 is kept at 1, since 0 stands for unknown.
        if (picture->pkt_duration > 0)
            output.durations[picture->pts] = std::max<int64_t>(
                1, av_rescale_q(picture->pkt_duration, output.pictureTimeBase, encoder->time_base));
    }
    return encodeInto(
        *encoder, *output.encoderLog, picture,
        [&](AVPacket &packet, std::string &failure) {
            // Packets can leave the encoder in another order than the pictures went in, so the
            // duration is found by time stamp. Each entry is erased once matched, which keeps the
            // map about as small as the encoder's delay.
            const auto duration = output.durations.find(packet.pts);
            if (duration != output.durations.end()) {
                if (packet.duration == 0)
                    packet.duration = duration->second;
                output.durations.erase(duration);
            }
            return writePacket(output, packet, encoder->time_base, output.video->index, failure);
        },
        error);
}

// Each step runs only if the one before succeeded, and the temporary file takes the output's name
// last. On failure the temporary file is gone and an earlier output still stands.
bool finishMediaOutput(MediaOutput &output, std::string &error) {
    AVFormatContext &format = *output.format;
    clearLoggedError(output.log);
    int result = av_write_trailer(&format);
    // Buffered writes can fail without the trailer call reporting it; the I/O context remembers
    // such an error, and it is checked before closing.
    if (result >= 0 && format.pb->error < 0)
        result = format.pb->error;
    if (result >= 0)
        result = avio_closep(&format.pb);
    if (result < 0) {
        error = "cannot write " + output.path + ": " + mediaErrorText(output.log, result);
        discardMediaOutput(output);
        return false;
    }
    // On the disk before it takes the name: a crash must not leave a truncated output.
    const int fd = open(output.temporaryPath.c_str(), O_RDONLY);
    const bool synced = fd >= 0 && fsync(fd) == 0;
    // Saved before close, which may set errno itself.
    const int syncError = errno;
    if (fd >= 0)
        close(fd);
    bool renamed = false;
    if (synced) {
        // Renaming and forgetting the temporary path must look like one step to an interrupt.
        const InterruptsHeld held; // from here on an interrupt finds the output whole
        renamed = rename(output.temporaryPath.c_str(), output.path.c_str()) == 0;
        if (renamed) {
            forgetOnInterrupt(output.temporaryPath);
            sayOnInterrupt("");
        }
    }
    if (!renamed) {
        error = "cannot write " + output.path + ": " + systemErrorText(synced ? errno : syncError);
        discardMediaOutput(output);
        return false;
    }
    // Makes a later discardMediaOutput do nothing.
    output.temporaryPath.clear();
    return true;
}

// Does only what is still needed, so it can be called at any stage and more than once: closing
// resets pb to null, and the path is cleared after removal. The file is closed before it is
// unlinked.
void discardMediaOutput(MediaOutput &output) {
    if (output.format && output.format->pb)
        avio_closep(&output.format->pb);
    if (!output.temporaryPath.empty()) {
        unlink(output.temporaryPath.c_str());
        forgetOnInterrupt(output.temporaryPath);
    }
    output.temporaryPath.clear();
}

} // namespace tavrel
