// The smart job on intra-coded video and on codecs whose key frames start afresh: only the
// packets that hold a frame of the logo's window are decoded and encoded again, every other
// packet is the input's, and the whole decodes as the whole-file job's output does where the
// logo is and as the input does elsewhere.

#include "media_test_support.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace tavrel {

namespace {

using SmartJob = MediaTest;

// One packet as ffprobe prints it, split in two because an encoded-again packet has to keep its
// times while its bytes may change.
struct PacketLine {
    std::string times; // pts, dts and flags
    std::string hash;
};

// The stream's packets in file order.
std::vector<PacketLine> packetsOf(const std::string &file, const char *stream) {
    const ProgramRun run =
        ffprobe({"-select_streams", stream, "-show_entries",
                 "packet=pts,dts,flags:packet=data_hash", "-show_data_hash", "md5", file});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<PacketLine> packets;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) {
        // The data hash is the last field asked for, so the last comma parts it from everything
        // before it. A line without a comma would put the whole line in both fields, as npos + 1
        // wraps to 0.
        const std::size_t hash = line.rfind(',');
        packets.push_back({line.substr(0, hash), line.substr(hash + 1)});
    }
    return packets;
}

// The clips last 0.8 seconds at 25 frames a second, which is 20 frames. The windows at the end of
// the clip and the counts of copied frames in the expected notes depend on this number.
constexpr int kFrames = 20;

