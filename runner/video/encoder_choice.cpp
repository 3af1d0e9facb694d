/*
 * Turns the user's request, the input and the output's container into one open encoder, then feeds
 * pictures to it. chooseEncoder gathers candidate encoders, orders them into attempts of encoder,
 * settings and pixel format, and opens them in turn until one succeeds; when none does, trial
 * opens find out whether the picture size is to blame and what would take it. Every open goes
 * through openEncoder, where options are laid down in order so that later ones win: the table's,
 * those drawn from the input, then the user's. The EncoderChoice that results keeps these option
 * lists apart, which lets openEncoderAgain repeat the open with more options in between.
 * encodeInto comes last and works with an encoder opened by either.
 */
#include "runner/video/encoder_choice.h"

#include "runner/system/media_log.h"
#include "runner/video/frame_changes.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tavrel {

namespace {

// An encoder, the settings the table gives it (null: none) and the format it gets.
struct Attempt {
    // Both pointers are borrowed, the codec from FFmpeg and the settings from the encoder table,
    // so an attempt can be copied at will and frees nothing.
    const AVCodec *codec;
    const EncoderSettings *settings;
    AVPixelFormat format;
};

// FFmpeg returns null for a format it has no name for, and a std::string must not be built from
// null.
std::string formatName(AVPixelFormat format) {
    const char *name = av_get_pix_fmt_name(format);
    return name ? name : "?";
}

// An encoder that lists no formats counts as taking this one; whether it really does shows when it
// is opened.
bool takesFormat(const AVCodec &codec, AVPixelFormat format) {
    if (!codec.pix_fmts)
        return true;
    for (const AVPixelFormat *offered = codec.pix_fmts; *offered != AV_PIX_FMT_NONE; ++offered)
        if (*offered == format)
            return true;
    return false;
}

bool hasAlpha(AVPixelFormat format) {
    const AVPixFmtDescriptor *descriptor = av_pix_fmt_desc_get(format);
    return descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_ALPHA);
}

// Passing whether the source has alpha makes FFmpeg count a lost alpha channel as a loss only for
// pictures that have one. An encoder without a list keeps the format as it is.
AVPixelFormat nearestFormat(const AVCodec &codec, AVPixelFormat format) {
    if (!codec.pix_fmts)
        return format;
    return avcodec_find_best_pix_fmt_of_list(codec.pix_fmts, format, hasAlpha(format), nullptr);
}

// With libsvtav1's row (smallest side 64, even sides) 66x64 passes, 62x64 is too narrow and 67x64
// is odd. An encoder without a row has no limits known here and passes.
bool takesSize(const EncoderSettings *settings, int width, int height) {
    if (!settings)
        return true;
    if (width < settings->smallestSide || height < settings->smallestSide)
        return false;
    return !(settings->traits & kEvenSides) || (width % 2 == 0 && height % 2 == 0);
}

// Progressive and unknown orders both count as not interlaced.
bool isInterlaced(AVFieldOrder order) {
    return order == AV_FIELD_TT || order == AV_FIELD_BB || order == AV_FIELD_TB ||
           order == AV_FIELD_BT;
}

// The first letter of a field order is the field shown first, as FFmpeg's programs and
// QuickTime files use them.
bool isBottomFieldFirst(AVFieldOrder order) {
    return order == AV_FIELD_BB || order == AV_FIELD_BT;
}

// Levels are numbered at ten times their name, so 31 gives "3.1" and 40 gives "4.0". Level 1b has
// no such number and is stored as 9.
std::string levelText(int level) {
    if (level == 9)
        return "1b";
    return std::to_string(level / 10) + "." + std::to_string(level % 10);
}

bool hasOption(const std::vector<CodecOption> &options, const char *key) {
    for (const CodecOption &option : options)
        if (option.first == key)
            return true;
    return false;
}

