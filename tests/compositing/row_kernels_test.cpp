#include "compositing/logo_draw.h"
#include "compositing/row_kernels.h"

#include "test_images.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The vector blends divide by 255 with one unsigned 16-bit high multiply: mulhi(n + 128, 257).
TEST(DivideBy255, HighMultiplyFormIsExactForEveryN) {
    for (uint32_t n = 0; n <= 255 * 255; ++n) {
        ASSERT_LE(n + 128, 0xFFFFu) << "n + 128 must fit a 16-bit lane";
        ASSERT_EQ(((n + 128) * 257) >> 16, (n + 127) / 255) << "n = " << n;
    }
}

std::vector<const RowKernels *> vectorKernels() {
    const RunnableRowKernels runnable = runnableRowKernels();
    return {runnable.sets + 1, runnable.sets + runnable.count};
}

class VectorKernels : public testing::TestWithParam<const RowKernels *> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(VectorKernels); // a CPU with none of them

INSTANTIATE_TEST_SUITE_P(Runnable, VectorKernels, testing::ValuesIn(vectorKernels()),
                         [](const auto &info) { return std::string(info.param->name); });

const RowKernels &plain = kPlainRowKernels;

// Alpha 0 and 255 are the ends where an off-by-one in the weights shows; give them weight.
uint32_t randomPixel(std::mt19937 &random) {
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
        expected.assign(logo.size(), bgra(f, f, 255 - f, f ^ 0x33));
        actual = expected;
        plain.blendRow(expected.data(), logo.data(), logo.size());
        kernels.blendRow(actual.data(), logo.data(), logo.size());
        ASSERT_EQ(actual, expected) << "frame channel " << f;
    }
}

// Every length up to a few vectors from every start alignment, with guard words on both sides.
TEST_P(VectorKernels, EveryLengthAndAlignmentEqualsPlain) {
    const RowKernels &kernels = *GetParam();
    constexpr std::size_t kGuard = 8;
    std::mt19937 random(7);
    for (std::size_t count = 0; count <= 40; ++count) {
        for (std::size_t offset = 0; offset < 8; ++offset) {
            const std::size_t size = offset + count + 2 * kGuard;
            std::vector<uint32_t> src(size), dst(size);
            for (std::size_t i = 0; i < size; ++i) {
                src[i] = randomPixel(random);
                dst[i] = random();
            }
            const uint8_t level = static_cast<uint8_t>(random());
            const std::size_t at = kGuard + offset;
            struct Op {
                const char *name;
                void (*run)(const RowKernels &, uint32_t *, const uint32_t *, std::size_t, uint8_t);
            } const ops[] = {
                {"blend", [](const RowKernels &k, uint32_t *d, const uint32_t *s, std::size_t n,
                             uint8_t) { k.blendRow(d, s, n); }},
                {"copy", [](const RowKernels &k, uint32_t *d, const uint32_t *s, std::size_t n,
                            uint8_t) { k.copyRow(d, s, n); }},
                {"uniform alpha", [](const RowKernels &k, uint32_t *d, const uint32_t *,
                                     std::size_t n, uint8_t l) { k.uniformAlphaSpan(d, n, l); }},
                {"masked alpha", [](const RowKernels &k, uint32_t *d, const uint32_t *s,
                                    std::size_t n, uint8_t l) { k.maskedAlphaSpan(d, s, n, l); }},
            };
            for (const Op &op : ops) {
                std::vector<uint32_t> expected = dst, actual = dst;
                op.run(plain, expected.data() + at, src.data() + at, count, level);
                op.run(kernels, actual.data() + at, src.data() + at, count, level);
                ASSERT_EQ(actual, expected)
                    << op.name << ", " << count << " pixels at offset " << offset;
            }
        }
    }
}

void fillRandom(TestFrame &frame, uint32_t seed) {
    std::mt19937 random(seed);
    for (int32_t r = 0; r < frame.height; ++r)
        for (int32_t c = 0; c < frame.width; ++c)
            frame.at(c, r) = random();
}

// Random frames (padded rows, top-down storage), logos of every width from 1 to 33 and positions
// inside, pulled back, or clipped; the whole storage with its guard band must match.
TEST_P(VectorKernels, DrawingEqualsPlainOnRandomFramesAndPositions) {
    const RowKernels &kernels = *GetParam();
    std::mt19937 random(11);
    for (int round = 0; round < 400; ++round) {
        const int32_t frameW = 1 + random() % 60, frameH = 1 + random() % 12;
        const int32_t padding = random() % 4;
        const bool topDown = random() % 2;
        const int32_t logoW = 1 + round % 33, logoH = 1 + random() % 14;
        TestLogo logo(logoW, logoH);
        for (uint32_t &p : logo.pixels)
            p = randomPixel(random);
        uint32_t x = random() % (frameW + 8), y = random() % (frameH + 8);
        if (random() % 8 == 0)
            x = 0u - 1 - random() % 40; // left of the frame
        if (random() % 8 == 0)
            y = 0u - 1 - random() % 20; // above it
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
            ASSERT_EQ(actual.storage, expected.storage)
                << (blend ? "blend " : "copy ") << logoW << "x" << logoH << " at " << x << "," << y
                << " on " << frameW << "x" << frameH << " padding " << padding
                << (topDown ? " top-down" : "");
        }
    }
}

} // namespace
