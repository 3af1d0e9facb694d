// How the video job reads its input: a file cut short fails where its data ends, a file whose
// every frame is there never does, and times that start before zero or jump keep every frame,
// shown, in the output.

#include "tests/media/media_test_support.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tavrel {

namespace {

using Input = MediaTest;

void make(const std::string &line) {
    const ProgramRun run = ffmpeg(words(line));
    ASSERT_EQ(run.exitCode, 0) << line << "\n" << run.err;
}

void write(const std::string &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string cutAt(const std::string &path, std::size_t size, const std::string &cut) {
    write(cut, contents(path).substr(0, size));
    return cut;
}

// The video packets the demuxer gives, as the runner counts the frames of a file.
std::string videoPackets(const std::string &path) {
    const ProgramRun run = ffprobe({"-select_streams", "v:0", "-count_packets", "-show_entries",
                                    "stream=nb_read_packets", "-of", "csv=p=0", path});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.out.substr(0, run.out.find_first_of("\n,"));
}

// The presentation times of the frames ffmpeg shows of the first video stream, in seconds.
std::vector<double> shownTimes(const std::string &path) {
    const ProgramRun run = ffprobe(
        {"-select_streams", "v:0", "-show_entries", "frame=pts_time", "-of", "csv=p=0", path});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::istringstream in(run.out);
    std::vector<double> times;
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            times.push_back(std::stod(line));
    return times;
}

// The frames the ffmpeg program gives of the first video stream, as a player shows them: it
// drops those that a duration in the container says come too early.
std::size_t framesPlayed(const std::string &path) {
    const ProgramRun run = ffmpeg({"-i", path, "-map", "0:v:0", "-f", "framemd5", "-"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::istringstream in(run.out);
    std::size_t frames = 0;
    for (std::string line; std::getline(in, line);)
        frames += !line.empty() && line[0] != '#';
    return frames;
}

// Matroska's duration, a double in milliseconds, made longer: the container then gives more
// than its data holds, though nothing in it is damaged.
void lengthenMatroska(const std::string &path, double milliseconds, const std::string &to) {
    std::string bytes = contents(path);
    const std::size_t at = bytes.find("\x44\x89\x88");
    ASSERT_NE(at, std::string::npos);
    uint64_t bits = 0;
    for (int k = 0; k < 8; ++k)
        bits = bits << 8 | static_cast<uint8_t>(bytes[at + 3 + k]);
    double duration;
    std::memcpy(&duration, &bits, 8);
    duration += milliseconds;
    std::memcpy(&bits, &duration, 8);
    for (int k = 7; k >= 0; --k, bits >>= 8)
        bytes[at + 3 + k] = static_cast<char>(bits & 0xFF);
    write(to, bytes);
}

ProgramRun filter(const std::string &input, const std::string &output) {
    return runRunner(
        {"--quiet", "--logo", kLogo, "--x", "0", "--y", "0", "--input", input, "--output", output});
}

const char kTestSource[] = "-f lavfi -i testsrc2=size=64x48:rate=";

TEST_F(Input, AFileCutShortFailsWhereItsDataEndsAndAWholeOneNeverDoes) {
    const std::string src = kTestSource;
    std::ofstream("input_whole.srt") << "1\n00:00:00,000 --> 00:00:04,000\nthe whole clip\n";
    std::ofstream("input_late.srt") << "1\n00:00:00,500 --> 00:00:01,500\npast the end\n";
    make("-f lavfi -i testsrc2=size=320x180:rate=25 -i input_whole.srt -t 4 -c:v libx264 -c:s srt "
         "input_subtitled.mkv");
    make(src + "25 -i input_late.srt -t 1 -c:v libx264 -c:s srt input_late.mkv");
    make(src + "25 -f lavfi -i sine -t 2 -c:v libx264 -c:a aac -movflags +faststart "
               "input_whole.mp4");
    make(src + "60 -frames:v 30 -c:v libx264 input_60.mkv");
    make(src + "25 -t 1 -c:v libx264 -output_ts_offset 0.5 input_later.mkv");
    make(src + "25 -f lavfi -i sine -t 2 -c:v mpeg4 -c:a mp3 input_chunks.avi");
    make(src + "25 -f lavfi -i sine -t 1 -c:v libx264 -c:a aac input_part1.ts");
    make(src + "25 -f lavfi -i sine -t 1 -c:v libx264 -c:a aac -output_ts_offset 1 "
               "input_part2.ts");
    write("input_joined.ts", contents("input_part1.ts") + contents("input_part2.ts"));
    lengthenMatroska("input_60.mkv", 1000.0 / 60, "input_60_lost.mkv");
    const std::string subtitled = contents("input_subtitled.mkv");
    const std::string cutSubtitled =
        cutAt("input_subtitled.mkv", subtitled.size() * 3 / 10, "input_cut.mkv");
    const std::string cutMp4 =
        cutAt("input_whole.mp4", contents("input_whole.mp4").size() / 2, "input_cut.mp4");
    // Cut inside the index after the last frame: every frame is there.
    const std::string cutIndex =
        cutAt("input_subtitled.mkv", subtitled.rfind("\x1C\x53\xBB\x6B") + 8, "input_no_index.mkv");

    struct Case {
        const char *what;
        std::string input;
        std::string err; // its start; empty: the run passes with every frame ffmpeg decodes
    };
    const std::vector<Case> cases = {
        {"a Matroska file with a subtitle over the whole clip, cut to 30 %", cutSubtitled,
         "runner: error: " + cutSubtitled + " is cut short: its data ends at 1.1"},
        {"an MP4 file cut in the middle", cutMp4,
         "runner: error: " + cutMp4 + " is cut short: its data ends "},
        {"60 fps Matroska whose container gives one frame more than its data", "input_60_lost.mkv",
         "runner: error: input_60_lost.mkv is cut short: its data ends at 0.50 s of 0.52 s, at "
         "frame 30"},
        {"the same file whole", "input_60.mkv", ""},
        {"Matroska cut inside its index, after its last frame", cutIndex, ""},
        {"a subtitle that runs past the video", "input_late.mkv", ""},
        {"Matroska that starts at 0.5 s", "input_later.mkv", ""},
        {"an AVI with an empty chunk", "input_chunks.avi", ""},
        {"two TS segments joined with cat", "input_joined.ts", ""},
    };
    runAtOnce(cases, [&](const Case &c, std::size_t k) {
        SCOPED_TRACE(c.what);
        const std::string output = "input_out_" + std::to_string(k) + ".mkv";
        const ProgramRun run = filter(c.input, output);
        if (!c.err.empty()) {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(withoutNotes(run.err).substr(0, c.err.size()), c.err) << run.err;
            EXPECT_EQ(temporaryFiles(output), std::vector<std::string>{});
            return;
        }
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(withoutNotes(run.err).find("error"), std::string::npos) << run.err;
        EXPECT_EQ(videoPackets(output), videoPackets(c.input));
    });
    // The frame named is the one where the data ends, which ffmpeg's demuxer reaches too.
    const ProgramRun cut = filter(cutSubtitled, "input_cut_out.mkv");
    EXPECT_NE(cut.err.find(", at frame " + videoPackets(cutSubtitled) + ": "), std::string::npos)
        << cut.err;
}

TEST_F(Input, TimesBeforeZeroOrJumpingKeepEveryFrameShown) {
    const std::string src = kTestSource;
    // A TS just before its times wrap, which its reader gives as -0.82 s.
    make(src + "25 -f lavfi -i sine -t 0.8 -c:v libx264 -c:a aac -output_ts_offset 95441.4977 "
               "input_negative.ts");
    make(src + "25 -f lavfi -i sine -t 2 -c:v libx264 -g 25 -c:a aac input_steady.ts");
    const ProgramRun jumped = ffmpeg(
        {"-i", "input_steady.ts", "-c", "copy", "-bsf:v",
         "setts=pts=PTS+if(gte(N\\,25)\\,3/TB\\,0):dts=DTS+if(gte(N\\,25)\\,3/TB\\,0)", "-bsf:a",
         "setts=pts=PTS+if(gte(PTS*TB\\,2.4)\\,3/TB\\,0):dts=DTS+if(gte(DTS*TB\\,2.4)\\,3/TB\\,0)",
         "input_forward.ts"});
    ASSERT_EQ(jumped.exitCode, 0) << jumped.err;
    make("-i input_forward.ts -c copy input_remuxed.mp4"); // its average rate, 10 frames/s
    make(src + "25 -f lavfi -i sine -t 1 -c:v libx264 -c:a aac -output_ts_offset 5 input_late.ts");
    make(src + "25 -f lavfi -i sine -t 1 -c:v libx264 -c:a aac input_early.ts");
    write("input_back.ts", contents("input_late.ts") + contents("input_early.ts"));

    struct Case {
        const char *what;
        std::string input;
        std::string output;
        double shift; // of every frame's time; NaN: the times go on from each frame before
    };
    const double goOn = std::nan("");
    const std::vector<Case> cases = {
        {"a start before zero, into MP4", "input_negative.ts", "input_negative.mp4", 0.843211},
        {"a start before zero, into MOV", "input_negative.ts", "input_negative.mov", 0.843211},
        {"a jump forward, into MP4", "input_forward.ts", "input_forward.mp4", 0},
        {"a jump forward in MP4, into Matroska", "input_remuxed.mp4", "input_forward.mkv", 0},
        {"a jump back, into MP4", "input_back.ts", "input_back.mp4", goOn},
    };
    runAtOnce(cases, [&](const Case &c, std::size_t) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = filter(c.input, c.output);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<double> in = shownTimes(c.input), out = shownTimes(c.output);
        ASSERT_EQ(out.size(), in.size());
        EXPECT_EQ(framesPlayed(c.output), in.size());
        for (std::size_t k = 0; k < in.size(); ++k) {
            if (std::isnan(c.shift))
                EXPECT_GT(out[k], k == 0 ? -1.0 : out[k - 1]) << "frame " << k;
            else
                EXPECT_NEAR(out[k], in[k] + c.shift, 0.0011) << "frame " << k;
        }
    });
}

} // namespace

} // namespace tavrel