// True when a profile of pictures in one format holds them in the other: the same chroma
// subsampling, no more bits.
bool fitsProfileOf(AVPixelFormat format, AVPixelFormat profiled) {
    // A format without a descriptor, such as AV_PIX_FMT_NONE, fits nothing. 8-bit 4:2:0 fits the
    // profile of a 10-bit 4:2:0 input, but not the other way round, and 4:2:2 fits neither.
    const AVPixFmtDescriptor *to = av_pix_fmt_desc_get(format);
    const AVPixFmtDescriptor *from = av_pix_fmt_desc_get(profiled);
    return to && from && to->log2_chroma_w == from->log2_chroma_w &&
           to->log2_chroma_h == from->log2_chroma_h && to->comp[0].depth <= from->comp[0].depth;
}

// The encoder's defaults, with the input's profile and level where it writes the input's codec
// in a format that the profile holds.
std::vector<CodecOption> defaultsFor(const Attempt &attempt, const AVCodecParameters &input) {
    if (!attempt.settings)
        return {};
    const EncoderSettings &settings = *attempt.settings;
    std::vector<CodecOption> options = settings.options;
    // These follow the table's general options, so they win over them or, for a parameter list,
    // add to them. They depend on the input's field order alone and apply even when the codec
    // changes.
    if (isBottomFieldFirst(input.field_order))
        options.insert(options.end(), settings.bottomFieldFirst.begin(),
                       settings.bottomFieldFirst.end());
    // A profile number means something within its own codec only, and one too small for the new
    // format would keep the encoder from opening. Both are checked before anything is copied from
    // the input.
    if (input.codec_id != attempt.codec->id ||
        !fitsProfileOf(attempt.format, static_cast<AVPixelFormat>(input.format)))
        return options;
    // An input profile that the table does not name adds no option, which leaves the choice to the
    // encoder.
    for (const ProfileName &profile : settings.profiles)
        if (profile.profile == input.profile)
            options.emplace_back("profile", profile.option);
    // FFmpeg marks an unknown level with a negative number, so only a positive one is passed on.
    if ((settings.traits & kKeepsLevel) && input.level > 0)
        options.emplace_back("level", levelText(input.level));
    return options;
}

