// The video job's encoder when --codec does not name one: the input's own codec where the
// output's container holds it, else the container's usual one, else H.264, each in the input's
// pixel format, profile and field order, into a file that decodes whole. Containers that cannot
// hold the video, and sizes the encoder cannot take, are refused before anything is written.

#include "tests/media/media_test_support.h"

#include <sstream>
#include <string>
#include <vector>

namespace tavrel {

namespace {

using Encoders = MediaTest;

// The logo of job ends on frame 3, so five frames leave one without it at either end.
constexpr int kFrames = 5;
const std::string kSize = "256x144"; // DNxHR's least height is 120, SVT-AV1's least side 64

// The logo over frames 1 to 3 of the 5, shown from frame 2.
Arguments job(const std::string &input, const std::string &output, const Arguments &more = {}) {
    // The output path has to stay at index 4, where WhatCannotBeWrittenIsRefusedBeforeAnythingIs
    // reads it back.
    Arguments arguments = {"--quiet", "--input",    input, "--output",   output, "--x",
                           "100",     "--y",        "60",  "--start",    "1",    "--fade-in",
                           "1",       "--duration", "1",   "--fade-out", "1"};
    arguments.insert(arguments.end(), kBmpLogo.begin(), kBmpLogo.end());
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// What ffprobe says of the file: a line for each stream, frame or packet shown, without their
// side data and not again for the programs of a transport stream.
std::string probe(const std::string &file, const Arguments &shown) {
    // The order of the output lines is ffprobe's, so expected texts must follow it and not the
    // order of the options in shown.
    Arguments arguments = shown;
    arguments.push_back(file);
    const ProgramRun run = ffprobe(arguments);
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value. After a
    // failure the lines are still returned and the caller's comparison shows them.
    EXPECT_EQ(run.exitCode, 0) << file << ": " << run.err;
    std::istringstream in(run.out);
    std::string lines;
    // A line without ",side_data" is kept whole, because find then gives npos and substr takes
    // everything.
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line.rfind("program", 0) != 0)
            lines += line.substr(0, line.find(",side_data")) + "\n";
    return lines;
}

// Decoded as users check a file: every stream that ffmpeg picks, with not a word from it, and
// every frame of the video.
void expectDecodesWhole(const std::string &file, int frames) {
    // The null muxer throws the decoded pictures away, while -progress writes its counters to
    // standard output, apart from the messages that must not appear on standard error.
    const ProgramRun run = ffmpeg({"-progress", "pipe:1", "-i", file, "-f", "null", "-"});
    EXPECT_EQ(run.exitCode, 0) << file;
    EXPECT_EQ(run.err, "") << file;
    // Progress is reported repeatedly, with a running count, so the last "frame=" is the total.
    // The "drop_frames=" line does not match, as it has an s before the equals sign.
    const std::size_t at = run.out.rfind("frame=");
    // With no count at all the value is -1, which no caller expects. The number ends at the line
    // break, where stoi stops.
    EXPECT_EQ(at == std::string::npos ? -1 : std::stoi(run.out.substr(at + 6)), frames) << file;
}

// The parts of text between separators.
std::vector<std::string> fields(const std::string &text, char separator) {
    // Empty parts are dropped, so doubled or trailing separators do no harm, but a part's index
    // then no longer tells its position in the text.
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

// Clips are made in a first round and converted in a second, because one clip serves several
// containers. The codec and pixel format found in an output are compared with the table, and then
// the file is decoded to the end.
TEST_F(Encoders, EveryCodecIntoEveryContainerDecodesWhole) {
    struct Input {
        std::string file;
        Arguments encoding;
        // Used twice: it is the format the clip is made in, and the format expected of an output
        // that names no other.
        std::string pixelFormat;
        // The codec written into each container, and its pixel format where it is not the
        // input's.
        std::string outputs;
    };
    // In outputs, blanks separate the containers, a colon comes before the codec, and a slash
    // before a differing pixel format. A container left out of a row is not tested for that input.
    const std::vector<Input> inputs = {
        {"in_h264.mkv",
         {"-c:v", "libx264"},
         "yuv420p",
         "mp4:h264 mov:h264 mkv:h264 webm:vp9 ts:h264 avi:h264 mpg:mpeg2video mxf:mpeg2video"},
        {"in_hevc.mkv",
         {"-c:v", "libx265", "-x265-params", "log-level=none"},
         "yuv420p10le",
         "mp4:hevc mov:hevc mkv:hevc webm:vp9 ts:hevc avi:h264"},
        {"in_vp9.webm",
         {"-c:v", "libvpx-vp9"},
         "yuv420p",
         "mp4:vp9 mov:h264 mkv:vp9 webm:vp9 ts:h264 avi:vp9"},
        {"in_av1.mkv",
         {"-c:v", "libaom-av1", "-cpu-used", "8"},
         "yuv420p",
         "mp4:av1 mov:h264 mkv:av1 webm:av1 ts:h264 avi:av1"},
        {"in_prores.mov",
         {"-c:v", "prores_ks", "-profile:v", "hq"},
         "yuv422p10le",
         "mp4:h264 mov:prores mkv:prores webm:vp9 ts:h264 avi:h264"},
        {"in_mpeg2.ts",
         {"-c:v", "mpeg2video"},
         "yuv420p",
         "mp4:mpeg2video mov:mpeg2video mkv:mpeg2video webm:vp9 ts:mpeg2video avi:mpeg2video "
         "mpg:mpeg2video"},
        // VP9 takes no full-range pictures.
        {"in_mjpeg.avi",
         {"-c:v", "mjpeg"},
         "yuvj422p",
         "mp4:mjpeg mov:mjpeg mkv:mjpeg webm:vp9/yuv422p ts:h264 avi:mjpeg"},
        {"in_ffv1.mkv",
         {"-c:v", "ffv1"},
         "yuv444p10le",
         "mp4:h264 mov:h264 mkv:ffv1 webm:vp9 ts:h264 avi:ffv1"},
        {"in_dnxhr.mov",
         {"-c:v", "dnxhd", "-profile:v", "dnxhr_lb"},
         "yuv422p",
         "mp4:h264 mov:dnxhd mkv:h264 webm:vp9 ts:h264 avi:h264 mxf:dnxhd"},
    };
    runAtOnce(inputs, [&](const Input &input, std::size_t) {
        Arguments encoding = input.encoding;
        // Goes after the codec's options, on a copy, since the row itself is const and its
        // pixelFormat is needed again for the expected results.
        encoding.insert(encoding.end(), {"-pix_fmt", input.pixelFormat});
        makeClip(input.file, kSize, kFrames, encoding);
    });

    struct Case {
        // Points into inputs, which therefore must not grow or go away while cases is in use.
        const Input *input;
        std::string output;
        std::string codec;
        std::string pixelFormat;
    };
    std::vector<Case> cases;
    for (const Input &input : inputs)
        for (const std::string &output : fields(input.outputs, ' ')) {
            // For "webm:vp9/yuv422p" parts is "webm" and "vp9/yuv422p", and written is "vp9" and
            // "yuv422p". For "mp4:mjpeg" written has one element, and the input's format is
            // expected.
            const std::vector<std::string> parts = fields(output, ':');
            const std::vector<std::string> written = fields(parts[1], '/');
            // The input's whole name goes into the output's, as in out_in_h264.mkv.webm, so that
            // no two cases write the same file.
            cases.push_back({&input, "out_" + input.file + "." + parts[0], written[0],
                             written.size() > 1 ? written[1] : input.pixelFormat});
        }
    runAtOnce(cases, [&](const Case &c, std::size_t) {
        SCOPED_TRACE(c.output);
        const ProgramRun run = runRunner(job(c.input->file, c.output));
        // A failed ASSERT leaves this call of the lambda and not the test, so the other cases
        // still run.
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // A kept pixel format must pass without a warning, and a changed one must be announced.
        // For in_mjpeg.avi to WebM the text sought says that yuvj422p pictures are converted to
        // yuv422p.
        if (c.pixelFormat == c.input->pixelFormat)
            EXPECT_EQ(withoutNotes(run.err), "");
        else
            EXPECT_NE(run.err.find("cannot take " + c.input->pixelFormat +
                                   " pictures: they are converted to " + c.pixelFormat + "\n"),
                      std::string::npos)
                << run.err;
        // Compares the whole output, so a second video stream would fail the test as well as a
        // wrong codec would.
        EXPECT_EQ(
            probe(c.output, {"-select_streams", "v", "-show_entries", "stream=codec_name,pix_fmt"}),
            "stream," + c.codec + "," + c.pixelFormat + "\n");
        expectDecodesWhole(c.output, kFrames);
    });
}

// A case makes its own clip, converts it, and compares what ffprobe shows with a fixed text. The
// options in more reach the runner, those in encoding shape the input only, so a profile found in
// the output was carried over or chosen by the runner.
TEST_F(Encoders, KeepsTheInputsProfileLevelAndTagsAndTakesTheUsersSettings) {
    struct Case {
        // Names the case in failure messages; it plays no part in the job.
        const char *what;
        std::string input;
        std::string size;
        Arguments encoding;
        std::string output;
        Arguments more; // for the runner
        // Differs by case, since the property at stake may lie in a stream, its tags or its
        // packets.
        Arguments shown;
        std::string expected; // what ffprobe shows of the output
        // The 1280x720 and 1920x1080 cases lower it to 3, so the logo's last frame, number 3, lies
        // past their end.
        int frames = kFrames;
        // Has to equal everything on standard error apart from the notes, so a case that leaves it
        // empty also proves that the runner gave no warning.
        std::string warning = "";
    };
    // ffprobe puts the tag before the level, whatever the order here: the Baseline case reads
    // "avc1,31", where 31 is the level 3.1 asked for.
    const Arguments streams = {"-show_entries", "stream=codec_name,profile,level,codec_tag_string"};
    // In the x265-params case keyint=2 makes packets 0, 2 and 4 of the five key frames, hence
    // three lines with K; a lost setting would leave fewer. The DNxHD case reads one packet, since
    // its size is enough to tell the bit rate. The odd-sized AV1 case must come out as 255x145,
    // neither rounded nor scaled.
    const std::vector<Case> cases = {
        {"H.264 Baseline",
         "in_baseline.mp4",
         kSize,
         {"-c:v", "libx264", "-profile:v", "baseline", "-level", "3.1"},
         "out_baseline.mp4",
         {},
         streams,
         "stream,h264,Constrained Baseline,avc1,31\n"},
        {"H.264 Main in QuickTime",
         "in_main.mkv",
         kSize,
         {"-c:v", "libx264", "-profile:v", "main", "-level", "4.0"},
         "out_main.mov",
         {},
         streams,
         "stream,h264,Main,avc1,40\n"},
        {"HEVC 10-bit into MP4, tagged as Apple's players look for it",
         "in_hevc10.mkv",
         kSize,
         {"-c:v", "libx265", "-x265-params", "log-level=none", "-pix_fmt", "yuv420p10le"},
         "out_hevc10.mp4",
         {},
         streams,
         "stream,hevc,Main 10,hvc1,60\n"},
        {"ProRes Proxy",
         "in_proxy.mov",
         kSize,
         {"-c:v", "prores_ks", "-profile:v", "proxy"},
         "out_proxy.mov",
         {},
         streams,
         "stream,prores,Proxy,apco,-99\n"},
        {"ProRes 4444 XQ with alpha",
         "in_xq.mov",
         kSize,
         {"-c:v", "prores_ks", "-profile:v", "4444xq", "-pix_fmt", "yuva444p10le"},
         "out_xq.mkv",
         {},
         {"-show_entries", "stream=codec_name,profile,pix_fmt"},
         "stream,prores,XQ,yuva444p12le\n",
         kFrames,
         // FFmpeg decodes ProRes 4444 in 12 bits; the encoder takes 10.
         "runner: warning: the encoder prores_ks cannot take yuva444p12le pictures: they are "
         "converted to yuva444p10le\n"},
        // Classic DNxHD has fixed sizes; each bit rate is a frame size of its own.
        {"DNxHD 720p at 90 Mbit/s",
         "in_dnxhd.mov",
         "1280x720",
         {"-c:v", "dnxhd", "-b:v", "90M", "-pix_fmt", "yuv422p"},
         "out_dnxhd.mov",
         {},
         {"-show_entries", "stream=profile:packet=size", "-read_intervals", "%+#1"},
         "packet,458752\nstream,DNXHD\n",
         3},
        // QuickTime's muxer took such H.264 for AVC-Intra and labelled it ai12.
        {"ProRes 4:2:2 10-bit 1080p to H.264 in QuickTime",
         "in_prores1080.mov",
         "1920x1080",
         {"-c:v", "prores_ks"},
         "out_prores1080.mov",
         {"--codec", "libx264"},
         {"-show_entries", "stream=codec_name,profile,codec_tag_string"},
         "stream,h264,High 4:2:2,avc1\n",
         3},
        // QuickTime writes the timecode track again from the video's timecode.
        {"a timecode track into QuickTime",
         "in_timecode.mov",
         kSize,
         {"-c:v", "prores_ks", "-timecode", "01:00:00:00"},
         "out_timecode.mov",
         {},
         {"-show_entries", "stream=codec_type,codec_tag_string:stream_tags=timecode"},
         "stream,video,apch,01:00:00:00\nstream,data,tmcd,01:00:00:00\n"},
        {"--codec and the pixel format asked for",
         "in_x265.mp4",
         kSize,
         {"-c:v", "libx264"},
         "out_x265.mkv",
         {"--codec", "libx265", "--codec-option", "pix_fmt=yuv444p"},
         {"-show_entries", "stream=codec_name,profile,pix_fmt"},
         "stream,hevc,Rext,yuv444p\n"},
        // The user's x265-params add to the runner's, which keep x265 off the terminal.
        {"the encoder's own parameters added to",
         "in_params.mp4",
         kSize,
         {"-c:v", "libx264"},
         "out_params.mkv",
         {"--codec", "libx265", "--codec-option", "x265-params=keyint=2:bframes=0"},
         {"-show_entries", "packet=flags"},
         "packet,K_\npacket,__\npacket,K_\npacket,__\npacket,K_\n"},
        // SVT-AV1 takes even sizes only.
        {"AV1 at an odd size",
         "in_av1_odd.mkv",
         "255x145",
         {"-vf", "scale=255:145", "-c:v", "libaom-av1", "-cpu-used", "8"},
         "out_av1_odd.mkv",
         {},
         {"-show_entries", "stream=codec_name,width,height"},
         "stream,av1,255,145\n"},
    };
    // Each case makes a clip of its own.
    runAtOnce(cases, [&](const Case &c, std::size_t) {
        SCOPED_TRACE(c.what);
        // Cases may run side by side, so input and output names must be unique within the table.
        makeClip(c.input, c.size, c.frames, c.encoding);
        const ProgramRun run = runRunner(job(c.input, c.output, c.more));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(withoutNotes(run.err), c.warning);
        // The fields are compared as one text, so an extra stream or packet fails too.
        EXPECT_EQ(probe(c.output, c.shown), c.expected);
        // Matching headers alone would not show that the pictures are readable or that none was
        // lost.
        expectDecodesWhole(c.output, c.frames);
    });
}

// Field order is checked twice, in what the stream declares and in the flags of a decoded frame,
// since players may go by either.
TEST_F(Encoders, InterlacedVideoKeepsItsFieldOrder) {
    struct Case {
        const char *what;
        std::string input;
        Arguments encoding;
        std::string outputs;
        // Describes the outputs: "tt" is top field first, "bb" bottom field first, and "unknown" a
        // file that does not say.
        std::string fieldOrder;
        // "1,1" is interlaced with the top field first, "1,0" interlaced with the bottom field
        // first, and "0,0" a frame not marked as interlaced.
        std::string firstFrame; // interlaced, top field first
        std::string warning = "";
    };
    // The two flags turn on interlaced coding; the field order is added by the cases that use
    // this.
    const Arguments h264 = {"-c:v", "libx264", "-flags", "+ildct+ilme"};
    // Takes its first argument by value, so h264 stays as it is for the next case.
    const auto with = [](Arguments arguments, const Arguments &more) {
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    };
    const std::vector<Case> cases = {
        {"H.264 top field first in MPEG-TS", "il_h264.ts",
         with(h264, {"-vf", "setfield=tff", "-x264-params", "tff=1"}), "ts mkv mp4 mov avi", "tt",
         "1,1"},
        {"H.264 bottom field first", "il_h264_bff.mkv",
         with(h264, {"-vf", "setfield=bff", "-x264-params", "bff=1", "-field_order", "bb"}),
         "ts mov", "bb", "1,0"},
        {"MPEG-2 bottom field first",
         "il_mpeg2.ts",
         {"-vf", "setfield=bff", "-c:v", "mpeg2video", "-flags", "+ildct+ilme", "-top", "0"},
         "ts mkv",
         "bb",
         "1,0"},
        {"ProRes top field first, also as H.264",
         "il_prores.mov",
         {"-vf", "setfield=tff", "-c:v", "prores_ks", "-flags", "+ildct", "-field_order", "tt"},
         "mov mp4",
         "tt",
         "1,1"},
        {"FFV1 bottom field first, also as H.264",
         "il_ffv1.mkv",
         {"-vf", "setfield=bff", "-c:v", "ffv1", "-field_order", "bb"},
         "mkv ts",
         "bb",
         "1,0"},
        {"to WebM, which says no field order", "il_webm.ts",
         with(h264, {"-vf", "setfield=tff", "-x264-params", "tff=1"}), "webm", "unknown", "0,0",
         "runner: warning: the input is interlaced, and neither the encoder libvpx-vp9 nor webm "
         "files keep its field order: players take the output for progressive video\n"},
    };
    runAtOnce(cases, [&](const Case &c, std::size_t) {
        SCOPED_TRACE(c.what);
        makeClip(c.input, kSize, kFrames, c.encoding);
        // Makes sure that the clip really is interlaced before any job is judged by it. The WebM
        // case expects "unknown" of its output, but its clip is top field first, hence "tt".
        ASSERT_EQ(probe(c.input, {"-select_streams", "v", "-show_entries", "stream=field_order"}),
                  "stream," + std::string(c.fieldOrder == "unknown" ? "tt" : c.fieldOrder) + "\n");
        // The containers of a case are written one after another from the same clip. An ASSERT
        // that fails for one of them skips those after it.
        for (const std::string &container : fields(c.outputs, ' ')) {
            const std::string output = "out_" + c.input + "." + container;
            SCOPED_TRACE(output);
            const ProgramRun run = runRunner(job(c.input, output));
            ASSERT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(withoutNotes(run.err), c.warning);
            // The read interval limits ffprobe to the start of the file, which gives a single
            // frame line. That line comes before the stream's, and the expected text keeps this
            // order.
            EXPECT_EQ(probe(output, {"-select_streams", "v", "-show_entries", "stream=field_order",
                                     "-show_entries", "frame=interlaced_frame,top_field_first",
                                     "-read_intervals", "%+#1"}),
                      "frame," + c.firstFrame + "\nstream," + c.fieldOrder + "\n");
            expectDecodesWhole(output, kFrames);
        }
    });
}

// The runner must exit with 1, say why, and leave no output behind. The refusals range from the
// container and the pixel format to a logo that is missing when the encoder is already open.
TEST_F(Encoders, WhatCannotBeWrittenIsRefusedBeforeAnythingIs) {
    // Made before the cases run, as several of them read the same clip. VP9 can hold the odd size
    // 721x405, which the encoders of two cases then refuse.
    makeClip("in_refused.mkv", kSize, 2, {"-c:v", "libx264"});
    makeClip("in_odd_vp9.webm", "721x405", 2, {"-vf", "scale=721:405", "-c:v", "libvpx-vp9"});
    makeClip("in_refused_av1.mkv", kSize, 2, {"-c:v", "libaom-av1", "-cpu-used", "8"});
    struct Case {
        const char *what;
        // The output path must be at index 4. Lists from job have it there, and the AV1 case,
        // written out by hand, keeps the same beginning.
        Arguments arguments;
        std::string err;
    };
    // The yuv420p format halves chroma both ways, so libx264 wants even sizes and refuses 721x405.
    // In yuv444p chroma has full size, which is why the message can offer it. Two cases share
    // out_refused.mkv, which works because neither may create it.
    const std::vector<Case> cases = {
        {"RealMedia, which holds no H.264", job("in_refused.mkv", "out_refused.rm"),
         "runner: error: --output out_refused.rm: rm files cannot hold h264 video; --codec names "
         "an encoder of a codec they hold\n"},
        {"FFmpeg's metadata file", job("in_refused.mkv", "out_refused.ffmeta"),
         "runner: error: --output out_refused.ffmeta: ffmetadata files hold no video\n"},
        {"a codec the container cannot hold",
         job("in_refused.mkv", "out_refused.ts", {"--codec", "libvpx-vp9"}),
         "runner: error: --output out_refused.ts: mpegts files cannot hold vp9 video (--codec "
         "libvpx-vp9)\n"},
        {"a size the encoder cannot take", job("in_odd_vp9.webm", "out_odd.ts"),
         "runner: error: the encoder libx264 cannot take 721x405 yuv420p pictures (width not "
         "divisible by 2 (721x405)); --codec-option pix_fmt=yuv444p or --codec mpeg2video takes "
         "them\n"},
        {"a size the encoder cannot take, and one of the same codec that does",
         job("in_odd_vp9.webm", "out_odd.mkv", {"--codec", "libsvtav1"}),
         "runner: error: the encoder libsvtav1 cannot take 721x405 yuv420p pictures (Error setting "
         "encoder parameters: bad parameter (0x80001005)); --codec libaom-av1 takes them\n"},
        {"a pixel format the encoder does not take",
         job("in_refused.mkv", "out_refused.mkv", {"--codec-option", "pix_fmt=gbrp"}),
         "runner: error: --codec-option pix_fmt=gbrp: the encoder libx264 takes yuv420p yuvj420p "
         "yuv422p yuvj422p yuv444p yuvj444p nv12 nv16 nv21 yuv420p10le yuv422p10le yuv444p10le "
         "nv20le gray gray10le\n"},
        {"no such pixel format",
         job("in_refused.mkv", "out_refused.mkv", {"--codec-option", "pix_fmt=yuv9"}),
         "runner: error: --codec-option pix_fmt=yuv9: no such pixel format (ffmpeg -pix_fmts "
         "lists them)\n"},
        // SVT-AV1 used not to return from closing an encoder that had no picture.
        {"an AV1 job that fails once its encoder is open",
         {"--quiet", "--input", "in_refused_av1.mkv", "--output", "out_refused_av1.mkv", "--logo",
          "media_missing.bmp"},
         "runner: error: Couldn't load logo bmp file.\n"},
    };
    runAtOnce(cases, [&](const Case &c, std::size_t) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = runRunner(c.arguments);
        EXPECT_EQ(run.exitCode, 1);
        // Compares the beginning only, so further lines may follow the expected message. A shorter
        // text still fails, since substr then returns all there is.
        EXPECT_EQ(withoutNotes(run.err).substr(0, c.err.size()), c.err) << run.err;
        const std::string output = c.arguments[4];
        // These two checks also hold for the AV1 case, which fails later than the others, so
        // whatever the runner had begun by then must be gone.
        EXPECT_EQ(contents(output), "");
        EXPECT_EQ(temporaryFiles(output), std::vector<std::string>{});
    });
}

} // namespace

} // namespace tavrel
