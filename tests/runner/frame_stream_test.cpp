// Frames read ahead for the dialog's preview are filtered like the rest, in their order.

#include "runner/frames/frame_stream.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace tavrel {

namespace {

// A raw stream of frames of 2 x 1 pixels, frame k filled with the value k. A file of the
// program's scratch folder: Windows' tmpfile makes its files in the root of the drive.
std::FILE *rawFrames(uint32_t count) {
    std::FILE *file = std::fopen("frames.raw", "w+b");
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t pixels[2] = {k, k};
        std::fwrite(pixels, sizeof pixels, 1, file);
    }
    std::rewind(file);
    return file;
}

TEST(FrameStream, FramesReadForThePreviewComeFirstInThePass) {
    std::FILE *in = rawFrames(3);
    ASSERT_NE(in, nullptr);
    FrameStream stream = rawVideoStream(in, stdout, 2, 1);
    FrameImage frame;
    std::string error;
    ASSERT_TRUE(readPreviewFrame(stream, 1, frame, error)) << error;
    EXPECT_EQ(frame.pixels, (FramePixels{1, 1}));
    for (uint32_t k = 0; k < 3; ++k) {
        ASSERT_TRUE(readNextFrame(stream, frame, error)) << error;
        EXPECT_EQ(frame.pixels, (FramePixels{k, k})) << "frame " << k;
    }
    EXPECT_FALSE(readNextFrame(stream, frame, error));
    EXPECT_EQ(error, "");

    EXPECT_FALSE(readPreviewFrame(stream, 5, frame, error)) << "past the end";
    EXPECT_EQ(error, "");
    std::fclose(in);
}

TEST(FrameStream, APreviewFramePastTheBmpFilesIsNone) {
    FrameStream stream = bmpFileStream({"a.bmp"}, {"b.bmp"});
    FrameImage frame;
    std::string error;
    EXPECT_FALSE(readPreviewFrame(stream, 1, frame, error));
    EXPECT_EQ(error, "");
}

} // namespace

} // namespace tavrel
