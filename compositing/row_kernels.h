#pragma once

#include <cstddef>
#include <cstdint>

// The inner loops of the compositing, one set per instruction set. Every set gives results
// bit-exact with the plain one; the drawing and alpha functions take a set so that the tests and
// benchmarks can compare them, and otherwise use selectRowKernels().
struct RowKernels {
    const char *name;
    // dst[i] = logo src[i] mixed over dst[i] by src[i]'s alpha byte, fourth byte 0.
    void (*blendRow)(uint32_t *dst, const uint32_t *src, std::size_t count);
    // dst[i] = src[i], all four bytes.
    void (*copyRow)(uint32_t *dst, const uint32_t *src, std::size_t count);
    // Alpha byte of pixels[i] = alpha; colours stay.
    void (*uniformAlphaSpan)(uint32_t *pixels, std::size_t count, uint8_t alpha);
    // Alpha byte of pixels[i] = min(blue byte of mask[i], cap); colours stay.
    void (*maskedAlphaSpan)(uint32_t *pixels, const uint32_t *mask, std::size_t count, uint8_t cap);
};

extern const RowKernels kPlainRowKernels;
extern const RowKernels kSse2RowKernels; // x86 builds only
extern const RowKernels kAvx2RowKernels; // x86-64 builds only

// The sets this build holds that this CPU runs: plain first, then each faster than the one before.
struct RunnableRowKernels {
    const RowKernels *sets[3];
    int count;
};
RunnableRowKernels runnableRowKernels();

// The fastest runnable set, chosen on the first call.
const RowKernels &selectRowKernels();
