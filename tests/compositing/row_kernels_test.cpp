/*
 * Holds the vector row kernels to the results of the plain ones, bit for bit, and checks how a set
 * of kernels is chosen for a CPU. The comparisons start two copies of the same pixels, run the
 * plain set on one and the set under test on the other, and compare whole buffers, so that bytes
 * which should stay untouched count too. They go from single rows with all channel values, over
 * short rows at shifted starts, to whole logos drawn at random positions. Random input comes from
 * fixed seeds, so a failure can be repeated.
 */
#include "compositing/logo_alpha.h"
#include "compositing/logo_draw.h"
#include "compositing/row_kernels.h"

#include "tests/compositing/test_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace tavrel {

namespace {

// The vector blends divide by 255 with one unsigned 16-bit high multiply: mulhi(n + 128, 257).
TEST(DivideBy255, HighMultiplyFormIsExactForEveryN) {
    // A blend's n is logo * a + frame * (255 - a); the weights add up to 255, so it cannot exceed
    // 255 * 255 = 65025. With 128 added that is 65153, still below 65536.
    for (uint32_t n = 0; n <= 255 * 255; ++n) {
        ASSERT_LE(n + 128, 0xFFFFu) << "n + 128 must fit a 16-bit lane";
        // The right side is n / 255 rounded to nearest. At the first step, n = 127 gives 255 * 257
        // = 65535, which shifts to 0, and n = 128 gives 256 * 257 = 65792, which shifts to 1; the
        // right side gives 254 / 255 = 0 and 255 / 255 = 1.
        ASSERT_EQ(((n + 128) * 257) >> 16, (n + 127) / 255) << "n = " << n;
    }
}

// Relies on the sets standing in order from the plain one to the fastest, and on count being at
// least 1.
const RowKernels &fastest(const RunnableRowKernels &runnable) {
    return *runnable.sets[runnable.count - 1];
}

// The choice from made-up CPUID and XGETBV bits: AVX2 only when the system saves the YMM state.
TEST(KernelChoice, FallsBackWhenTheCpuOrTheSystemSaysNo) {
    // Bits 1 and 2 of XCR0 tell that the system saves the SSE and the YMM state; the AVX2 set
    // needs both.
    constexpr uint64_t kSse = 1u << 1, kAvx = 1u << 2;
    struct Case {
        const char *what;
        // The values stand for SSE2, OSXSAVE, AVX2 and the XCR0 bits, in this order. The case
        // without SSE2 still reports AVX2 and must get the plain set: the faster set is not taken
        // when the one below it cannot run.
        CpuFeatures cpu;
        const char *fastest;
    } const cases[] = {
        {"everything", {true, true, true, kSse | kAvx}, "avx2"},
        {"XCR0 without the YMM state", {true, true, true, kSse}, "sse2"},
        {"XCR0 without the SSE state", {true, true, true, kAvx}, "sse2"},
        {"no OSXSAVE", {true, false, true, kSse | kAvx}, "sse2"},
        {"no AVX2", {true, true, false, kSse | kAvx}, "sse2"},
        {"no SSE2", {false, true, true, kSse | kAvx}, "plain"},
        {"nothing", {false, false, false, 0}, "plain"},
    };
    for (const Case &c : cases) {
        const RunnableRowKernels runnable = runnableRowKernels(c.cpu);
        // The plain set must come first for each CPU: vectorKernels skips that place and fastest
        // needs at least one set.
        EXPECT_STREQ(runnable.sets[0]->name, "plain") << c.what;
        EXPECT_STREQ(fastest(runnable).name, c.fastest) << c.what;
    }
}

// Against the compiler's own reading of CPUID and XGETBV.
TEST(KernelChoice, ThisCpuAsTheCompilerSeesIt) {
    __builtin_cpu_init();
    const RunnableRowKernels runnable = runnableRowKernels();
    // AVX2 is asked for first, since a CPU that has it also reports SSE2.
    const char *expected = __builtin_cpu_supports("avx2")   ? "avx2"
                           : __builtin_cpu_supports("sse2") ? "sse2"
                                                            : "plain";
    EXPECT_STREQ(fastest(runnable).name, expected);
}

TEST(KernelChoice, ForcedSetOnlyWhenRunnable) {
    // Two copies of the plain set, so the test needs no SSE2. The choice is compared by address,
    // which tells them apart although their functions are the same.
    RowKernels plainSet = kPlainRowKernels, sse2Set = kPlainRowKernels;
    sse2Set.name = "sse2";
    const RunnableRowKernels two{{&plainSet, &sse2Set}, 2};
    EXPECT_EQ(&chooseRowKernels(two, "plain"), &plainSet);
    EXPECT_EQ(&chooseRowKernels(two, "sse2"), &sse2Set);
    // A name must match exactly: another case, a shorter name, an empty one or a trailing space
    // falls back to the last set, as does null, which stands for an unset variable.
    for (const char *other :
         {"avx2", "AVX2", "sse", "", "plain ", static_cast<const char *>(nullptr)})
        EXPECT_EQ(&chooseRowKernels(two, other), &sse2Set) << (other ? other : "unset");
}

// Run again by CTest with TAVREL_KERNELS set to each set's name.
TEST(KernelChoice, SelectedSetFollowsTavrelKernels) {
    const char *forced = std::getenv("TAVREL_KERNELS");
    const RunnableRowKernels runnable = runnableRowKernels();
    bool runnableName = false;
    // The test for null comes before the comparison, because a std::string must not be compared
    // with a null pointer.
    for (int k = 0; forced && k < runnable.count; ++k)
        runnableName |= std::string(runnable.sets[k]->name) == forced;
    // A name that this CPU cannot run gives the fastest set, not an error, so the same CTest runs
    // pass on older CPUs.
    EXPECT_STREQ(selectRowKernels().name, runnableName ? forced : fastest(runnable).name);
}

std::vector<const RowKernels *> vectorKernels() {
    const RunnableRowKernels runnable = runnableRowKernels();
    // Leaves out the plain set in place 0, which would only be compared with itself. With count 1
    // the range is empty and no test is made from it.
    return {runnable.sets + 1, runnable.sets + runnable.count};
}

class VectorKernels : public testing::TestWithParam<const RowKernels *> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(VectorKernels); // a CPU with none of them

// The set's name ends the test's name, so it must be unique and made of characters GoogleTest
// accepts there.
INSTANTIATE_TEST_SUITE_P(Runnable, VectorKernels, testing::ValuesIn(vectorKernels()),
                         [](const auto &set) { return std::string(set.param->name); });

const RowKernels &plain = kPlainRowKernels;

// std::mt19937's draws as the 32-bit numbers they are; its result type is wider on 64-bit Linux.
struct Random {
    // The standard fixes the numbers that mt19937 gives for a seed, so the cases are the same on
    // each platform.
    explicit Random(uint32_t seed) : engine(seed) {}
    uint32_t operator()() { return static_cast<uint32_t>(engine()); }
    std::mt19937 engine;
};

// Alpha 0 and 255 are the ends where an off-by-one in the weights shows; give them weight.
uint32_t randomPixel(Random &random) {
    // The lowest two bits, which belong to blue, pick the case: about a quarter of the pixels get
    // alpha 0, a quarter 255, and half keep their own. 0x12345678 is divisible by 4 and becomes
    // 0x00345678.
    const uint32_t pixel = random();
    switch (pixel % 4) {
    case 0:
        return pixel & 0x00FFFFFFu;
    case 1:
        return pixel | 0xFF000000u;
    default:
        return pixel;
    }
}

// Every (logo channel, alpha) pair over every frame channel, so every n the blend can meet.
TEST_P(VectorKernels, BlendEqualsPlainForEveryLogoFrameAndAlpha) {
    const RowKernels &kernels = *GetParam();
    std::vector<uint32_t> logo(256 * 256);
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t v = 0; v < 256; ++v)
            logo[a * 256 + v] = bgra(v, 255 - v, v ^ 0x5A, a);
    std::vector<uint32_t> expected(logo.size()), actual(logo.size());
    for (uint32_t f = 0; f < 256; ++f) {
        // The frame's fourth byte changes with f and is not 0 in general, so a kernel that let it
        // through would differ from the plain result.
        expected.assign(logo.size(), bgra(f, f, 255 - f, f ^ 0x33));
        actual = expected;
        plain.blendRow(expected.data(), logo.data(), logo.size());
        // 65536 pixels fill whole vectors with none left over; the remainders are left to the test
        // of lengths and alignments.
        kernels.blendRow(actual.data(), logo.data(), logo.size());
        ASSERT_EQ(actual, expected) << "frame channel " << f;
    }
}

