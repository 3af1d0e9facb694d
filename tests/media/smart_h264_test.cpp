// The smart job on H.264: only the groups of pictures from an IDR picture to the next that hold
// a frame of the logo's window are encoded again, by x264 under parameter sets of their own;
// every other packet is the input's, every frame keeps its time, and the whole decodes without
// a word from FFmpeg, from its start and from a segment's.

#include "media_test_support.h"

#include "runner/video/h264_parameter_sets.h"
#include "runner/video/h264_stream_headers.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tavrel {

namespace {

using SmartH264 = MediaTest;

constexpr int kFrames = 130;

struct Packet {
    int64_t pts;
    std::string line; // pts, dts, flags and the MD5 of the bytes
};

// The video packets in decode order.
std::vector<Packet> packetsOf(const std::string &file) {
    const ProgramRun run =
        ffprobe({"-select_streams", "v", "-show_entries", "packet=pts,dts,flags:packet=data_hash",
                 "-show_data_hash", "md5", file});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<Packet> packets;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("packet,", 0) == 0) {
            line = line.substr(0, line.find(",side_data"));
            packets.push_back({std::stoll(line.substr(7)), line});
        }
    return packets;
}

// Each frame's time after the first's, in milliseconds: containers start a stream at times of
// their own.
std::vector<long> frameTimes(const std::string &file) {
    const ProgramRun run =
        ffprobe({"-select_streams", "v", "-show_entries", "frame=pts_time", file});
    std::vector<long> times;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("frame,", 0) == 0)
            times.push_back(std::lround(std::stod(line.substr(6)) * 1000));
    for (std::size_t k = times.size(); k-- > 0;)
        times[k] -= times.front();
    return times;
}

// The sequence parameter sets of the video's stream header, as the file's demuxer gives it.
std::vector<H264Sps> headerSets(const std::string &file) {
    std::vector<H264Sps> sets;
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0)
        return sets;
    avformat_find_stream_info(format, nullptr);
    const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    H264StreamHeaders headers;
    if (video >= 0 &&
        readStreamHeaders(format->streams[video]->codecpar->extradata,
                          static_cast<size_t>(format->streams[video]->codecpar->extradata_size),
                          headers))
        for (const std::vector<uint8_t> &set : headers.sequenceSets) {
            sets.emplace_back();
            parseSps({set.data(), set.size()}, sets.back());
        }
    avformat_close_input(&format);
    return sets;
}

// The peak signal-to-noise ratio of two stretches of samples of bytes each, over all of them.
double psnr(const std::string &a, const std::string &b, std::size_t at, std::size_t size,
            int bytes) {
    double sum = 0;
    const double peak = bytes == 1 ? 255 : 1023;
    for (std::size_t k = at; k < at + size; k += static_cast<std::size_t>(bytes)) {
        const auto sample = [&](const std::string &s) {
            return bytes == 1 ? static_cast<uint8_t>(s[k])
                              : static_cast<uint8_t>(s[k]) | static_cast<uint8_t>(s[k + 1]) << 8;
        };
        const double d = sample(a) - sample(b);
        sum += d * d;
    }
    const double mse = sum / static_cast<double>(size / static_cast<std::size_t>(bytes));
    return mse == 0 ? 99 : 10 * std::log10(peak * peak / mse);
}

const PixelLayout kYuv422p10{"yuv422p10le", {{0, 0, 2}, {1, 0, 2}, {1, 0, 2}}};

struct Case {
    const char *what;
    Arguments encoding;
    std::string input, output; // extensions
    uint32_t start, end;       // of the window, as source frames
    uint32_t first, last;      // the frames encoded again
    const PixelLayout *layout = &kYuv420;
};