// Opens the encoder for pictures of that format. result: FFmpeg's; unknown: the first of
// the options asked that it does not have.
int openEncoder(const Attempt &attempt, const MediaInput &input, const AVOutputFormat &container,
                const PictureFormat &picture, const std::vector<CodecOption> &options,
                const std::vector<CodecOption> &asked, EncoderPtr &encoder, MediaLog &log,
                std::string &unknown) {
    const AVCodec &codec = *attempt.codec;
    // Closes whatever an earlier try left in the handle. Each try starts from a fresh context, so
    // no setting of a failed one carries over.
    encoder.reset(avcodec_alloc_context3(&codec));
    if (!encoder)
        return AVERROR(ENOMEM);
    AVCodecContext &context = *encoder;
    // Attached before the open, since the messages of a failed open are what the caller builds its
    // error from.
    attachMediaLog(context, log);
    const AVStream &video = *input.video;
    context.width = picture.width;
    context.height = picture.height;
    context.pix_fmt = picture.pixelFormat;
    context.colorspace = picture.matrix;
    context.color_range = picture.range;
    context.color_primaries = picture.primaries;
    context.color_trc = picture.transfer;
    context.chroma_sample_location = picture.chromaLocation;
    context.sample_aspect_ratio =
        av_guess_sample_aspect_ratio(input.format.get(), input.video, nullptr);
    context.framerate = av_guess_frame_rate(input.format.get(), input.video, nullptr);
    // The input's own time base keeps every picture's time as it was, where the encoder lets it.
    const unsigned traits = attempt.settings ? attempt.settings->traits : 0;
    // Where frames are counted, one tick must be one picture: at 30000/1001 pictures a second the
    // base becomes 1001/30000. A frame rate FFmpeg cannot tell has a zero in it and cannot be
    // inverted, so the input's base serves then too.
    context.time_base = ((traits & kCountsFrames) || countsFrames(container)) &&
                                context.framerate.num > 0 && context.framerate.den > 0
                            ? av_inv_q(context.framerate)
                            : video.time_base;
    context.field_order = video.codecpar->field_order;
    // The field order is set for every encoder, but the interlaced coding flags only for those the
    // table marks with kCodesFields.
    if (isInterlaced(context.field_order) && (traits & kCodesFields))
        context.flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
    // Zero lets FFmpeg choose the number of threads.
    context.thread_count = 0;
    // Such containers store the codec's headers once, outside the packets. The encoder has to know
    // before it opens, because that is when it writes them.
    if (container.flags & AVFMT_GLOBALHEADER)
        context.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // SVT-AV1 writes its notes and errors to the terminal unless told not to; FFmpeg's log,
    // and so the runner's message, has why it fails.
    if (std::strcmp(codec.name, "libsvtav1") == 0)
        setenv("SVT_LOG", "0", 0);

    // A later value replaces an earlier one, but a list of the library's own parameters
    // (x264-params, ...) adds to it, its own later parameters replacing the earlier ones.
    AVDictionary *settings = nullptr;
    for (const CodecOption &option : options) {
        const std::string &key = option.first;
        // The key must be longer than "-params" itself and already be in the dictionary. After
        // x264-params bff=1, a user's x264-params keyint=50 gives "bff=1:keyint=50"; the first
        // value of a key goes in without a colon.
        const bool list = key.size() > 7 && key.compare(key.size() - 7, 7, "-params") == 0 &&
                          av_dict_get(settings, key.c_str(), nullptr, 0);
        av_dict_set(&settings, key.c_str(), ((list ? ":" : "") + option.second).c_str(),
                    list ? AV_DICT_APPEND : 0);
    }
    // Without this, a message left by an earlier try could be given as the reason for this one.
    clearLoggedError(log);
    // On return the dictionary holds just the options that nothing in the encoder recognised,
    // which is what the loop below looks through.
    const int result = avcodec_open2(&context, &codec, &settings);
    unknown.clear();
    // Only the user's options are looked for, so a default the encoder does not know passes
    // silently. The first one in the user's order is kept.
    for (const CodecOption &option : asked)
        if (unknown.empty() && av_dict_get(settings, option.first.c_str(), nullptr, 0))
            unknown = option.first;
    av_dict_free(&settings);
    return result;
}

// Classic DNxHD has a few bit rates for each picture size, and its encoder takes them in whole
// megabits a second: the one nearest the input's.
std::vector<std::string> dnxhdBitRates(const Attempt &attempt, const MediaInput &input,
                                       const std::vector<CodecOption> &asked) {
    // A single empty string means one try with no bit rate option. A rate or profile from the user
    // switches the search off, as it would compete with their choice.
    const AVCodecParameters &parameters = *input.video->codecpar;
    if (std::strcmp(attempt.codec->name, "dnxhd") != 0 ||
        parameters.codec_id != AV_CODEC_ID_DNXHD || parameters.profile != FF_PROFILE_DNXHD ||
        hasOption(asked, "b") || hasOption(asked, "profile"))
        return {""};
    // The stream's own rate comes first; the whole file's, which counts the other streams too,
    // stands in when the stream has none.
    const int64_t rate = parameters.bit_rate > 0 ? parameters.bit_rate : input.format->bit_rate;
    const long nominal = std::lround(static_cast<double>(rate) / 1e6);
    if (nominal <= 0)
        return {""};
    std::vector<std::string> rates = {std::to_string(nominal) + "M"};
    // Works outwards from the nominal rate to a fifth either side, the lower one first. For 120
    // that is 120, 119, 121, 118, 122 and on to 96 and 144, 49 rates in all; below 5 the nominal
    // rate is the only one.
    for (long step = 1; step <= nominal / 5; ++step)
        for (long megabits : {nominal - step, nominal + step})
            rates.push_back(std::to_string(megabits) + "M");
    return rates;
}

