// Video shown turned by its display matrix, as phones write it: the filter sees the pictures as a
// player shows them, --x and --y count in that picture, and the output keeps the matrix. Checked
// as a player shows the files: ffmpeg turns the decoded pictures by their matrix.

#include "tests/media/media_test_support.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <string>
#include <vector>

namespace tavrel {

namespace {

using Rotation = MediaTest;

// Into MP4, which keeps the display matrix, as phones write it.
const Arguments kLosslessH264 = {"--codec", "libx264",        "--codec-option",
                                 "crf=0",   "--codec-option", "profile=high444"};

// A copy of the file's video stream, the display matrix of av_display_rotation_set(angle) and a
// mirror image, as av_display_matrix_flip makes it, in its stream.
void copyWithDisplayMatrix(const std::string &from, const std::string &to, double angle,
                           bool mirrored) {
    AVFormatContext *in = nullptr;
    ASSERT_GE(avformat_open_input(&in, from.c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(in, nullptr), 0);
    AVFormatContext *out = nullptr;
    ASSERT_GE(avformat_alloc_output_context2(&out, nullptr, nullptr, to.c_str()), 0);
    AVStream *stream = avformat_new_stream(out, nullptr);
    ASSERT_NE(stream, nullptr);
    ASSERT_GE(avcodec_parameters_copy(stream->codecpar, in->streams[0]->codecpar), 0);
    stream->codecpar->codec_tag = 0;
    stream->time_base = in->streams[0]->time_base;
    auto *matrix = reinterpret_cast<int32_t *>(
        av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
    ASSERT_NE(matrix, nullptr);
    av_display_rotation_set(matrix, angle);
    av_display_matrix_flip(matrix, mirrored, 0);
    ASSERT_GE(avio_open(&out->pb, to.c_str(), AVIO_FLAG_WRITE), 0);
    ASSERT_GE(avformat_write_header(out, nullptr), 0);
    AVPacket *packet = av_packet_alloc();
    while (av_read_frame(in, packet) >= 0) {
        av_packet_rescale_ts(packet, in->streams[0]->time_base, stream->time_base);
        packet->stream_index = 0;
        ASSERT_GE(av_interleaved_write_frame(out, packet), 0);
    }
    ASSERT_GE(av_write_trailer(out), 0);
    av_packet_free(&packet);
    avio_closep(&out->pb);
    avformat_free_context(out);
    avformat_close_input(&in);
}

TEST_F(Rotation, TheFilterSeesThePicturesAsAPlayerShowsThem) {
    struct Case {
        const char *what;
        double angle; // clockwise, as av_display_rotation_set takes it
        bool mirrored;
        std::string toStored, fromStored; // as ffmpeg's filters
    };
    const std::vector<Case> cases = {
        {"90", 90, false, "transpose=cclock", "transpose=clock"},
        {"180", 180, false, "hflip,vflip", "hflip,vflip"},
        {"270", -90, false, "transpose=clock", "transpose=cclock"},
        {"mirrored", 0, true, "hflip", "hflip"},
        {"90_mirrored", 90, true, "transpose", "transpose"},
    };
    // Stored 72 x 48, as a camera's sensor writes it: the logo near the bottom left of the
    // picture shown, which a 90 degree turn shows 48 x 72.
    makeClip("rotation_stored.mp4", "72x48", 3, {"-c:v", "libx264", "-pix_fmt", "yuv420p"});
    runAtOnce(cases, [&](const Case &c, std::size_t) {
        SCOPED_TRACE(c.what);
        const std::string path = std::string("rotation_") + c.what + ".mp4";
        copyWithDisplayMatrix("rotation_stored.mp4", path, c.angle, c.mirrored);
        const bool turned = c.angle == 90 || c.angle == -90;
        const Clip clip{path, turned ? 48 : 72, turned ? 72 : 48};
        Arguments settings = kBmpLogo;
        settings.insert(settings.end(), {"--x", "3", "--y", std::to_string(clip.height - 30),
                                         "--start", "1", "--duration", "0", "--fade-in", "0",
                                         "--fade-out", "0", "--opacity", "180"});
        expectFilteredAsTheBgrPath(clip, kYuv420, "out_color_matrix=bt601:out_range=tv", settings,
                                   "", std::string("rotated_") + c.what + ".mp4", c.toStored,
                                   c.fromStored, kLosslessH264);
    });
}

TEST_F(Rotation, OtherThanQuarterTurnsAreWarnedOfAndFilteredAsStored) {
    makeClip("rotation_stored_30.mp4", "72x48", 2, {"-c:v", "libx264", "-pix_fmt", "yuv420p"});
    copyWithDisplayMatrix("rotation_stored_30.mp4", "rotation_30.mp4", -30, false);
    // At 20,20 the logo fits in the picture as stored, not in one turned by a quarter.
    Arguments job = words("--quiet --input rotation_30.mp4 --output rotated_30.mp4 "
                          "--x 20 --y 20 --start 0");
    job.insert(job.end(), kBmpLogo.begin(), kBmpLogo.end());
    const ProgramRun run = runRunner(job);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(withoutNotes(run.err),
              "runner: warning: rotation_30.mp4 is shown turned by 330 "
              "degrees clockwise, not by quarter turns: --x and --y count in its "
              "pictures as stored\n");
}

} // namespace

} // namespace tavrel
