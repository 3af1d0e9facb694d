// What the filter changed in a frame, found and written back into the stream's picture, on
// small pictures made in memory: every sample the filter left alone keeps its decoded value,
// every changed one gets the value a conversion of the whole filtered frame gives it.

#include "runner/video/frame_changes.h"
#include "runner/video/frame_pool.h"
#include "tests/media/test_pictures.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <string>
#include <vector>

namespace tavrel {

namespace {

// 26 x 40: no whole number of vector blocks wide, its rows split between the scaler's threads.
constexpr int kWidth = 26, kHeight = 40;

// One pixel to alter after the frame is copied for the filter. Since flip is xor-ed in, a set bit
// is sure to change the pixel whatever the random picture holds there.
struct Change {
    int x, y;
    uint32_t flip; // xor-ed into the pixel's B, G, R and fourth byte
};

// The expected area is half-open: right and bottom lie one past the last changed pixel, so a lone
// change at column 25, row 7 gives 25,7 to 26,8. The rows are the changed ones in ascending order,
// without the unchanged rows between them.
struct ChangeCase {
    const char *what;
    std::vector<Change> changes;
    ChangedArea area; // expected
    std::vector<int32_t> rows;
};

// In the last case pixel 8,10 has only its fourth byte flipped, yet lies inside the area its
// neighbours span. With chroma halved both ways it is the one altered pixel of chroma sample 4,5,
// which must therefore keep its decoded value while samples 3,4 and 4,4 and 3,5 change.
const ChangeCase kCases[] = {
    {"only the fourth byte: no change", {{5, 5, 0xFF000000}}, {}, {}},
    {"only the last column", {{kWidth - 1, 7, 0x00000001}}, {kWidth - 1, 7, kWidth, 8}, {7}},
    {"the first column of the last row", {{0, kHeight - 1, 0x00010000}}, {0, 39, 1, 40}, {39}},
    {"across the band boundaries at rows 16 and 32",
     {{3, 15, 0x00FFFFFF}, {4, 16, 0x00000100}, {9, 31, 0x00808080}, {12, 32, 0xFF000001}},
     {3, 15, 13, 33},
     {15, 16, 31, 32}},
    {"a block at odd columns and rows, a fourth byte inside its area",
     {{7, 9, 0x00202020}, {8, 9, 0x00202020}, {7, 10, 0x00202020}, {8, 10, 0xFF000000}},
     {7, 9, 9, 11},
     {9, 10}},
};

// Between them: chroma halved both ways, halved across only, full chroma in 10-bit samples, planes
// of RGB, and two chroma components sharing one plane.
const AVPixelFormat kFormats[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUV444P10LE,
                                  AV_PIX_FMT_GBRP, AV_PIX_FMT_NV12};

// Two empty areas match whatever their corners hold.
bool sameArea(const ChangedArea &a, const ChangedArea &b) {
    return (a.empty() && b.empty()) ||
           (a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom);
}

std::string areaText(const ChangedArea &area) {
    return std::to_string(area.left) + "," + std::to_string(area.top) + " to " +
           std::to_string(area.right) + "," + std::to_string(area.bottom);
}

TEST(FrameChanges, FoundAndWrittenBackInEveryFormat) {
    for (const AVPixelFormat format : kFormats)
        for (const ChangeCase &c : kCases) {
            SCOPED_TRACE(formatName(format) + ": " + c.what);
            // The picture written to further down is made with these same arguments, so an
            // untouched sample can be compared with this one.
            const FramePtr picture = randomPicture(format, kWidth, kHeight, 7);
            ASSERT_TRUE(picture);
            PictureFormat stream;
            stream.width = kWidth;
            stream.height = kHeight;
            stream.pixelFormat = format;
            const PictureFormat bgr = bgrFormat(kWidth, kHeight);
            PictureConverter toBgr;
            std::string error;
            ASSERT_TRUE(openFrameConverter(stream, bgr, 4, toBgr, error)) << error;
            const FramePtr before = newPicture(AV_PIX_FMT_BGR0, kWidth, kHeight);
            ASSERT_TRUE(before);
            FrameImage frame;
            ASSERT_TRUE(convertFrame(toBgr, *picture, *before, error)) << error;
            copyForFilter(*before, Orientation{}, frame);
            // Kept from before the flips, as the reference for the rows that findChanges saves.
            const FrameImage unfiltered = frame;
            for (const Change &change : c.changes)
                frame.at(change.x, change.y) ^= change.flip;

            FrameChanges changes;
            findChanges(frame, *before, changes);
            EXPECT_TRUE(sameArea(changes.area, c.area)) << areaText(changes.area);
            EXPECT_EQ(changes.rows, c.rows);
            // Whole rows are saved, packed one after another in the order of changes.rows. Four
            // changed rows make 4 * 26 = 104 pixels, with row 31, the third of them, starting at
            // 52. The size is asserted because the loop below reads that far.
            ASSERT_EQ(changes.before.size(), changes.rows.size() * kWidth);
            for (std::size_t k = 0; k < changes.rows.size(); ++k)
                EXPECT_TRUE(std::equal(unfiltered.pixels.begin() + changes.rows[k] * kWidth,
                                       unfiltered.pixels.begin() + (changes.rows[k] + 1) * kWidth,
                                       changes.before.begin() + static_cast<long>(k) * kWidth))
                    << "the row before the filter, row " << changes.rows[k];
            // With no change there is nothing to write back, so the case ends here.
            if (changes.area.empty())
                continue;

            // What a conversion of the whole filtered frame gives.
            AreaConverter whole;
            // Same layout as the stream, with the matrix named outright by conversionMatrixOf.
            PictureFormat to = stream;
            to.matrix = conversionMatrixOf(stream);
            ASSERT_TRUE(openAreaConverter(bgr, to, whole, error)) << error;
            const FramePtr expected = randomPicture(format, kWidth, kHeight, 0);
            // The filtered frame is a single packed plane of four bytes a pixel, so the other
            // pointers and pitches stay zero.
            const uint8_t *pixels[4] = {reinterpret_cast<const uint8_t *>(frame.pixels.data())};
            const int pitches[4] = {kWidth * 4};
            convertArea(whole, pixels, pitches, expected->data, expected->linesize);

            // Starts as the decoded picture and is altered in place.
            const FramePtr written = randomPicture(format, kWidth, kHeight, 7);
            ChangeWriter writer = changeWriterFor(stream);
            ASSERT_TRUE(writeChanges(writer, frame, changes, *written, error)) << error;
            const AVPixFmtDescriptor &descriptor = *av_pix_fmt_desc_get(format);
            for (int component = 0; component < descriptor.nb_components; ++component) {
                // In an RGB format components 1 and 2 are colours at full size, so no shift
                // applies to them.
                const bool chroma =
                    (component == 1 || component == 2) && !(descriptor.flags & AV_PIX_FMT_FLAG_RGB);
                const int shiftX = chroma ? descriptor.log2_chroma_w : 0;
                const int shiftY = chroma ? descriptor.log2_chroma_h : 0;
                // Counts mismatches so that only the first of each component is reported; the
                // increment runs only when the samples differ.
                int wrong = 0;
                for (int y = 0; y < planeHeight(*written, component); ++y)
                    for (int x = 0; x < planeWidth(*written, component); ++x) {
                        // A subsampled sample depends on every pixel of its block, so one changed
                        // pixel is enough: with 4:2:0, pixel 7,9 marks chroma sample 3,4. Flips of
                        // the fourth byte alone are masked out.
                        bool changed = false; // any pixel of the sample's block
                        for (const Change &change : c.changes)
                            changed |= (change.flip & 0x00FFFFFF) && change.x >> shiftX == x &&
                                       change.y >> shiftY == y;
                        const FramePtr &wanted = changed ? expected : picture;
                        if (sampleAt(*written, component, x, y) !=
                                sampleAt(*wanted, component, x, y) &&
                            wrong++ == 0)
                            ADD_FAILURE() << "component " << component << " at " << x << "," << y
                                          << " got " << sampleAt(*written, component, x, y)
                                          << " wanted " << sampleAt(*wanted, component, x, y)
                                          << (changed ? " (changed)" : " (unchanged)");
                    }
            }
        }
}

} // namespace

} // namespace tavrel
