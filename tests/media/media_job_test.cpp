// The native runner on video files (--input, --output), run as a user runs it, on clips made
// here with the ffmpeg program. The filtered video is written lossless (FFV1) in the input's
// pixel format, so that every sample can be held against the decoded input and against the
// runner's raw BGR path on the same decoded frames.

#include "tests/media/media_test_support.h"
#include "tests/runner/logo_images.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tavrel {

namespace {

namespace fs = std::filesystem;
using MediaJob = MediaTest;

// Each case encodes its own clip, then hands the clip, its pixel layout and the runner's settings
// to expectFilteredAsTheBgrPath. The table varies what changes the blending: chroma subsampling,
// bit depth, odd frame sizes and logo positions, colour matrix and range, and frame numbering.
TEST_F(MediaJob, WritesTheFilterSChangesAndKeepsEveryOtherSampleAsDecoded) {
    // Untagged pictures are converted as players take them: BT.601 below HD, BT.709 from it on,
    // limited range.
    const std::string sd = "out_color_matrix=bt601:out_range=tv";
    // Used by the 1280x96 case, which counts as HD by its width although it is only 96 rows high.
    // The other untagged YUV cases are 338 or 337 wide and use the BT.601 string.
    const std::string hd = "out_color_matrix=bt709:out_range=tv";
    // The strings in colours go to the conversion for the BGR path only. They must agree with the
    // tags in encoding, or with the untagged rule above, or the two sides would differ in colour
    // and not through the filter. RGB needs no matrix, so its string is empty.
    struct Case {
        const char *what;
        Clip clip;
        Arguments encoding;
        PixelLayout layout;
        std::string colours; // how the BGR path's pictures are converted to the layout
        Arguments placement;
        std::string warnings = "";
    };
    // Two cases rest on arithmetic. In the odd-sized one a 40x24 logo in a 337x189 frame can start
    // at most at 337 - 40 = 297 and 189 - 24 = 165, which is where the warning puts it. In the
    // numbering one, 4294967290 is six below 2^32, so frames 0 to 5 of the twelve take the last
    // six 32-bit numbers and frame 6 is the first one past them.
    const std::vector<Case> cases = {
        {"H.264 4:2:0, the logo at odd columns and rows",
         {"media_h264.mkv", 338, 190},
         {"-c:v", "libx264", "-pix_fmt", "yuv420p"},
         kYuv420,
         sd,
         {"--x", "101", "--y", "51"}},
        {"an odd size, a PNG logo pulled back into the bottom-right corner",
         {"media_odd.mkv", 337, 189},
         {"-vf", "scale=337:189", "-c:v", "ffv1", "-pix_fmt", "yuv420p"},
         kYuv420,
         sd,
         {"--logo", kPngLogo, "--x", "1000", "--y", "1000"},
         "runner: warning: the logo (40x24) at 1000,1000 does not fit a 337x189 frame: the filter "
         "draws it at 297,165\n"},
        {"HD 4:2:0, untagged",
         {"media_hd.mkv", 1280, 96},
         {"-c:v", "ffv1", "-pix_fmt", "yuv420p"},
         kYuv420,
         hd,
         {"--x", "1001", "--y", "41"}},
        {"4:2:2 tagged BT.709, full range",
         {"media_422.mkv", 338, 190},
         {"-c:v", "ffv1", "-pix_fmt", "yuv422p", "-color_range", "pc", "-colorspace", "bt709",
          "-color_primaries", "bt709", "-color_trc", "bt709"},
         kYuv422,
         "out_color_matrix=bt709:out_range=pc",
         {"--x", "33", "--y", "20"}},
        {"10-bit 4:4:4, numbered from --first-frame 2",
         {"media_444p10.mkv", 338, 190},
         {"-c:v", "ffv1", "-pix_fmt", "yuv444p10le"},
         kYuv444p10,
         sd,
         {"--x", "7", "--y", "3", "--first-frame", "2"}},
        {"numbered past the last frame number, the window's first frames after it",
         {"media_wrap.mkv", 338, 190},
         {"-c:v", "ffv1", "-pix_fmt", "yuv420p"},
         kYuv420,
         sd,
         {"--x", "60", "--y", "30", "--first-frame", "4294967290"}},
        {"RGB",
         {"media_gbrp.mkv", 338, 190},
         {"-c:v", "ffv1", "-pix_fmt", "gbrp"},
         kGbrp,
         "",
         {"--x", "200", "--y", "100"}},
    };
    // No two cases may share a clip path: both the clip and the filtered output are named after
    // it, and a shared name would let one case overwrite the files of another.
    runAtOnce(cases, [&](const Case &c, std::size_t) {
        SCOPED_TRACE(c.what);
        makeClip(c.clip.path, std::to_string(c.clip.width) + "x" + std::to_string(c.clip.height),
                 12, c.encoding);
        // A placement that names the PNG logo brings its own --logo, so the arguments of the BMP
        // logo are left out for it. A new case with a logo of its own that is not kPngLogo would
        // get both.
        const bool png =
            std::find(c.placement.begin(), c.placement.end(), kPngLogo) != c.placement.end();
        // The case's placement goes in last, after the logo and the fading settings that the cases
        // have in common.
        Arguments settings = png ? Arguments{} : kBmpLogo;
        settings.insert(settings.end(), kFading.begin(), kFading.end());
        settings.insert(settings.end(), c.placement.begin(), c.placement.end());
        expectFilteredAsTheBgrPath(c.clip, c.layout, c.colours, settings, c.warnings,
                                   "filtered_" + c.clip.path);
    });
}

// ffprobe's lines without the side data it lists after some frames: the H.264 input's encoder
// settings, which the new video does not have.
std::string withoutSideData(const std::string &lines) {
    // The cut is made at the first ",side_data", so a line such as "0,40,side_data,x" becomes
    // "0,40". A line without it is kept whole, because find then gives npos and substr takes
    // everything. Empty lines are dropped and each kept line ends in one newline, so listings that
    // differ only in blank lines compare equal.
    std::istringstream in(lines);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
        const std::size_t side = line.find(",side_data");
        if (!line.empty())
            kept += line.substr(0, side) + "\n";
    }
    return kept;
}

