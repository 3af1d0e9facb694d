#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrel {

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
    // In one pass: logo[i]'s alpha set as maskedAlphaSpan (mask given) or uniformAlphaSpan (mask
    // null) sets it, then logo[i] blended over dst[i] as blendRow blends it.
    void (*alphaBlendRow)(uint32_t *dst, uint32_t *logo, const uint32_t *mask, std::size_t count,
                          uint8_t level);
};

extern const RowKernels kPlainRowKernels;
extern const RowKernels kSse2RowKernels; // x86 builds only
extern const RowKernels kAvx2RowKernels; // x86 builds only

// What the CPU and the system report about the vector units.
struct CpuFeatures {
    bool sse2;     // CPUID 1, EDX bit 26
    bool osxsave;  // CPUID 1, ECX bit 27: XGETBV can be used
    bool avx2;     // CPUID 7.0, EBX bit 5
    uint64_t xcr0; // XGETBV 0: the register state the system saves (bit 1 SSE, bit 2 AVX)
};
CpuFeatures cpuFeatures();

// The sets this build holds that such a CPU runs: plain first, then each faster than the one
// before. AVX2 needs the system to save the YMM registers as well.
struct RunnableRowKernels {
    const RowKernels *sets[3];
    int count;
};
RunnableRowKernels runnableRowKernels(const CpuFeatures &cpu);
RunnableRowKernels runnableRowKernels(); // of this CPU

// The runnable set named by `forced` (plain, sse2, avx2), else the fastest runnable one.
const RowKernels &chooseRowKernels(const RunnableRowKernels &runnable, const char *forced);

// The set every drawing uses: chosen once, on the first call, from this CPU and TAVREL_KERNELS.
const RowKernels &selectRowKernels();

} // namespace tavrel
