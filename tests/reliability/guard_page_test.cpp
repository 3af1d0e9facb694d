// Placement through tavrel.vdf on frames whose rows lie right against PAGE_NOACCESS pages: a read
// or a write past either end of the frame faults. One instance; every case brings another frame
// size, another logo file or both, as between the host's passes.
#include "tests/reliability/crash_report.h"
#include "tests/reliability/guarded_frame.h"
#include "tests/support/plugin_test.h"

#include "runner/host/host_services.h"

namespace tavrel {

namespace {

// Where the logo's top-left corner lands, worked out by hand: (x, y) read as signed, pulled back
// so that the logo ends at the right or bottom edge it would pass. What lies outside the frame is
// not drawn.
struct PlacementCase {
    const char *what;
    int32_t frameWidth, frameHeight, logoWidth, logoHeight;
    uint32_t x, y;
    int64_t left, top;
};

constexpr uint32_t kMinus1 = 0xFFFFFFFFu;

const PlacementCase kCases[] = {
    {"top-left corner", 16, 12, 5, 4, 0, 0, 0, 0},
    {"top-right corner", 16, 12, 5, 4, 11, 0, 11, 0},
    {"bottom-left corner", 16, 12, 5, 4, 0, 8, 0, 8},
    {"bottom-right corner", 16, 12, 5, 4, 11, 8, 11, 8},
    {"beyond the right edge: pulled back", 16, 12, 5, 4, 14, 3, 11, 3},
    {"beyond the bottom edge: pulled back", 16, 12, 5, 4, 3, 100, 3, 8},
    {"far beyond both: pulled back", 16, 12, 5, 4, 0x7FFFFFFFu, 0x7FFFFFFFu, 11, 8},
    {"beyond the left edge by one", 16, 12, 5, 4, kMinus1, 3, -1, 3},
    {"beyond the top edge by two", 16, 12, 5, 4, 3, kMinus1 - 1, 3, -2},
    {"beyond the top-left corner", 16, 12, 5, 4, kMinus1 - 3, kMinus1 - 2, -4, -3},
    {"entirely beyond the left edge", 16, 12, 5, 4, 0x80000000u, 3, -2147483648LL, 3},
    {"wider and taller than the frame", 7, 3, 12, 6, 0, 0, -5, -3},
    {"wider than the frame", 7, 3, 12, 2, 2, 1, -5, 1},
    {"taller than the frame", 7, 3, 2, 6, 5, 0, 5, -3},
    {"one pixel over one pixel", 1, 1, 1, 1, 0, 0, 0, 0},
    {"a row as long as a page", 1024, 2, 1024, 1, 0, 1, 0, 1},
};

uint32_t logoColour(int32_t c, int32_t r) {
    return bgra(static_cast<uint32_t>(c) & 0xFF, static_cast<uint32_t>(r) & 0xFF, 0x5A, 0);
}

std::string bitmapName(const char *kind, int32_t w, int32_t h) {
    return std::string(kind) + "_" + std::to_string(w) + "x" + std::to_string(h) + ".bmp";
}

void writeBitmaps(const PlacementCase &c) {
    std::vector<uint32_t> logo, opaqueMask;
    for (int32_t r = 0; r < c.logoHeight; ++r)
        for (int32_t col = 0; col < c.logoWidth; ++col) {
            logo.push_back(logoColour(col, r));
            opaqueMask.push_back(bgra(255, 0, 0, 0));
        }
    writeTestBitmap(bitmapName("logo", c.logoWidth, c.logoHeight), c.logoWidth, c.logoHeight, logo);
    writeTestBitmap(bitmapName("mask", c.logoWidth, c.logoHeight), c.logoWidth, c.logoHeight,
                    opaqueMask);
}

constexpr uint32_t kBackground = 0x11223344;
constexpr uint32_t kPadding = 0xDEADBEEF;

int runOn(HostSession &s, GuardedFrame &frame, uint32_t sourceFrame) {
    const ptrdiff_t offset = s.dst.offset;
    s.src = s.dst = frame.bitmap();
    s.src.offset = s.dst.offset = offset;
    s.state.lCurrentSourceFrame = static_cast<int32_t>(sourceFrame);
    SessionCall call(s);
    return s.definition.runProc(&s.activation, &s.functions);
}

using GuardPages = PluginTest;

// Opacity 255 without the mask takes the opaque copy; with a mask of 255 everywhere, the blend,
// which reads the frame too. Either way a covered pixel shows the logo's colour.
TEST_F(GuardPages, EveryPlacementStaysInsideTheFrame) {
    reportCrashesAndExit(); // a stray access faults on a guard page
    HostSession &s = openInstance();
    LogoFilterData &d = record();
    d.opacity = 255;
    d.startFrame = d.fadeInLength = d.fadeOutLength = 0;
    d.duration = 10;
    for (const PlacementCase &c : kCases) {
        writeBitmaps(c);
        setPath(d.logoPath, bitmapName("logo", c.logoWidth, c.logoHeight));
        setPath(d.maskPath, bitmapName("mask", c.logoWidth, c.logoHeight));
        d.x = c.x;
        d.y = c.y;
        setFrameFormat(s, c.frameWidth, c.frameHeight);
        for (bool blend : {false, true})
            for (int32_t padding : {0, 3})
                for (bool topDown : {false, true})
                    for (GuardedEnd end : {GuardedEnd::Low, GuardedEnd::High}) {
                        const std::string context =
                            std::string(c.what) + (blend ? ", blend" : ", copy") + ", padding " +
                            std::to_string(padding) + (topDown ? ", top-down" : ", bottom-up") +
                            (end == GuardedEnd::Low ? ", guard below" : ", guard above");
                        SCOPED_TRACE(context);
                        setCrashContext(context);
                        d.useMask = blend;
                        GuardedFrame frame(c.frameWidth, c.frameHeight, padding, topDown, end);
                        std::fill(frame.rows, frame.rows + frame.words, kPadding);
                        for (int32_t r = 0; r < c.frameHeight; ++r)
                            for (int32_t col = 0; col < c.frameWidth; ++col)
                                frame.rows[frame.index(col, r)] = kBackground;

                        ASSERT_TRUE(startPass(s)) << (s.errors.empty() ? "" : s.errors[0]);
                        ASSERT_EQ(runOn(s, frame, 5), 0);
                        endPass(s);

                        std::vector<uint32_t> expected(frame.words, kPadding);
                        for (int32_t r = 0; r < c.frameHeight; ++r)
                            for (int32_t col = 0; col < c.frameWidth; ++col) {
                                const int64_t lc = col - c.left, lr = r - c.top;
                                const bool covered =
                                    lc >= 0 && lc < c.logoWidth && lr >= 0 && lr < c.logoHeight;
                                expected[frame.index(col, r)] =
                                    !covered ? kBackground
                                             : logoColour(static_cast<int32_t>(lc),
                                                          static_cast<int32_t>(lr)) |
                                                   (blend ? 0 : 0xFF000000u);
                            }
                        ASSERT_EQ(std::vector<uint32_t>(frame.rows, frame.rows + frame.words),
                                  expected);
                    }
    }
}

} // namespace

} // namespace tavrel