// One clip with H.264 video and AAC audio goes through the runner once, and three ffprobe listings
// of input and output are then compared. The MD5 of each audio packet's data shows that the audio
// is copied and not encoded again. The video is encoded anew as FFV1, so for it only the times of
// the frames are compared, not packets or their sizes.
TEST_F(MediaJob, CopiesTheOtherStreamsAndKeepsEveryTimestamp) {
    // Twelve frames at 25 frames/s last 0.48 s, so -t 0.48 ends the endless sine where the video
    // ends. The colour tags and the aspect are set so that the stream listing below has values to
    // lose: 16:9 on 338x190 asks for a pixel ratio of 3040:3042, not quite square.
    Arguments making = words("-f lavfi -i testsrc2=size=338x190:rate=25 "
                             "-f lavfi -i sine=frequency=300:sample_rate=44100 "
                             "-frames:v 12 -t 0.48 -c:v libx264 -pix_fmt yuv420p -c:a aac "
                             "-color_primaries bt709 -color_trc bt709 -colorspace bt709 "
                             "-color_range tv -aspect 16:9");
    // Added apart from the line above, since the title holds a space and has to reach ffmpeg as a
    // single argument.
    making.insert(making.end(), {"-metadata", "title=Tavrel test", "media_av.mkv"});
    const ProgramRun made = ffmpeg(making);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // With --print-script the runner writes its settings to stdout as a Config line, which the
    // test compares whole. Any other output on stdout would therefore fail it too, even with
    // --quiet.
    Arguments job = {"--quiet", "--input",       "media_av.mkv", "--output", "media_av_out.mkv",
                     "--codec", "ffv1",          "--x",          "101",      "--y",
                     "51",      "--print-script"};
    job.insert(job.end(), kBmpLogo.begin(), kBmpLogo.end());
    job.insert(job.end(), kFading.begin(), kFading.end());
    const ProgramRun run = runRunner(job);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The first two numbers are the --x and --y given above; the rest come from kBmpLogo and
    // kFading, so a change to either constant has to be made here as well.
    EXPECT_EQ(run.out, "Config(101,51,200,3,3,2,3,\"media_logo.bmp\",1,\"media_mask.bmp\")\n");

    // A packet's duration is not compared: Matroska stores none for most, and the reader
    // infers one, or not, for the first packet of the file.
    const Arguments audioPackets = {
        "-select_streams", "a",   "-show_entries", "packet=pts,dts,size,flags",
        "-show_data_hash", "md5", "-show_entries", "packet=data_hash"};
    const Arguments videoFrames = {"-select_streams", "v", "-show_entries",
                                   "frame=pts,pkt_duration"};
    // The time base belongs in this list because the pts values of the other two listings are
    // counted in it: equal numbers mean equal times only if the time bases match. The codec name
    // is left out, as it changes from H.264 to FFV1.
    const Arguments streams = {"-show_entries",
                               "stream=codec_type,time_base,avg_frame_rate,sample_aspect_ratio,"
                               "color_range,color_space,color_transfer,color_primaries:"
                               "format_tags=title"};
    // The three listings only read the two finished files, so they do not depend on each other or
    // on their order.
    runAtOnce(std::vector<Arguments>{audioPackets, videoFrames, streams},
              [](const Arguments &shown, std::size_t) {
                  Arguments in = shown, out = shown;
                  in.push_back("media_av.mkv");
                  out.push_back("media_av_out.mkv");
                  const ProgramRun before = ffprobe(in), after = ffprobe(out);
                  ASSERT_EQ(before.exitCode, 0) << before.err;
                  // Two empty listings would compare equal and prove nothing, for instance if a
                  // stream selector matched no stream. With text required from the input, an
                  // output that yields none fails the comparison.
                  EXPECT_FALSE(before.out.empty());
                  EXPECT_EQ(withoutSideData(after.out), withoutSideData(before.out))
                      << shown[shown.size() - 1];
              });
}

