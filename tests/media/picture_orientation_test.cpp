// Display matrices as FFmpeg makes them, and the stored picture turned upright as a player
// shows it and back.

#include "runner/video/picture_orientation.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/display.h>
}

#include <vector>

namespace tavrel {

namespace {

// Builds a display matrix for each of the eight quarter turns and mirror images, reads it into an
// Orientation, and turns a tiny numbered picture upright and back. Where each pixel should be
// shown is worked out from three corners written by hand, independently of the code under test.
// The turned picture is then the input for the way back, which must give the stored pixels again.
// A second test covers an angle that is no quarter turn.
struct Point {
    int32_t x, y;
};

// A stored picture of 3 x 2 pixels; where a player shows three of its corners.
constexpr int32_t kWidth = 3, kHeight = 2;
struct OrientationCase {
    const char *what;
    double angle;      // as av_display_rotation_set takes it
    bool hflip, vflip; // as av_display_matrix_flip applies them after
    Point topLeft, topRight, bottomLeft;
};

// In the second case the stored top left pixel is shown at 1,0 and the top right one at 1,2: the
// top row has become the right column of a picture 2 wide and 3 high.
const OrientationCase kCases[] = {
    {"as stored", 0, false, false, {0, 0}, {2, 0}, {0, 1}},
    {"turned 90 degrees clockwise", 90, false, false, {1, 0}, {1, 2}, {0, 0}},
    {"turned 180 degrees", 180, false, false, {2, 1}, {0, 1}, {2, 0}},
    {"turned 270 degrees clockwise", -90, false, false, {0, 2}, {0, 0}, {1, 2}},
    {"mirrored", 0, true, false, {2, 0}, {0, 0}, {2, 1}},
    {"upside down", 0, false, true, {0, 1}, {2, 1}, {0, 0}},
    {"turned 90 degrees clockwise, mirrored", 90, true, false, {0, 0}, {0, 2}, {1, 0}},
    {"turned 270 degrees clockwise, mirrored", -90, true, false, {1, 2}, {1, 0}, {0, 2}},
};

TEST(PictureOrientation, TurnedAsAPlayerShowsThePictureAndBack) {
    for (const OrientationCase &c : kCases) {
        SCOPED_TRACE(c.what);
        int32_t matrix[9];
        av_display_rotation_set(matrix, c.angle);
        // The rotation overwrites the matrix, so it has to come first. The order also decides the
        // result: mirroring before a 90 degree turn would give the corners listed for 270 degrees
        // mirrored.
        av_display_matrix_flip(matrix, c.hflip, c.vflip);
        Orientation orientation;
        ASSERT_TRUE(orientationOf(matrix, orientation));
        int32_t width = 0, height = 0;
        uprightSize(orientation, kWidth, kHeight, width, height);
        // Both ends of the stored top row are shown in one column, so rows have become columns and
        // the sizes swap.
        const bool transposed = c.topLeft.x == c.topRight.x;
        EXPECT_EQ(width, transposed ? kHeight : kWidth);
        EXPECT_EQ(height, transposed ? kWidth : kHeight);

        // Pixel (p, q) holds q * 10 + p, its rows 4 pixels apart, turned a row at a time.
        const std::ptrdiff_t pitch = 4;
        // The fourth value of each row stays 0xDEAD, so a turn that reads padding as pixels shows
        // up in the comparison.
        std::vector<uint32_t> stored(kHeight * pitch, 0xDEAD);
        for (int32_t q = 0; q < kHeight; ++q)
            for (int32_t p = 0; p < kWidth; ++p)
                stored[q * pitch + p] = static_cast<uint32_t>(q * 10 + p);
        FrameImage upright;
        upright.width = width;
        upright.height = height;
        upright.topRowFirst = true;
        upright.pixels.assign(kWidth * kHeight, 0);
        // The pointer passed is to the start of row q, not of the picture, while q tells which row
        // it is.
        for (int32_t q = 0; q < kHeight; ++q)
            turnRowsUpright(orientation, kWidth, kHeight, q, 1, stored.data() + q * pitch, pitch,
                            upright);
        for (int32_t q = 0; q < kHeight; ++q)
            for (int32_t p = 0; p < kWidth; ++p) {
                // Steps from the top left corner along the stored row and column. For 90 degrees,
                // pixel 1,1 gives x = 1 + 0 - 1 = 0 and y = 0 + 1 + 0 = 1, where 11 is expected.
                // The divisions are exact, as corners along a row differ by 0 or 2 and kWidth - 1
                // is 2.
                const int32_t x = c.topLeft.x + p * (c.topRight.x - c.topLeft.x) / (kWidth - 1) +
                                  q * (c.bottomLeft.x - c.topLeft.x) / (kHeight - 1);
                const int32_t y = c.topLeft.y + p * (c.topRight.y - c.topLeft.y) / (kWidth - 1) +
                                  q * (c.bottomLeft.y - c.topLeft.y) / (kHeight - 1);
                EXPECT_EQ(upright.at(x, y), static_cast<uint32_t>(q * 10 + p))
                    << "stored " << p << "," << q << " shown at " << x << "," << y;
            }

        FrameImage back;
        back.width = kWidth;
        back.height = kHeight;
        back.topRowFirst = true;
        back.pixels.assign(kWidth * kHeight, 0);
        // The row numbers count the two rows of the stored picture, even where upright has three.
        turnRowsBack(orientation, upright, 0, 1, back);
        turnRowsBack(orientation, upright, 1, 1, back);
        for (int32_t q = 0; q < kHeight; ++q)
            for (int32_t p = 0; p < kWidth; ++p)
                EXPECT_EQ(back.at(p, q), stored[q * pitch + p]) << p << "," << q;
    }
}

TEST(PictureOrientation, OtherThanQuarterTurnsAreNoOrientation) {
    int32_t matrix[9];
    av_display_rotation_set(matrix, 30);
    Orientation orientation;
    // Set beforehand, so that the last check shows the failed call resets the orientation and does
    // not just leave it alone.
    orientation.flipX = true;
    EXPECT_FALSE(orientationOf(matrix, orientation));
    EXPECT_TRUE(orientation.upright());
}

} // namespace

} // namespace tavrel
