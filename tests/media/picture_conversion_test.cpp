// The conversions of whole pictures, at the widths of real video and at any number of threads:
// the same bytes whichever thread converts a band, and nothing written outside any picture (run
// under valgrind too, which sees into swscale).

#include "runner/video/frame_pool.h"
#include "runner/video/picture_conversion.h"
#include "tests/media/test_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tavrel {

namespace {

// Converts one random picture for each pixel format and width with two converters, one opened for
// a single thread and one for eight, and expects equal results. Each picture goes to BGR0 and
// through copyForFilter, then separately to yuv420p in frames from a pool. The single-threaded
// result is the reference, so the conversions are checked against each other and not against known
// colours.
const int kWidths[] = {8, 24, 26, 360, 1000, 1080, 1916, 1918, 1920, 1928, 3840};
constexpr int kHeight = 72; // four bands of 16 rows and a shorter one

const AVPixelFormat kFormats[] = {
    AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P,    AV_PIX_FMT_YUV422P,
    AV_PIX_FMT_YUV444P, AV_PIX_FMT_NV12,        AV_PIX_FMT_YUVA420P,
    AV_PIX_FMT_GBRP,    AV_PIX_FMT_YUV420P10LE, AV_PIX_FMT_YUV422P10LE};

PictureFormat formatOf(AVPixelFormat pixelFormat, int width) {
    PictureFormat format;
    format.width = width;
    format.height = kHeight;
    format.pixelFormat = pixelFormat;
    return format;
}

// Two yuv420p pictures of the same size, sample by sample.
bool sameYuv420(const AVFrame &a, const AVFrame &b) {
    for (int plane = 0; plane < 3; ++plane) {
        // Chroma planes are half the size, rounded up: a width of 26 gives chroma rows of 13
        // bytes, and 72 rows give 36. Samples are one byte each, so a width in samples is also one
        // in bytes.
        const int rows = plane == 0 ? a.height : (a.height + 1) / 2;
        const int bytes = plane == 0 ? a.width : (a.width + 1) / 2;
        // Only the picture's width is compared in each row: the frames may differ in linesize, and
        // what lies in the padding is no part of the picture.
        for (int y = 0; y < rows; ++y)
            if (!std::equal(a.data[plane] + y * a.linesize[plane],
                            a.data[plane] + y * a.linesize[plane] + bytes,
                            b.data[plane] + y * b.linesize[plane]))
                return false;
    }
    return true;
}

TEST(PictureConversion, TheSameAtEveryWidthWithAnyNumberOfThreads) {
    for (const AVPixelFormat pixelFormat : kFormats)
        for (const int width : kWidths) {
            SCOPED_TRACE(formatName(pixelFormat) + " " + std::to_string(width) + " wide");
            const PictureFormat from = formatOf(pixelFormat, width);
            const FramePtr picture = randomPicture(pixelFormat, width, kHeight, 11);
            ASSERT_TRUE(picture);
            std::string error;
            PictureConverter alone, together;
            const PictureFormat bgr = bgrFormat(width, kHeight);
            // A failed ASSERT ends the whole test, with the remaining formats and widths untried;
            // a failed EXPECT lets the loops go on.
            ASSERT_TRUE(openFrameConverter(from, bgr, 1, alone, error)) << error;
            ASSERT_TRUE(openFrameConverter(from, bgr, 8, together, error)) << error;
            FramePool bgrFrames;
            ASSERT_TRUE(openFramePool(bgrFrames, AV_PIX_FMT_BGR0, width, kHeight));
            FrameImage expected;
            const FramePtr expectedBgr = newFrame(bgrFrames);
            ASSERT_TRUE(expectedBgr);
            ASSERT_TRUE(convertFrame(alone, *picture, *expectedBgr, error)) << error;
            copyForFilter(*expectedBgr, Orientation{}, expected);
            // One value for each pixel, with no row padding. This also keeps two empty images from
            // passing as equal below.
            ASSERT_EQ(expected.pixels.size(), static_cast<std::size_t>(width) * kHeight);
            // Which thread takes which band can differ from run to run, so a single match would
            // show little. The same converter serves all three runs, which tests its reuse too.
            for (int run = 0; run < 3; ++run) {
                FrameImage frame;
                const FramePtr converted = newFrame(bgrFrames);
                ASSERT_TRUE(converted);
                ASSERT_TRUE(convertFrame(together, *picture, *converted, error)) << error;
                copyForFilter(*converted, Orientation{}, frame);
                EXPECT_TRUE(frame.pixels == expected.pixels) << "run " << run;
            }

            // To the encoder's format, into the frames of a pool.
            const PictureFormat to = inPixelFormat(from, AV_PIX_FMT_YUV420P);
            PictureConverter encodeAlone, encodeTogether;
            ASSERT_TRUE(openFrameConverter(from, to, 1, encodeAlone, error)) << error;
            ASSERT_TRUE(openFrameConverter(from, to, 8, encodeTogether, error)) << error;
            FramePool frames;
            ASSERT_TRUE(openFramePool(frames, AV_PIX_FMT_YUV420P, width, kHeight));
            // Both frames are held at once, so the pool has to give them separate buffers; with a
            // shared one the comparison below would be of a picture with itself.
            const FramePtr wanted = newFrame(frames), got = newFrame(frames);
            ASSERT_TRUE(wanted && got);
            ASSERT_TRUE(convertFrame(encodeAlone, *picture, *wanted, error)) << error;
            ASSERT_TRUE(convertFrame(encodeTogether, *picture, *got, error)) << error;
            EXPECT_TRUE(sameYuv420(*got, *wanted));
        }
}

} // namespace

} // namespace tavrel