TEST_F(SmartH264, ReencodesTheGroupsOfTheWindowAndCopiesEveryOtherPacket) {
    const Arguments closed = words("-c:v libx264 -g 50 -bf 0");
    const Arguments pyramid = words("-c:v libx264 -g 50 -bf 3 -b-pyramid normal");
    const std::vector<Case> cases = {
        {"closed groups of 50 without B pictures, a window inside one, anamorphic",
         words("-c:v libx264 -g 50 -bf 0 -vf setsar=4/3"), "mp4", "mp4", 60, 64, 50, 99},
        {"B pictures in a pyramid, a window from frame 0", pyramid, "mov", "mov", 0, 3, 0, 49},
        {"B pictures in a pyramid, a window to the last frame", pyramid, "mkv", "mkv", 120, 129,
         100, 129},
        {"groups of 20, a window over many", words("-c:v libx264 -g 20"), "ts", "ts", 25, 70, 20,
         79},
        {"MP4 into MPEG-TS", pyramid, "mp4", "ts", 60, 64, 50, 99},
        {"MPEG-TS into Matroska", pyramid, "ts", "mkv", 60, 64, 50, 99},
        {"high 4:2:2 10-bit, interlaced",
         words("-c:v libx264 -g 50 -pix_fmt yuv422p10le -flags +ildct+ilme -top 1 "
               "-color_primaries bt709 -color_trc bt709 -colorspace bt709 -color_range pc"),
         "mkv", "mkv", 60, 64, 50, 99, &kYuv422p10},
    };
    runAtOnce(cases, [&](const Case &c, std::size_t k) {
        SCOPED_TRACE(c.what);
        const std::string name = "smart_h264_" + std::to_string(k);
        const std::string input = name + "." + c.input, output = name + "_out." + c.output;
        const std::string whole = name + "_whole.mkv";
        Arguments making = words("-f lavfi -i testsrc2=size=192x108:rate=25 -f lavfi -i "
                                 "sine=frequency=300:sample_rate=48000 -t 5.2 -c:a aac");
        making.insert(making.end(), c.encoding.begin(), c.encoding.end());
        making.insert(making.end(), {"-frames:v", std::to_string(kFrames), input});
        const ProgramRun made = ffmpeg(making);
        ASSERT_EQ(made.exitCode, 0) << made.err;

        Arguments job = logoOver(c.start, c.end);
        job.insert(job.end(), {"--input", input, "--output"});
        Arguments smart = job, lossless = job;
        smart.push_back(output);
        lossless.insert(lossless.end(), {whole, "--reencode", "all", "--codec", "ffv1"});
        const ProgramRun smartRun = runVideoJob(smart);
        ASSERT_EQ(smartRun.exitCode, 0) << smartRun.err;
        EXPECT_EQ(smartRun.err, "runner: note: frames " + std::to_string(c.first) + " to " +
                                    std::to_string(c.last) + " re-encoded, the other " +
                                    std::to_string(kFrames - (c.last - c.first + 1)) +
                                    " frames copied\n");
        ASSERT_EQ(runVideoJob(lossless).exitCode, 0);

        // Every frame at its time; those outside the segment as the input decodes them.
        EXPECT_EQ(frameTimes(output), frameTimes(input));
        std::string inErr, outErr;
        const std::vector<std::string> in = frameHashes(input, inErr);
        const std::vector<std::string> out = frameHashes(output, outErr);
        EXPECT_EQ(outErr, "");
        ASSERT_EQ(in.size(), static_cast<std::size_t>(kFrames));
        ASSERT_EQ(out.size(), in.size());
        for (std::size_t f = 0; f < in.size(); ++f)
            if (f < c.first || f > c.last) {
                EXPECT_EQ(out[f], in[f]) << "frame " << f;
            }

        // In the same container, the packets outside the segment are the input's, bytes and
        // times; the segment's shows the same pictures.
        const std::vector<Packet> inPackets = packetsOf(input), outPackets = packetsOf(output);
        ASSERT_EQ(outPackets.size(), inPackets.size());
        std::vector<int64_t> shown; // each frame's pts, in presentation order
        for (const Packet &packet : inPackets)
            shown.push_back(packet.pts);
        std::sort(shown.begin(), shown.end());
        const int64_t firstPts = shown[c.first], lastPts = shown[c.last];
        std::multiset<int64_t> segmentIn, segmentOut;
        for (std::size_t p = 0; p < inPackets.size(); ++p) {
            const bool inside = inPackets[p].pts >= firstPts && inPackets[p].pts <= lastPts;
            if (c.input != c.output) {
                continue;
            } else if (inside) {
                segmentIn.insert(inPackets[p].pts);
                segmentOut.insert(outPackets[p].pts);
            } else {
                EXPECT_EQ(outPackets[p].line, inPackets[p].line) << "packet " << p;
            }
        }
        EXPECT_EQ(segmentOut, segmentIn);

        // The segment as the filter made it, within x264's error at CRF 18 over its frames.
        const std::vector<std::string> got = decodedFrames(output, {c.layout->name});
        const std::vector<std::string> wanted = decodedFrames(whole, {c.layout->name});
        const std::size_t bytes = frameBytes(*c.layout, 192, 108);
        ASSERT_EQ(got[0].size(), bytes * kFrames);
        ASSERT_EQ(wanted[0].size(), got[0].size());
        EXPECT_GE(psnr(got[0], wanted[0], c.first * bytes, (c.last - c.first + 1) * bytes,
                       c.layout->planes[0].bytes),
                  45.0);

        // The output's header holds the input's sets and the segments', and decoding from the
        // segment's start needs nothing before it. A transport stream has neither a header nor
        // an index: its sets come with the pictures, and a seek lands where it may.
        if (c.output == "ts")
            return;
        const std::vector<H264Sps> sets = headerSets(output);
        ASSERT_EQ(sets.size(), 2u);
        EXPECT_NE(sets[0].id, sets[1].id);
        EXPECT_EQ(sets[1].profile, sets[0].profile);
        EXPECT_EQ(sets[1].level, sets[0].level);
        EXPECT_EQ(sets[1].chromaFormat, sets[0].chromaFormat);
        EXPECT_EQ(sets[1].lumaBits, sets[0].lumaBits);
        EXPECT_EQ(sets[1].frameMbsOnly, sets[0].frameMbsOnly);
        EXPECT_EQ(sets[1].sarWidth * sets[0].sarHeight, sets[0].sarWidth * sets[1].sarHeight);
        EXPECT_EQ(sets[1].fullRange, sets[0].fullRange);
        EXPECT_EQ(sets[1].primaries, sets[0].primaries);
        EXPECT_EQ(sets[1].transfer, sets[0].transfer);
        EXPECT_EQ(sets[1].matrix, sets[0].matrix);
        std::string seekErr;
        EXPECT_EQ(frameHashes(output, seekErr, {"-ss", std::to_string(c.first / 25.0)}).size(),
                  kFrames - c.first);
        EXPECT_EQ(seekErr, "");
    });
}