// Each case makes a clip and runs two jobs on it, the smart one and one with --reencode all. The
// smart output is then held against the input outside the segment and, where the encoding allows
// it, against the whole-file output inside.
TEST_F(SmartJob, ReencodesTheWindowsPacketsAndCopiesEveryOther) {
    struct Case {
        const char *what;
        std::string clip;
        Arguments encoding;
        // Both ends belong to the window, and they count from firstSourceFrame, unlike first and
        // last below, which count from 0 in the clip. With firstSourceFrame 100, a window of 103
        // to 105 is frames 3 to 5.
        uint32_t start, end;  // of the window, as source frames
        uint32_t first, last; // the input's frames encoded again
        uint32_t firstSourceFrame = 0;
        // For the whole-file job: the quality the smart job reads from the input's frames.
        Arguments wholeQuality = {};
        // The window's frames are the whole-file job's: intra frames, or lossless ones.
        bool asTheWholeJob = true;
    };
    // FFmpeg's global_quality is in lambda units, 118 to a quantiser step, so the clip's -q:v 3
    // becomes 3 * 118 = 354.
    const Arguments mjpegQuality = {"--codec-option", "global_quality=354"}; // quantiser 3
    const Arguments prores = {"-c:v", "prores_ks", "-profile:v", "hq", "-c:a", "pcm_s16le"};
    const Arguments mjpeg = {"-c:v", "mjpeg", "-q:v", "3", "-c:a", "pcm_s16le"};
    const Arguments dnxhr = {"-c:v",     "dnxhd",   "-profile:v", "dnxhr_lb",
                             "-pix_fmt", "yuv422p", "-c:a",       "pcm_s16le"};
    // Key frames at 0 and 10 only: a window of 12 to 15 has to grow to its whole group, 10 to 19,
    // since later frames of a group are predicted from earlier ones.
    const Arguments vp9 = {"-c:v", "libvpx-vp9", "-g",        "10", "-crf", "30",
                           "-b:v", "0",          "-cpu-used", "8",  "-c:a", "pcm_s16le"};
    // Groups of 5 start at 0, 5, 10 and 15. The window 8 to 11 touches the second and the third,
    // so frames 5 to 14 are encoded again.
    const Arguments vp9InMp4 = {"-c:v", "libvpx-vp9", "-g",        "5", "-crf", "30",
                                "-b:v", "0",          "-cpu-used", "8", "-c:a", "libopus"};
    // With groups of 4, frames 5 and 6 lie in the group 4 to 7, and a window of 3 to 13 reaches
    // from the group at 0 to the one ending at 15.
    const Arguments ffv1 = {"-c:v", "ffv1", "-level", "3", "-g", "4", "-c:a", "pcm_s16le"};
    // A window that runs past the clip is cut to its end: 17 to 30 gives the segment 17 to 19. The
    // two VP9 cases turn asTheWholeJob off, because lossy predicted frames depend on what the
    // encoder has coded before them, and the two jobs start encoding at different frames.
    const std::vector<Case> cases = {
        {"ProRes 4:2:2 10-bit, a window inside", "smart_prores.mov", prores, 5, 9, 5, 9},
        {"ProRes, a window from frame 0", "smart_prores_0.mov", prores, 0, 3, 0, 3},
        {"ProRes, numbered from --first-frame 100", "smart_prores_100.mov", prores, 103, 105, 3, 5,
         100},
        {"Motion JPEG, a window to the last frame", "smart_mjpeg.avi", mjpeg, 15, 19, 15, 19, 0,
         mjpegQuality},
        {"Motion JPEG, a window past the end", "smart_mjpeg.mov", mjpeg, 17, 30, 17, 19, 0,
         mjpegQuality},
        {"DNxHR LB, a window inside", "smart_dnxhr.mov", dnxhr, 8, 12, 8, 12},
        {"VP9 in groups of 10, a window inside one",
         "smart_vp9.mkv",
         vp9,
         12,
         15,
         10,
         19,
         0,
         {},
         false},
        {"VP9 in MP4 in groups of 5, a window over two",
         "smart_vp9.mp4",
         vp9InMp4,
         8,
         11,
         5,
         14,
         0,
         {},
         false},
        {"FFV1 in groups of 4, a window inside one", "smart_ffv1.mkv", ffv1, 5, 6, 4, 7},
        {"FFV1 in groups of 4, a window over many", "smart_ffv1_many.mkv", ffv1, 3, 13, 0, 15},
    };
    // The clip names differ from case to case, and the outputs are named after them, so no case
    // writes over the files of another.
    runAtOnce(cases, [&](const Case &c, std::size_t) {
        SCOPED_TRACE(c.what);
        Arguments making = words("-f lavfi -i testsrc2=size=338x190:rate=25 -f lavfi -i "
                                 "sine=frequency=300:sample_rate=48000 -t 0.8");
        // The encoding's options follow both inputs and precede the clip's name, which is where
        // ffmpeg takes them as options of the output.
        making.insert(making.end(), c.encoding.begin(), c.encoding.end());
        making.insert(making.end(), {"-frames:v", std::to_string(kFrames), c.clip});
        const ProgramRun made = ffmpeg(making);
        ASSERT_EQ(made.exitCode, 0) << made.err;

        Arguments job = logoOver(c.start, c.end);
        // The list ends with --output on purpose: each of the two jobs below adds its own file
        // name first, and only then further options.
        job.insert(job.end(), {"--first-frame", std::to_string(c.firstSourceFrame), "--input",
                               c.clip, "--output"});
        Arguments smart = job, whole = job;
        smart.push_back("smart_out_" + c.clip);
        whole.insert(whole.end(), {"whole_out_" + c.clip, "--reencode", "all"});
        whole.insert(whole.end(), c.wholeQuality.begin(), c.wholeQuality.end());
        const ProgramRun smartRun = runVideoJob(smart);
        ASSERT_EQ(smartRun.exitCode, 0) << smartRun.err;
        // Both ends of the segment count, so frames 5 to 9 are five frames and leave 15 copied.
        const uint32_t copied = kFrames - (c.last - c.first + 1);
        // The note speaks in source frames, so the case from 100 expects "frames 103 to 105" and
        // 17 copied. Comparing the whole of the error output also fails the case on an unexpected
        // warning.
        EXPECT_EQ(smartRun.err,
                  "runner: note: frames " + std::to_string(c.firstSourceFrame + c.first) + " to " +
                      std::to_string(c.firstSourceFrame + c.last) + " re-encoded, the other " +
                      std::to_string(copied) + " frames copied\n");
        const ProgramRun wholeRun = runVideoJob(whole);
        ASSERT_EQ(wholeRun.exitCode, 0) << wholeRun.err;
        EXPECT_EQ(wholeRun.err, "");

        // Intra frames and key frames: each frame is one packet, stored in the order shown.
        const std::vector<PacketLine> in = packetsOf(c.clip, "v");
        const std::vector<PacketLine> out = packetsOf("smart_out_" + c.clip, "v");
        ASSERT_EQ(out.size(), in.size());
        // The times include the packet's flags, so a packet encoded again must also keep its key
        // flag. Its hash is left unchecked inside the segment, where new bytes are expected.
        for (std::size_t k = 0; k < in.size(); ++k) {
            EXPECT_EQ(out[k].times, in[k].times) << "packet " << k;
            if (k < c.first || k > c.last) {
                EXPECT_EQ(out[k].hash, in[k].hash) << "packet " << k;
            }
        }
        const std::vector<PacketLine> audioIn = packetsOf(c.clip, "a");
        const std::vector<PacketLine> audioOut = packetsOf("smart_out_" + c.clip, "a");
        // The sound has no segment: its packets must be the input's throughout, also under the
        // window.
        ASSERT_EQ(audioOut.size(), audioIn.size());
        for (std::size_t k = 0; k < audioIn.size(); ++k)
            EXPECT_EQ(audioOut[k].hash, audioIn[k].hash) << "audio packet " << k;

        std::string inErr, smartErr, wholeErr;
        const std::vector<std::string> inFrames = frameHashes(c.clip, inErr);
        const std::vector<std::string> smartFrames = frameHashes("smart_out_" + c.clip, smartErr);
        const std::vector<std::string> wholeFrames = frameHashes("whole_out_" + c.clip, wholeErr);
        EXPECT_EQ(smartErr, "");
        // These counts are asserted because the loop below uses one index for all three lists; a
        // failed assertion leaves the lambda before a shorter list is read past its end.
        ASSERT_EQ(smartFrames.size(), static_cast<std::size_t>(kFrames));
        ASSERT_EQ(wholeFrames.size(), smartFrames.size());
        ASSERT_EQ(inFrames.size(), smartFrames.size());
        for (std::size_t k = 0; k < smartFrames.size(); ++k) {
            // Equal packets alone would not show that the copied frames still decode to the same
            // pictures next to a segment from another encoder run, so the decoded frames are
            // compared too.
            if (k < c.first || k > c.last) {
                EXPECT_EQ(smartFrames[k], inFrames[k]) << "frame " << k;
            } else if (c.asTheWholeJob) {
                EXPECT_EQ(smartFrames[k], wholeFrames[k]) << "frame " << k;
            }
        }
        // The logo is there: the window's first frame holds it.
        EXPECT_NE(smartFrames[c.start - c.firstSourceFrame],
                  inFrames[c.start - c.firstSourceFrame]);
    });
}