// Opens the attempt with its settings and then the user's. false: reason says why.
// The options it opened with, before the user's, are kept in settings.
bool openAttempt(const Attempt &attempt, const MediaInput &input, const AVOutputFormat &container,
                 const PictureFormat &picture, const std::vector<CodecOption> &asked,
                 EncoderPtr &encoder, MediaLog &log, std::string &reason, std::string &unknown,
                 std::vector<CodecOption> *settings = nullptr) {
    int result = 0;
    // There is at least one entry, so a failure has a reason by the end of the loop: that of the
    // last rate tried.
    for (const std::string &bitRate : dnxhdBitRates(attempt, input, asked)) {
        std::vector<CodecOption> options = defaultsFor(attempt, *input.video->codecpar);
        if (!bitRate.empty())
            options.emplace_back("b", bitRate);
        // Stored before the user's options are added, so that openEncoderAgain can put others
        // between the two. After a success it holds the bit rate that worked.
        if (settings)
            *settings = options;
        options.insert(options.end(), asked.begin(), asked.end());
        result =
            openEncoder(attempt, input, container, picture, options, asked, encoder, log, unknown);
        if (result >= 0)
            return true;
        reason = mediaErrorText(log, result);
    }
    // The last failed try left an unopened context here; a caller that gets false finds the handle
    // empty.
    encoder.reset();
    return false;
}

bool opens(const Attempt &attempt, const MediaInput &input, const AVOutputFormat &container,
           const PictureFormat &picture, const std::vector<CodecOption> &asked) {
    // A trial whose encoder is thrown away on return. The log is declared before the encoder and
    // so outlives it, as the encoder is attached to it. An unknown option does not count as a
    // failure here.
    MediaLog log;
    EncoderPtr encoder;
    std::string reason, unknown;
    return openAttempt(attempt, input, container, picture, asked, encoder, log, reason, unknown);
}

// What takes the pictures an attempt did not: the encoder in a format whose chroma is not
// subsampled, or an encoder of another codec that the container holds.
std::string takersOf(const Attempt &failed, const MediaInput &input,
                     const AVOutputFormat &container, const PictureFormat &picture) {
    std::vector<std::string> ways;
    const AVPixFmtDescriptor *own = av_pix_fmt_desc_get(picture.pixelFormat);
    // Subsampled chroma ties the size to multiples of two or more, so a format without it may take
    // sides that this one cannot. Pictures already without subsampling have nothing to gain.
    if (failed.codec->pix_fmts && own && (own->log2_chroma_w || own->log2_chroma_h)) {
        std::vector<AVPixelFormat> whole;
        for (const AVPixelFormat *offered = failed.codec->pix_fmts; *offered != AV_PIX_FMT_NONE;
             ++offered) {
            const AVPixFmtDescriptor *other = av_pix_fmt_desc_get(*offered);
            // Keeps to formats that differ in chroma resolution alone: for yuv420p, yuv444p
            // qualifies, while its 10-bit form, RGB and formats with alpha do not.
            if (other && !other->log2_chroma_w && !other->log2_chroma_h &&
                other->nb_components == own->nb_components &&
                other->comp[0].depth == own->comp[0].depth &&
                (other->flags & AV_PIX_FMT_FLAG_RGB) == (own->flags & AV_PIX_FMT_FLAG_RGB) &&
                hasSamplesInWholeBytes(*offered))
                whole.push_back(*offered);
        }
        // FFmpeg reads the list up to this entry. With no candidates it is the only one, and the
        // search then returns AV_PIX_FMT_NONE, which is tested below.
        whole.push_back(AV_PIX_FMT_NONE);
        Attempt unsubsampled = failed;
        unsubsampled.format = avcodec_find_best_pix_fmt_of_list(
            whole.data(), picture.pixelFormat, hasAlpha(picture.pixelFormat), nullptr);
        if (unsubsampled.format != AV_PIX_FMT_NONE &&
            opens(unsubsampled, input, container, inPixelFormat(picture, unsubsampled.format), {}))
            ways.push_back("--codec-option pix_fmt=" + formatName(unsubsampled.format));
    }
    // Another encoder of the same codec first.
    std::vector<const EncoderSettings *> others;
    // Encoders of the failed one's codec go to the front, the rest follow in table order: after
    // libsvtav1 fails, libaom-av1 is tried before libx264. The pointers lead into the table
    // itself, which outlives this call.
    for (const EncoderSettings &settings : encoderTable())
        if (const AVCodec *codec = avcodec_find_encoder_by_name(settings.encoder))
            others.insert(codec->id == failed.codec->id ? others.begin() : others.end(), &settings);
    for (const EncoderSettings *settings : others) {
        const Attempt other{avcodec_find_encoder_by_name(settings->encoder), settings,
                            picture.pixelFormat};
        // The cheap tests come first, since opening an encoder is slow. The trial runs without the
        // user's options, which were meant for the other encoder.
        if (other.codec != failed.codec && containerHolds(container, other.codec->id) &&
            takesFormat(*other.codec, picture.pixelFormat) &&
            takesSize(settings, picture.width, picture.height) &&
            opens(other, input, container, picture, {})) {
            ways.push_back(std::string("--codec ") + settings->encoder);
            break;
        }
    }
    if (ways.empty())
        return "";
    // At most two ways were gathered, one from each search, so the first and last name them all,
    // as in "; --codec-option pix_fmt=yuv444p or --codec libaom-av1 takes them".
    return "; " + ways.front() + (ways.size() > 1 ? " or " + ways.back() : "") + " takes them";
}