// The idr_pic_id of each IDR picture, in decode order, as FFmpeg's own parser reads them.
std::vector<int> idrPicIds(const std::string &file) {
    const ProgramRun run = ffmpeg({"-v", "debug", "-i", file, "-map", "0:v", "-c", "copy", "-bsf:v",
                                   "trace_headers", "-f", "null", "-"});
    std::vector<int> ids;
    std::istringstream in(run.err);
    for (std::string line; std::getline(in, line);)
        if (line.find(" idr_pic_id ") != std::string::npos)
            ids.push_back(std::stoi(line.substr(line.rfind('=') + 1)));
    return ids;
}

TEST_F(SmartH264, IdrPicturesNextToEachOtherKeepTheirIdsApart) {
    // Every picture an IDR one, x264 numbering them 0 and 1 by turns: a segment's first
    // picture is x264's 0, next to the input's 0 before it or not, its last next to the input's.
    makeClip("smart_h264_intra.mp4", "192x108", 40, words("-c:v libx264 -g 1"));
    struct Window {
        const char *what;
        uint32_t start, end;
    };
    const std::vector<Window> cases = {
        {"after an odd picture, ending before an even one", 21, 25},
        {"after an even picture, ending before an odd one", 20, 24},
        {"one picture", 21, 21},
        {"from the first picture", 0, 3},
    };
    runAtOnce(cases, [&](const Window &c, std::size_t k) {
        SCOPED_TRACE(c.what);
        const std::string output = "smart_h264_intra_" + std::to_string(k) + ".mp4";
        Arguments job = logoOver(c.start, c.end);
        job.insert(job.end(), {"--input", "smart_h264_intra.mp4", "--output", output});
        const ProgramRun run = runVideoJob(job);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<int> ids = idrPicIds(output);
        ASSERT_EQ(ids.size(), 40u);
        for (std::size_t p = 1; p < ids.size(); ++p)
            EXPECT_NE(ids[p], ids[p - 1]) << "pictures " << p - 1 << " and " << p;
        std::string inErr, outErr;
        const std::vector<std::string> in = frameHashes("smart_h264_intra.mp4", inErr);
        const std::vector<std::string> out = frameHashes(output, outErr);
        EXPECT_EQ(outErr, "");
        ASSERT_EQ(out.size(), in.size());
        for (std::size_t f = 0; f < in.size(); ++f)
            EXPECT_EQ(out[f] == in[f], f < c.start || f > c.end) << "frame " << f;
    });
}

TEST_F(SmartH264, RunsTheWholeFileJobWhereNoIdrPictureAllowsACut) {
    makeClip("smart_h264_open.mp4", "192x108", 60,
             words("-c:v libx264 -g 20 -x264-params open-gop=1"));
    makeClip("smart_h264_closed.mp4", "192x108", 60, words("-c:v libx264 -g 20 -bf 0"));
    // Copied from a frame inside a group of pictures on: no IDR picture before its first one.
    ASSERT_EQ(ffmpeg(words("-i smart_h264_closed.mp4 -ss 0.2 -c copy -copyinkf "
                           "smart_h264_cut.mkv"))
                  .exitCode,
              0);
    makeClip("smart_h264_hevc.mp4", "192x108", 30,
             words("-c:v libx265 -x265-params log-level=none"));
    struct Fallback {
        const char *what;
        std::string input;
        std::string err;
    };
    const std::string whole = "runner: note: the whole video is re-encoded: ";
    const std::vector<Fallback> cases = {
        {"open groups of pictures: I pictures that later pictures see past", "smart_h264_open.mp4",
         whole + "no frame after frame 8 where decoding can begin (its other key frames do not "
                 "start decoding afresh)\n"},
        {"a copy that begins inside a group", "smart_h264_cut.mkv",
         whole + "no frame before frame 5 where decoding can begin\n"},
        {"HEVC", "smart_h264_hevc.mp4",
         whole + "x265 numbers its parameter sets 0, as the input's are, so the copied frames "
                 "would be decoded with the segments' sets\n"},
    };
    runAtOnce(cases, [&](const Fallback &c, std::size_t k) {
        SCOPED_TRACE(c.what);
        const std::string output =
            "smart_h264_whole_" + std::to_string(k) + c.input.substr(c.input.rfind('.'));
        Arguments job = logoOver(5, 8);
        job.insert(job.end(), {"--input", c.input, "--output", output});
        const ProgramRun run = runVideoJob(job);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, c.err);
        EXPECT_NE(packetsOf(output).front().line, packetsOf(c.input).front().line);
    });
}

} // namespace

} // namespace tavrel