// Each case runs the runner on arguments that must fail, and checks the exit status, the message
// on stderr, that the output file still holds what it held, and that no temporary file is left.
// The inputs are all made first and shared by the cases, which must not change them.
TEST_F(MediaJob, AFailedRunSaysWhyAndLeavesTheOutputAsItWas) {
    // A clip; two seconds of video, one file whose container counts its frames and one that
    // only gives its duration, to be cut in the middle (the first also damaged in the middle);
    // a file of audio only.
    const ProgramRun made =
        ffmpeg(words("-f lavfi -i testsrc2=size=338x190:rate=25 -f lavfi -i sine=frequency=300 "
                     "-map 0 -frames:v 12 -c:v ffv1 media_clip.mkv "
                     "-map 0 -frames:v 50 -c:v libx264 -movflags +faststart media_whole.mp4 "
                     "-map 0 -frames:v 50 -c:v libx264 media_whole.mkv "
                     "-map 0 -frames:v 50 -c:v mjpeg media_whole_mjpeg.mkv "
                     "-map 1 -t 0.2 -c:a aac media_audio.mka"));
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // An entry that starts with an underscore goes straight onto the stem, the others after a dot:
    // "mp4" turns media_whole.mp4 into media_cut.mp4, and "_mjpeg.mkv" turns media_whole_mjpeg.mkv
    // into media_cut_mjpeg.mkv. The MP4 was written with +faststart, which puts its index in front
    // of the data, so its first half can still be opened and tells how many frames there should
    // be.
    for (const char *format : {"mp4", "mkv", "_mjpeg.mkv"}) {
        const std::string bytes =
            contents(std::string("media_whole") + (format[0] == '_' ? "" : ".") + format);
        std::ofstream(std::string("media_cut") + (format[0] == '_' ? "" : ".") + format,
                      std::ios::binary)
            << bytes.substr(0, bytes.size() / 2);
    }
    std::string damaged = contents("media_whole.mp4"); // a stretch of its video overwritten
    // The 2000 bytes are replaced by as many others, so the file keeps its size and the offsets in
    // its index stay right. The run then meets data that cannot be decoded, not a file that ends
    // early.
    damaged.replace(damaged.size() / 2, 2000, 2000, '\xff');
    std::ofstream("media_bad.mp4", std::ios::binary) << damaged;
    std::ofstream("media_notes.txt") << "not a video\n";
    ASSERT_TRUE(writeImageFile("media_empty.png", pngHeaders(2, 0)));
    ASSERT_TRUE(writeImageFile("media_huffman.jpg", jpegWithOverlongHuffmanTable()));
    // A link left by an earlier run in the same folder would make create_hard_link throw. The
    // remove does nothing if there is none, and create_directories below accepts a folder that
    // exists.
    fs::remove("media_link.mkv");
    // The link is a second name for the same file, so the case that writes to it passes only if
    // the runner compares the files themselves and not their paths.
    fs::create_hard_link("media_clip.mkv", "media_link.mkv");
    fs::create_directories("media_folder");

    // OUT, in the arguments and the message, stands for a file of each case's own that holds
    // "kept" before the run.
    const std::string kept = "OUT";
    // A complete set of arguments but for the output. Cases about the output, the encoder or the
    // command line add theirs through job, so that the one thing wrong is what they add; cases
    // about the input or the logo spell out their own.
    const Arguments in = {"--logo", kLogo, "--x", "10", "--y", "10", "--input", "media_clip.mkv"};
    const auto job = [&](Arguments more) {
        Arguments arguments = in;
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    };
    struct Case {
        const char *what;
        Arguments arguments;
        int exitCode;
        std::string err; // all of stderr; where it does not end a line, its start
        bool onAFullDisk = false;
    };
    // Exit status 2 stands for a command line that contradicts itself or cannot be parsed, 1 for a
    // run that fails on its files, logo or encoder; an unknown codec name is in the second group.
    // The messages for files cut short stop before the place where the data ends, so only their
    // start is compared. The MP4 names a frame there, the Matroska files a time.
    const std::vector<Case> cases = {
        {"a missing input",
         {"--input", "media_missing.mkv", "--output", kept},
         1,
         "runner: error: cannot open media_missing.mkv: No such file or directory\n"},
        {"a folder as input",
         {"--input", "media_folder", "--output", kept},
         1,
         "runner: error: cannot open media_folder: Is a directory\n"},
        {"not a media file",
         {"--input", "media_notes.txt", "--output", kept},
         1,
         "runner: error: cannot open media_notes.txt: Invalid data found when processing input\n"},
        {"no video stream",
         {"--input", "media_audio.mka", "--output", kept},
         1,
         "runner: error: media_audio.mka has no video stream\n"},
        {"an mp4 file cut short",
         {"--logo", kLogo, "--x", "10", "--y", "10", "--input", "media_cut.mp4", "--output", kept},
         1,
         "runner: error: media_cut.mp4 is cut short: its data ends in frame "},
        {"a Matroska file cut short",
         {"--logo", kLogo, "--x", "10", "--y", "10", "--input", "media_cut.mkv", "--output", kept},
         1,
         "runner: error: media_cut.mkv is cut short: its data ends at "},
        {"a Motion JPEG file cut short, whose frames before the logo are copied",
         {"--logo", kLogo, "--x", "10", "--y", "10", "--input", "media_cut_mjpeg.mkv", "--output",
          kept},
         1,
         "runner: error: media_cut_mjpeg.mkv is cut short: its data ends at "},
        {"an mp4 file with corrupt video",
         {"--logo", kLogo, "--x", "10", "--y", "10", "--input", "media_bad.mp4", "--output", kept},
         1,
         "runner: error: media_bad.mp4 is corrupt: its video cannot be decoded after frame "},
        {"an unknown codec", job({"--output", kept, "--codec", "nosuch"}), 1,
         "runner: error: --codec nosuch: no video encoder of that name (ffmpeg -encoders lists "
         "them)\n"},
        {"an audio codec", job({"--output", kept, "--codec", "aac"}), 1,
         "runner: error: --codec aac: no video encoder of that name (ffmpeg -encoders lists "
         "them)\n"},
        {"an option the encoder does not have",
         job({"--output", kept, "--codec", "ffv1", "--codec-option", "nosuch=1"}), 1,
         "runner: error: --codec-option nosuch: the encoder ffv1 has no such option\n"},
        {"a value the option does not take",
         job({"--output", kept, "--codec", "libx264", "--codec-option", "crf=much"}), 1,
         "runner: error: cannot open the encoder libx264: Error setting option crf to value "
         "much.\n"},
        {"no logo",
         {"--input", "media_clip.mkv", "--output", kept},
         1,
         "runner: error: Couldn't load logo bmp file.\n"
         "runner: no logo is set: give --logo PATH, or a Config line that names one\n"},
        {"a logo that is not there",
         {"--logo", "media_missing.png", "--input", "media_clip.mkv", "--output", kept},
         1,
         "runner: error: Couldn't load logo bmp file.\n"
         "runner: the logo media_missing.png: cannot open: No such file or directory\n"},
        {"a logo that is no image",
         {"--logo", "media_notes.txt", "--input", "media_clip.mkv", "--output", kept},
         1,
         "runner: error: Couldn't load logo bmp file.\n"
         "runner: the logo media_notes.txt is no image the runner knows: the filter reads "
         "uncompressed 24-bit BMPs\n"},
        {"a logo of no pixels",
         {"--logo", "media_empty.png", "--input", "media_clip.mkv", "--output", kept},
         1,
         "runner: error: media_empty.png: a PNG of 2x0 pixels: no pixels to draw\n"},
        {"a logo whose Huffman table declares more codes than a table holds",
         {"--logo", "media_huffman.jpg", "--input", "media_clip.mkv", "--output", kept},
         1,
         "runner: error: media_huffman.jpg: cannot decode: huffman table decode error\n"},
        {"an output folder that does not exist", job({"--output", "media_none/out.mkv"}), 1,
         "runner: error: cannot write to media_none: No such file or directory\n"},
        {"a folder as output", job({"--output", "media_folder"}), 1,
         "runner: error: --output media_folder is a folder\n"},
        {"an output of no known format", job({"--output", "media_out.xyz"}), 1,
         "runner: error: --output media_out.xyz: no video file format has that name's "
         "extension\n"},
        {"a full disk", job({"--output", kept, "--codec", "ffv1"}), 1,
         "runner: error: cannot write OUT: File too large\n", true},
        {"the input as output", job({"--output", "media_clip.mkv"}), 1,
         "runner: error: --output media_clip.mkv is the input file\n"},
        {"the input as output, by another name", job({"--output", "./media_clip.mkv"}), 1,
         "runner: error: --output ./media_clip.mkv is the input file\n"},
        {"the input as output, through a hard link", job({"--output", "media_link.mkv"}), 1,
         "runner: error: --output media_link.mkv is the input file\n"},
        {"an input without output",
         {"--input", "media_clip.mkv"},
         2,
         "runner: --input needs --output\n"},
        {"a codec option without its value", job({"--output", kept, "--codec-option", "crf"}), 2,
         "runner: --codec-option: not KEY=VALUE: crf\n"},
        {"raw video beside an input", job({"--output", kept, "--raw", "4x4"}), 2,
         "runner: --input takes its frames from the file: no --raw or BMP files with it\n"},
    };
    // Most cases read this clip and three name it as their output, directly, as ./media_clip.mkv
    // and through the hard link. Its bytes are compared once all cases have ended.
    const std::string clipBytes = contents("media_clip.mkv");
    runAtOnce(cases, [&](const Case &c, std::size_t k) {
        SCOPED_TRACE(c.what);
        const std::string output = "media_kept_" + std::to_string(k) + ".mkv";
        std::ofstream(output, std::ios::binary) << "kept";
        Arguments command = {runnerProgram()};
        // Only an argument that is exactly OUT is replaced, so a path that merely contains those
        // letters stays as it is.
        for (const std::string &argument : c.arguments)
            command.push_back(argument == kept ? output : argument);
        // The shell ignores SIGXFSZ, and an ignored signal stays ignored across exec, so a write
        // past the limit fails with "File too large" instead of killing the process. The words go
        // in front of the command: sh takes the runner's path, the first word after the script, as
        // $0 and the rest as $@, which keeps each argument whole without further quoting.
        if (c.onAFullDisk) // at most 4 KiB written
            command.insert(command.begin(),
                           {"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 8; exec \"$0\" \"$@\""});
        std::string err = c.err;
        // The first OUT in the message is replaced, and no message holds more than one. For the
        // full disk, the case with index 20, the expected line becomes "runner: error: cannot
        // write media_kept_20.mkv: File too large".
        if (const std::size_t at = err.find(kept); at != std::string::npos)
            err.replace(at, kept.size(), output);
        const ProgramRun run = runProgram(command, "");
        const std::string said = withoutNotes(run.err);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // The last character picks the comparison, so err may not be empty. A message that ends in
        // a newline must be all that the runner says, with the hint at --help added for exit
        // status 2; one that does not is matched as a prefix.
        if (err.back() != '\n')
            EXPECT_EQ(said.substr(0, err.size()), err) << run.err;
        else if (c.exitCode == 2) // then where to look
            EXPECT_EQ(said, err + "runner: see --help for the options\n");
        else
            EXPECT_EQ(said, err);
        // Checked for every case, also for those that name another output or none: the file was
        // written just before the run, so its four bytes must still be there.
        EXPECT_EQ(contents(output), "kept");
        EXPECT_EQ(temporaryFiles(output), std::vector<std::string>{});
    });
    // The exit status alone would not show that the cases with the input as output left it alone,
    // so its content is compared with the copy taken before them, and its folder is searched for
    // temporary files made beside it.
    EXPECT_EQ(contents("media_clip.mkv"), clipBytes);
    EXPECT_EQ(temporaryFiles("media_clip.mkv"), std::vector<std::string>{});
}

} // namespace

} // namespace tavrel