// The error of an encoder that did not open: where it opens for pictures of a common size, the
// size was the trouble, and the line says what takes them instead.
std::string openFailure(const Attempt &failed, const MediaInput &input,
                        const AVOutputFormat &container, const PictureFormat &picture,
                        const std::vector<CodecOption> &asked, const std::string &reason) {
    PictureFormat common = picture;
    common.width = 1280;
    common.height = 720;
    // Pictures already of the common size would only repeat the failure. The trial keeps the
    // user's options, so a bad option value fails here too and is reported by its own reason, not
    // blamed on the size.
    if ((picture.width == common.width && picture.height == common.height) ||
        !opens(failed, input, container, common, asked))
        return "cannot open the encoder " + std::string(failed.codec->name) + ": " + reason;
    return "the encoder " + std::string(failed.codec->name) + " cannot take " +
           std::to_string(picture.width) + "x" + std::to_string(picture.height) + " " +
           formatName(picture.pixelFormat) + " pictures (" + reason + ")" +
           takersOf(failed, input, container, picture);
}

// pix_fmt, as ffmpeg's -pix_fmt: the format the runner converts the pictures to.
bool takePixelFormat(const std::vector<CodecOption> &given, std::vector<CodecOption> &options,
                     AVPixelFormat &format, std::string &error) {
    // AV_PIX_FMT_NONE is how the callers see that no format was asked for.
    format = AV_PIX_FMT_NONE;
    options.clear();
    for (const CodecOption &option : given) {
        // pix_fmt is taken out of the list, so the encoder does not get it as an option. When it
        // is given twice the last one holds, though each must name a real format.
        if (option.first != "pix_fmt") {
            options.push_back(option);
            continue;
        }
        format = av_get_pix_fmt(option.second.c_str());
        if (format == AV_PIX_FMT_NONE) {
            error = "--codec-option pix_fmt=" + option.second +
                    ": no such pixel format (ffmpeg -pix_fmts lists them)";
            return false;
        }
    }
    return true;
}

// Keeps the table's order of preference and leaves out encoders this FFmpeg was built without. A
// codec the table has no row for comes as null and gives an empty list.
std::vector<const AVCodec *> presentEncoders(const std::vector<const char *> *names) {
    std::vector<const AVCodec *> present;
    if (names)
        for (const char *name : *names)
            if (const AVCodec *codec = avcodec_find_encoder_by_name(name))
                present.push_back(codec);
    return present;
}