// The fade frames' pass at every level, over every (logo channel, frame channel) pair, without a
// mask and with one whose blue bytes are the logo's alphas, capped by the level.
TEST_P(VectorKernels, OnePassEqualsPlainForEveryLevelLogoAndFrame) {
    const RowKernels &kernels = *GetParam();
    std::vector<uint32_t> logo(256 * 256), frame(logo.size()), mask(logo.size());
    for (uint32_t i = 0; i < logo.size(); ++i) {
        // The low byte of i is the logo channel and the high byte the frame channel, so 65536
        // pixels hold each pair once: i = 0x0302 has l = 2 and f = 3.
        const uint32_t l = i & 0xFF, f = i >> 8;
        // The alpha put here is an old one: the pass must replace it, and blend with the new one.
        logo[i] = bgra(l, 255 - l, l ^ 0x5A, f ^ 0xC3);
        frame[i] = bgra(f, 255 - f, f ^ 0x33, l);
        mask[i] = bgra(l ^ f, 0, 0, 0);
    }
    for (uint32_t level = 0; level < 256; ++level) {
        const uint32_t *const masks[] = {nullptr, mask.data()};
        for (const uint32_t *m : masks) {
            // New copies for each run, since the pass writes both rows: the blended pixels into
            // the frame and the new alpha into the logo.
            std::vector<uint32_t> expectedFrame = frame, actualFrame = frame;
            std::vector<uint32_t> expectedLogo = logo, actualLogo = logo;
            plain.alphaBlendRow(expectedFrame.data(), expectedLogo.data(), m, logo.size(),
                                static_cast<uint8_t>(level));
            kernels.alphaBlendRow(actualFrame.data(), actualLogo.data(), m, logo.size(),
                                  static_cast<uint8_t>(level));
            ASSERT_EQ(actualFrame, expectedFrame) << "level " << level << (m ? " masked" : "");
            ASSERT_EQ(actualLogo, expectedLogo) << "level " << level << (m ? " masked" : "");
        }
    }
}

