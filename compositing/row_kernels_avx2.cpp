// Built with -mavx2 and only ever run after CPUID said yes: include nothing that defines inline
// functions, or the linker might keep an AVX2 copy of one for every caller. Fewer than eight
// pixels left at the end of a row go to the SSE2 kernels.
#include "row_kernels.h"

#include <immintrin.h>

namespace {

__m256i load8(const uint32_t *p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}
void store8(uint32_t *p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v);
}

__m256i broadcast32(uint32_t value) {
    return _mm256_set1_epi32(static_cast<int>(value));
}

// Two pixels per 128-bit half widened to 16 bits per channel, alpha a in all lanes of its pixel.
__m256i blendChannels(__m256i logo, __m256i frame, __m256i a) {
    // n = L*a + F*(255 - a) = 255*F + (L - F)*a; exact modulo 2^16 because n <= 65025.
    const __m256i n = _mm256_add_epi16(_mm256_sub_epi16(_mm256_slli_epi16(frame, 8), frame),
                                       _mm256_mullo_epi16(_mm256_sub_epi16(logo, frame), a));
    // (n + 127) / 255 == ((n + 128) * 257) >> 16 for every n up to 65025.
    return _mm256_mulhi_epu16(_mm256_add_epi16(n, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// Unpacking and packing both work within each 128-bit half, so the pixels keep their order.
__m256i blend8(__m256i logo, __m256i frame) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i a = _mm256_srli_epi32(logo, 24);
    a = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
    const __m256i low =
        blendChannels(_mm256_unpacklo_epi8(logo, zero), _mm256_unpacklo_epi8(frame, zero),
                      _mm256_unpacklo_epi32(a, a));
    const __m256i high =
        blendChannels(_mm256_unpackhi_epi8(logo, zero), _mm256_unpackhi_epi8(frame, zero),
                      _mm256_unpackhi_epi32(a, a));
    return _mm256_and_si256(_mm256_packus_epi16(low, high), broadcast32(0x00FFFFFFu));
}

void blendRow(uint32_t *dst, const uint32_t *src, std::size_t count) {
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8)
        store8(dst + i, blend8(load8(src + i), load8(dst + i)));
    if (i < count)
        kSse2RowKernels.blendRow(dst + i, src + i, count - i);
}

void copyRow(uint32_t *dst, const uint32_t *src, std::size_t count) {
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i a = load8(src + i), b = load8(src + i + 8);
        store8(dst + i, a);
        store8(dst + i + 8, b);
    }
    if (i + 8 <= count) {
        store8(dst + i, load8(src + i));
        i += 8;
    }
    if (i < count)
        kSse2RowKernels.copyRow(dst + i, src + i, count - i);
}

__m256i withAlpha(__m256i pixels, __m256i alphaBytes) {
    return _mm256_or_si256(_mm256_and_si256(pixels, broadcast32(0x00FFFFFFu)), alphaBytes);
}

void uniformAlphaSpan(uint32_t *pixels, std::size_t count, uint8_t alpha) {
    const __m256i top = broadcast32(static_cast<uint32_t>(alpha) << 24);
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8)
        store8(pixels + i, withAlpha(load8(pixels + i), top));
    if (i < count)
        kSse2RowKernels.uniformAlphaSpan(pixels + i, count - i, alpha);
}

void maskedAlphaSpan(uint32_t *pixels, const uint32_t *mask, std::size_t count, uint8_t cap) {
    const __m256i top = broadcast32(static_cast<uint32_t>(cap) << 24);
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        // The mask's blue byte moved to the alpha byte and capped; the other bytes 0.
        const __m256i alpha = _mm256_min_epu8(_mm256_slli_epi32(load8(mask + i), 24), top);
        store8(pixels + i, withAlpha(load8(pixels + i), alpha));
    }
    if (i < count)
        kSse2RowKernels.maskedAlphaSpan(pixels + i, mask + i, count - i, cap);
}

} // namespace

const RowKernels kAvx2RowKernels = {"avx2", blendRow, copyRow, uniformAlphaSpan, maskedAlphaSpan};