// The encoders of the first codec that FFmpeg has an encoder for and the container holds: the
// input's own, the container's usual one, H.264.
bool defaultEncoders(const AVOutputFormat &container, const MediaInput &input,
                     const std::string &output, std::vector<const AVCodec *> &encoders,
                     std::string &error) {
    // Codecs that have an encoder but that the container refused. They make up the error message
    // and are not tried twice when, say, the input is H.264 itself.
    std::vector<AVCodecID> tried;
    for (AVCodecID codec :
         {input.video->codecpar->codec_id, usualCodecOf(container), AV_CODEC_ID_H264}) {
        // A container without a usual codec gives AV_CODEC_ID_NONE. VP9 going into a mov file is
        // refused by the table, finds no usual codec and ends at H.264.
        if (codec == AV_CODEC_ID_NONE ||
            std::find(tried.begin(), tried.end(), codec) != tried.end())
            continue;
        encoders = presentEncoders(encodersOf(codec));
        if (encoders.empty())
            continue;
        if (containerHolds(container, codec))
            return true;
        tried.push_back(codec);
    }
    std::string codecs;
    for (AVCodecID codec : tried)
        codecs += (codecs.empty() ? "" : " or ") + std::string(avcodec_get_name(codec));
    error = "--output " + output + ": " + container.name + " files cannot hold " + codecs +
            " video; --codec names an encoder of a codec they hold";
    return false;
}

// The encoders to try in their order: those that take the pictures' format and size first.
std::vector<Attempt> attemptsOf(const std::vector<const AVCodec *> &encoders,
                                const PictureFormat &decoded, AVPixelFormat asked) {
    std::vector<Attempt> attempts;
    const AVPixelFormat wanted = asked != AV_PIX_FMT_NONE ? asked : decoded.pixelFormat;
    for (const AVCodec *codec : encoders) {
        const EncoderSettings *settings = encoderSettings(codec->name);
        // An AV1 input of 1279x719 in yuv420p drops libsvtav1 for its odd sides and leaves
        // libaom-av1. The test looks at the format as it is, so an encoder that needs no
        // conversion goes before one that would.
        if (takesFormat(*codec, wanted) && takesSize(settings, decoded.width, decoded.height))
            attempts.push_back({codec, settings, wanted});
    }
    // Converting is a second choice, and is ruled out when the user asked for a format: that one
    // is used or refused, not replaced. One encoder is enough here, the first that takes the size.
    if (attempts.empty() && asked == AV_PIX_FMT_NONE)
        for (const AVCodec *codec : encoders) {
            const EncoderSettings *settings = encoderSettings(codec->name);
            if (takesSize(settings, decoded.width, decoded.height)) {
                attempts.push_back({codec, settings, nearestFormat(*codec, wanted)});
                break;
            }
        }
    // None takes the size: the first is opened all the same, to say so.
    if (attempts.empty() && (asked == AV_PIX_FMT_NONE || takesFormat(*encoders.front(), asked)))
        attempts.push_back(
            {encoders.front(), encoderSettings(encoders.front()->name),
             asked != AV_PIX_FMT_NONE ? asked : nearestFormat(*encoders.front(), wanted)});
    return attempts;
}

} // namespace