// Every length up to a few vectors from every start alignment, with guard words on both sides.
TEST_P(VectorKernels, EveryLengthAndAlignmentEqualsPlain) {
    const RowKernels &kernels = *GetParam();
    constexpr std::size_t kGuard = 8;
    Random random(7);
    // 40 pixels are five AVX2 vectors of 8 or ten SSE2 vectors of 4. The lengths between leave
    // each possible remainder, and with length 0 nothing may be written.
    for (std::size_t count = 0; count <= 40; ++count) {
        // One step moves the start by a pixel, 4 bytes, so eight steps pass through a 32-byte
        // vector.
        for (std::size_t offset = 0; offset < 8; ++offset) {
            // Offset 3 and count 5 give 24 words: the row takes words 11 to 15, and 16 to 23 are
            // the guard behind it.
            const std::size_t size = offset + count + 2 * kGuard;
            std::vector<uint32_t> logo(size), frame(size), mask(size);
            for (std::size_t i = 0; i < size; ++i) {
                // Only the logo gets the weighted alphas, as it is the logo's alpha that weighs
                // the blend.
                logo[i] = randomPixel(random);
                frame[i] = random();
                mask[i] = random();
            }
            const uint8_t level = static_cast<uint8_t>(random());
            const std::size_t at = kGuard + offset;
            // Each writes the frame (d) or the logo (s), or both; m is the mask.
            using RowOp = void (*)(const RowKernels &, uint32_t *d, uint32_t *s, const uint32_t *m,
                                   std::size_t n, uint8_t level);
            // The lambdas capture nothing, so they convert to plain function pointers and kernels
            // with different parameters can share one loop.
            const struct {
                const char *name;
                RowOp run;
            } ops[] = {
                {"blend", [](const RowKernels &k, uint32_t *d, uint32_t *s, const uint32_t *,
                             std::size_t n, uint8_t) { k.blendRow(d, s, n); }},
                {"copy", [](const RowKernels &k, uint32_t *d, uint32_t *s, const uint32_t *,
                            std::size_t n, uint8_t) { k.copyRow(d, s, n); }},
                {"uniform alpha", [](const RowKernels &k, uint32_t *, uint32_t *s, const uint32_t *,
                                     std::size_t n, uint8_t l) { k.uniformAlphaSpan(s, n, l); }},
                {"masked alpha", [](const RowKernels &k, uint32_t *, uint32_t *s, const uint32_t *m,
                                    std::size_t n, uint8_t l) { k.maskedAlphaSpan(s, m, n, l); }},
                {"uniform alpha and blend",
                 [](const RowKernels &k, uint32_t *d, uint32_t *s, const uint32_t *, std::size_t n,
                    uint8_t l) { k.alphaBlendRow(d, s, nullptr, n, l); }},
                {"masked alpha and blend",
                 [](const RowKernels &k, uint32_t *d, uint32_t *s, const uint32_t *m, std::size_t n,
                    uint8_t l) { k.alphaBlendRow(d, s, m, n, l); }},
            };
            for (const auto &op : ops) {
                // Each kernel starts again from the same input, not from what the one before it
                // wrote.
                std::vector<uint32_t> expectedFrame = frame, actualFrame = frame;
                std::vector<uint32_t> expectedLogo = logo, actualLogo = logo;
                op.run(plain, expectedFrame.data() + at, expectedLogo.data() + at, mask.data() + at,
                       count, level);
                op.run(kernels, actualFrame.data() + at, actualLogo.data() + at, mask.data() + at,
                       count, level);
                // Compares the guard words too. They hold random values, so a write outside the
                // row shows up as a difference, and so does a write to the frame by a kernel that
                // should change only the logo.
                ASSERT_EQ(actualFrame, expectedFrame)
                    << op.name << ", " << count << " pixels at offset " << offset;
                ASSERT_EQ(actualLogo, expectedLogo)
                    << op.name << ", " << count << " pixels at offset " << offset;
            }
        }
    }
}