TEST_F(SmartJob, RunsTheWholeFileJobWhereItCannotCutAndSaysWhy) {
    makeClip("smart_fallback.mov", "338x190", kFrames, {"-c:v", "prores_ks"});
    makeClip("smart_fallback.mpg", "338x190", kFrames, {"-c:v", "mpeg2video", "-g", "6"});
    // FFV1 of level 3 records in its stream header whether slices carry a CRC. The encoder writes
    // them by default at this level, so a clip made without them has a header the job's encoder
    // does not repeat.
    makeClip("smart_fallback.mkv", "338x190", kFrames,
             {"-c:v", "ffv1", "-level", "3", "-slicecrc", "0"});
    struct Case {
        const char *what;
        std::string input;
        Arguments more;
        // The complete error output expected. Its ending also tells the last check what to expect
        // of frame 0: only the note that ends in " copied" and a newline means that the input's
        // packet was kept.
        std::string err;
    };
    const std::string whole = "runner: note: the whole video is re-encoded: ";
    // Not every case falls back: prores_aw writes the same codec as the clip, so the segment 5 to
    // 9 is still cut out. The --reencode all case and the window over every frame expect silence,
    // as no frame was left to copy against the user's wish.
    const std::vector<Case> cases = {
        {"a codec it does not cut between key frames",
         "smart_fallback.mpg",
         {},
         whole + "the runner cuts no mpeg2video video between its key frames\n"},
        {"another pixel format asked for",
         "smart_fallback.mov",
         {"--codec-option", "pix_fmt=yuv444p10le"},
         whole + "the encoder prores_ks gets yuv444p10le pictures, the input's are "
                 "yuv422p10le\n"},
        {"a stream header the encoder does not write",
         "smart_fallback.mkv",
         {},
         whole + "the encoder ffv1 writes another stream header than the input's, which the "
                 "copied frames need\n"},
        {"--reencode all", "smart_fallback.mov", {"--reencode", "all"}, ""},
        {"an encoder of the same codec asked for",
         "smart_fallback.mov",
         {"--codec", "prores_aw"},
         "runner: note: frames 5 to 9 re-encoded, the other 15 frames copied\n"},
        {"another codec asked for",
         "smart_fallback.mov",
         {"--codec", "mpeg2video"},
         "runner: warning: the encoder mpeg2video cannot take yuv422p10le pictures: they are "
         "converted to yuv422p\n"},
        {"a window over every frame",
         "smart_fallback.mov",
         {"--start", "0", "--duration", "30"},
         ""},
    };
    runAtOnce(cases, [&](const Case &c, std::size_t k) {
        SCOPED_TRACE(c.what);
        // "smart_fallback" is 14 characters long, so what remains is the extension: the output
        // keeps the input's container, and the case's number keeps the outputs apart.
        const std::string output = "smart_fallback_" + std::to_string(k) + c.input.substr(14);
        Arguments job = logoOver(5, 9);
        job.insert(job.end(), {"--input", c.input, "--output", output});
        // The case's own arguments come last, so that the case with --start and --duration can
        // give a window other than the 5 to 9 set before.
        job.insert(job.end(), c.more.begin(), c.more.end());
        const ProgramRun run = runVideoJob(job);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, c.err);
        std::string err;
        // Whichever way the job went, no frame may be lost and the output must decode without a
        // message.
        EXPECT_EQ(frameHashes(output, err).size(), static_cast<std::size_t>(kFrames));
        EXPECT_EQ(err, "");
        // Frame 0, outside the window, encoded again all the same, or copied by the smart job.
        EXPECT_EQ(packetsOf(output, "v").front().hash == packetsOf(c.input, "v").front().hash,
                  c.err.find(" copied\n") != std::string::npos);
    });
}

} // namespace

} // namespace tavrel