// The open test comes before the codec's name is read, as a context that failed to open may have
// none. frame_number counts the pictures sent so far, so an encoder in use skips all this.
void EncoderClose::operator()(AVCodecContext *encoder) const {
    if (encoder && avcodec_is_open(encoder) && encoder->frame_number == 0 &&
        std::strcmp(encoder->codec->name, "libsvtav1") == 0) {
        FramePtr blank(av_frame_alloc());
        if (blank) {
            blank->width = encoder->width;
            blank->height = encoder->height;
            blank->format = encoder->pix_fmt;
            blank->pts = 0;
            if (av_frame_get_buffer(blank.get(), 0) >= 0) {
                const ptrdiff_t pitches[4] = {blank->linesize[0], blank->linesize[1],
                                              blank->linesize[2], blank->linesize[3]};
                av_image_fill_black(blank->data, pitches, encoder->pix_fmt, encoder->color_range,
                                    encoder->width, encoder->height);
                avcodec_send_frame(encoder, blank.get());
            }
        }
        // Sent even when no blank picture could be made. The packets are then drained and dropped
        // until the encoder reports its end or an error.
        avcodec_send_frame(encoder, nullptr);
        PacketPtr packet(av_packet_alloc());
        while (packet && avcodec_receive_packet(encoder, packet.get()) >= 0)
            av_packet_unref(packet.get());
    }
    avcodec_free_context(&encoder);
}

bool chooseEncoder(const AVOutputFormat &container, const MediaInput &input,
                   const EncoderRequest &request, EncoderChoice &choice, std::string &error) {
    const PictureFormat decoded = pictureFormatOf(*input.decoder);
    std::vector<CodecOption> asked;
    AVPixelFormat askedFormat = AV_PIX_FMT_NONE;
    if (!takePixelFormat(request.options, asked, askedFormat, error))
        return false;
    if (container.video_codec == AV_CODEC_ID_NONE) {
        error = "--output " + request.output + ": " + container.name + " files hold no video";
        return false;
    }
    std::vector<const AVCodec *> encoders;
    if (request.codec.empty()) {
        if (!defaultEncoders(container, input, request.output, encoders, error))
            return false;
    } else {
        // A named encoder is the only candidate: when it fails, no other takes its place. The type
        // is tested because the lookup finds audio and subtitle encoders as well.
        const AVCodec *codec = avcodec_find_encoder_by_name(request.codec.c_str());
        if (!codec || codec->type != AVMEDIA_TYPE_VIDEO) {
            error = "--codec " + request.codec +
                    ": no video encoder of that name (ffmpeg -encoders lists them)";
            return false;
        }
        if (!containerHolds(container, codec->id)) {
            error = "--output " + request.output + ": " + container.name + " files cannot hold " +
                    avcodec_get_name(codec->id) + " video (--codec " + request.codec + ")";
            return false;
        }
        encoders.push_back(codec);
    }

    const std::vector<Attempt> attempts = attemptsOf(encoders, decoded, askedFormat);
    if (attempts.empty()) {
        std::string offered;
        // The list cannot be null here: attempts are empty only when the first encoder does not
        // list the asked format, and one without a list counts as taking every format.
        for (const AVPixelFormat *format = encoders.front()->pix_fmts; *format != AV_PIX_FMT_NONE;
             ++format)
            offered += " " + formatName(*format);
        error = "--codec-option pix_fmt=" + formatName(askedFormat) + ": the encoder " +
                encoders.front()->name + " takes" + offered;
        return false;
    }
    // The final message speaks of the first attempt, the preferred one, so its reason is kept and
    // those of later attempts are dropped.
    std::string firstReason;
    for (std::size_t k = 0; k < attempts.size(); ++k) {
        const Attempt &attempt = attempts[k];
        // Ends the choice at once, without going on to the next attempt, and before an encoder is
        // opened for nothing.
        if (!hasSamplesInWholeBytes(attempt.format)) {
            error = "the runner cannot write pictures back in " + formatName(attempt.format) +
                    ", which " + attempt.codec->name + " takes";
            return false;
        }
        const PictureFormat picture = inPixelFormat(decoded, attempt.format);
        std::string reason, unknown;
        if (!openAttempt(attempt, input, container, picture, asked, choice.encoder, *choice.log,
                         reason, unknown, &choice.options)) {
            if (k == 0)
                firstReason = reason;
            continue;
        }
        // Only seen once an encoder has opened. The choice then holds an open encoder although the
        // call fails, so callers must go by the return value and not by the handle.
        if (!unknown.empty()) {
            error = "--codec-option " + unknown + ": the encoder " + attempt.codec->name +
                    " has no such option";
            return false;
        }
        choice.picture = picture;
        choice.asked = asked;
        const bool codesFields = attempt.settings && (attempt.settings->traits & kCodesFields);
        // Either one is enough to keep the order: interlaced pictures through libx265 into mp4
        // give no warning, through libvpx-vp9 into webm they do.
        if (isInterlaced(input.video->codecpar->field_order) && !codesFields &&
            !keepsFieldOrder(container))
            choice.warnings.push_back(std::string("runner: warning: the input is interlaced, and "
                                                  "neither the encoder ") +
                                      attempt.codec->name + " nor " + container.name +
                                      " files keep its field order: players take the output "
                                      "for progressive video");
        // A conversion the user asked for with pix_fmt needs no warning.
        if (attempt.format != decoded.pixelFormat && askedFormat == AV_PIX_FMT_NONE)
            choice.warnings.push_back(
                std::string("runner: warning: the encoder ") + attempt.codec->name +
                " cannot take " + formatName(decoded.pixelFormat) +
                " pictures: they are converted to " + formatName(attempt.format));
        return true;
    }
    const Attempt &first = attempts.front();
    error = openFailure(first, input, container, inPixelFormat(decoded, first.format), asked,
                        firstReason);
    return false;
}