// Fills only the frame's own pixels; padding and guard keep what the constructor gave them. Two
// frames of one size filled from one seed are equal.
void fillRandom(TestFrame &frame, uint32_t seed) {
    Random random(seed);
    for (int32_t r = 0; r < frame.height; ++r)
        for (int32_t c = 0; c < frame.width; ++c)
            frame.at(c, r) = random();
}

// Random frames (padded rows, top-down storage), logos of every width from 1 to 33 and positions
// inside, pulled back, or clipped; the whole storage with its guard band must match.
TEST_P(VectorKernels, DrawingEqualsPlainOnRandomFramesAndPositions) {
    const RowKernels &kernels = *GetParam();
    Random random(11);
    for (int round = 0; round < 400; ++round) {
        const int32_t frameW = 1 + random() % 60, frameH = 1 + random() % 12;
        const int32_t padding = random() % 4;
        const bool topDown = random() % 2;
        // Takes the width from the round and not from chance, so 400 rounds go through the widths
        // 1 to 33 twelve times.
        const int32_t logoW = 1 + round % 33, logoH = 1 + random() % 14;
        TestLogo logo(logoW, logoH);
        for (uint32_t &p : logo.pixels)
            p = randomPixel(random);
        // Reaches up to 7 past the frame's size, which makes the drawing pull the logo back.
        uint32_t x = random() % (frameW + 8), y = random() % (frameH + 8);
        // Wraps below zero on purpose: a draw of 4 gives 0xFFFFFFFB, which is column -5. At up to
        // 40 columns to the left, even the widest logo can lie wholly outside.
        if (random() % 8 == 0)
            x = 0u - 1 - random() % 40; // left of the frame
        if (random() % 8 == 0)
            y = 0u - 1 - random() % 20; // above it
        // Drawn once for the round, so that the expected and the actual frame start with the same
        // pixels in both ways of drawing.
        const uint32_t seed = random();
        for (bool blend : {false, true}) {
            TestFrame expected(frameW, frameH, 0, padding, topDown);
            TestFrame actual(frameW, frameH, 0, padding, topDown);
            fillRandom(expected, seed);
            fillRandom(actual, seed);
            if (blend) {
                blendLogo(plain, expected.view, logo.image, x, y);
                blendLogo(kernels, actual.view, logo.image, x, y);
            } else {
                copyLogoOpaque(plain, expected.view, logo.image, x, y);
                copyLogoOpaque(kernels, actual.view, logo.image, x, y);
            }
            // The storage holds padding and guard band besides the pixels, so a kernel that runs
            // over the end of a row is caught here.
            ASSERT_EQ(actual.storage, expected.storage)
                << (blend ? "blend " : "copy ") << logoW << "x" << logoH << " at " << x << "," << y
                << " on " << frameW << "x" << frameH << " padding " << padding
                << (topDown ? " top-down" : "");
        }
    }
}