bool openEncoderAgain(const EncoderChoice &choice, const MediaInput &input,
                      const AVOutputFormat &container, const std::vector<CodecOption> &more,
                      EncoderPtr &encoder, MediaLog &log, std::string &error) {
    // Needs a choice that chooseEncoder filled with success, as the codec is read from its open
    // encoder.
    const AVCodec *codec = choice.encoder->codec;
    const Attempt attempt{codec, encoderSettings(codec->name), choice.picture.pixelFormat};
    // These already carry the bit rate that opened, so no search is needed and openEncoder is
    // called directly. Among the three lists a later value wins: the additions override the
    // defaults, the user's override both.
    std::vector<CodecOption> options = choice.options;
    options.insert(options.end(), more.begin(), more.end());
    options.insert(options.end(), choice.asked.begin(), choice.asked.end());
    std::string unknown;
    const int result =
        openEncoder(attempt, input, container, choice.picture, options, {}, encoder, log, unknown);
    if (result >= 0)
        return true;
    error =
        "cannot open the encoder " + std::string(codec->name) + ": " + mediaErrorText(log, result);
    encoder.reset();
    return false;
}

bool encodeInto(AVCodecContext &encoder, MediaLog &log, AVFrame *picture,
                const std::function<bool(AVPacket &, std::string &)> &take, std::string &error) {
    const auto failed = [&](int result) {
        error = "the encoder " + std::string(encoder.codec->name) +
                " failed: " + mediaErrorText(log, result);
        return false;
    };
    clearLoggedError(log);
    // Each call drains the encoder below until it wants more input, so it has room for a picture
    // when the next call comes. After the null picture that ends the video, no more can be sent.
    int result = avcodec_send_frame(&encoder, picture);
    if (result < 0)
        return failed(result);
    PacketPtr packet(av_packet_alloc());
    if (!packet) {
        error = "no memory for a packet";
        return false;
    }
    for (;;) {
        clearLoggedError(log);
        result = avcodec_receive_packet(&encoder, packet.get());
        // One picture can give no packet or several, as encoders hold pictures back to look ahead.
        // EAGAIN means it waits for the next picture, EOF that the last packet after the null
        // picture has been taken.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return true;
        if (result < 0)
            return failed(result);
        // The same packet is filled again on the next round, which releases its data, so take must
        // move or reference what it wants to keep. When take fails, the error is its own and
        // packets may remain in the encoder.
        if (!take(*packet, error))
            return false;
    }
}

} // namespace tavrel