// The fade frames' single pass against the alpha refresh and the blend one after the other, for
// every set the plain one included: the logo's rows and columns that the frame clips away still
// get their alpha.
TEST(AlphaAndBlendInOnePass, EqualsTheRefreshThenTheBlend) {
    const RunnableRowKernels runnable = runnableRowKernels();
    Random random(13);
    for (int round = 0; round < 300; ++round) {
        const int32_t frameW = 1 + random() % 50, frameH = 1 + random() % 10;
        const int32_t logoW = 1 + random() % 40, logoH = 1 + random() % 14;
        const bool topDown = random() % 2, useMask = random() % 2;
        TestLogo logo(logoW, logoH), mask(logoW, logoH);
        for (uint32_t &p : logo.pixels)
            p = randomPixel(random);
        for (uint32_t &p : mask.pixels)
            p = random();
        uint32_t x = random() % (frameW + 8), y = random() % (frameH + 8);
        if (random() % 6 == 0)
            x = 0u - 1 - random() % 40;
        if (random() % 6 == 0)
            y = 0u - 1 - random() % 20;
        const uint32_t level = random() % 256, seed = random();

        TestFrame expected(frameW, frameH, 0, 2, topDown);
        fillRandom(expected, seed);
        // The pixels are copied into a logo of its own because the refresh changes them; the
        // source must stay as it was for the sets tested below.
        TestLogo expectedLogo(logoW, logoH);
        std::copy(logo.pixels.begin(), logo.pixels.end(), expectedLogo.pixels.begin());
        // The refresh has to come before the blend, which reads the alpha it writes. This result
        // of the plain set is the reference for the single pass.
        if (useMask)
            setMaskedAlpha(plain, expectedLogo.image, mask.image, level);
        else
            setUniformAlpha(plain, expectedLogo.image, level);
        blendLogo(plain, expected.view, expectedLogo.image, x, y);

        // Begins at 0, unlike vectorKernels: for the plain set too, the single pass is other work
        // than the two steps.
        for (int k = 0; k < runnable.count; ++k) {
            TestFrame actual(frameW, frameH, 0, 2, topDown);
            fillRandom(actual, seed);
            TestLogo actualLogo(logoW, logoH);
            std::copy(logo.pixels.begin(), logo.pixels.end(), actualLogo.pixels.begin());
            // A null mask asks for the uniform level; otherwise the mask's blue byte caps it.
            blendLogoWithAlpha(*runnable.sets[k], actual.view, actualLogo.image,
                               useMask ? &mask.image : nullptr, level, x, y);
            const std::string what = std::string(runnable.sets[k]->name) + ": " +
                                     std::to_string(logoW) + "x" + std::to_string(logoH) + " at " +
                                     std::to_string(x) + "," + std::to_string(y) + " on " +
                                     std::to_string(frameW) + "x" + std::to_string(frameH) +
                                     (useMask ? " masked" : "");
            // Compares the whole logo, also the pixels that were not drawn: at x = -5 its first
            // five columns lie outside the frame but must have the new alpha.
            ASSERT_EQ(actualLogo.pixels, expectedLogo.pixels) << what;
            ASSERT_EQ(actual.storage, expected.storage) << what;
        }
    }
}

} // namespace

} // namespace tavrel
