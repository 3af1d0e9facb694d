// Built with -msse2 on 32-bit x86 and only ever run after CPUID said yes: include nothing that
// defines inline functions, or the linker might keep an SSE2 copy of one for every caller.
#include "compositing/row_kernels.h"

#include <emmintrin.h>

namespace tavrel {

namespace {

__m128i load4(const uint32_t *p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}
void store4(uint32_t *p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v);
}
__m128i load2(const uint32_t *p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p));
}
void store2(uint32_t *p, __m128i v) {
    _mm_storel_epi64(reinterpret_cast<__m128i *>(p), v);
}
__m128i load1(const uint32_t *p) {
    return _mm_cvtsi32_si128(static_cast<int>(*p));
}
void store1(uint32_t *p, __m128i v) {
    *p = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
}

__m128i broadcast32(uint32_t value) {
    return _mm_set1_epi32(static_cast<int>(value));
}

// Two pixels widened to 16 bits per channel, with alpha a in all four lanes of its pixel.
__m128i blendChannels(__m128i logo, __m128i frame, __m128i a) {
    // n = L*a + F*(255 - a) = 255*F + (L - F)*a; exact modulo 2^16 because n <= 65025.
    const __m128i n = _mm_add_epi16(_mm_sub_epi16(_mm_slli_epi16(frame, 8), frame),
                                    _mm_mullo_epi16(_mm_sub_epi16(logo, frame), a));
    // (n + 127) / 255 == ((n + 128) * 257) >> 16 for every n up to 65025.
    return _mm_mulhi_epu16(_mm_add_epi16(n, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// Up to four logo pixels over the frame pixels in the same lanes; fourth byte 0.
__m128i blend4(__m128i logo, __m128i frame) {
    const __m128i zero = _mm_setzero_si128();
    __m128i a = _mm_srli_epi32(logo, 24);
    a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
    const __m128i low = blendChannels(_mm_unpacklo_epi8(logo, zero), _mm_unpacklo_epi8(frame, zero),
                                      _mm_unpacklo_epi32(a, a));
    const __m128i high = blendChannels(_mm_unpackhi_epi8(logo, zero),
                                       _mm_unpackhi_epi8(frame, zero), _mm_unpackhi_epi32(a, a));
    return _mm_and_si128(_mm_packus_epi16(low, high), broadcast32(0x00FFFFFFu));
}

// Pixels from the row's start to the first 16-byte boundary of dst, so that the body's stores
// never straddle a cache line; 0 when dst is not even pixel-aligned.
std::size_t alignmentOffset(const uint32_t *dst) {
    const std::size_t address = reinterpret_cast<std::size_t>(dst);
    return address % 4 ? 0 : (0u - address) % 16 / 4;
}

void blendRow(uint32_t *dst, const uint32_t *src, std::size_t count) {
    if (count < 4) {
        std::size_t i = 0;
        if (count >= 2) {
            store2(dst, blend4(load2(src), load2(dst)));
            i = 2;
        }
        if (i < count)
            store1(dst + i, blend4(load1(src + i), load1(dst + i)));
        return;
    }
    // The first and last four pixels are blended from the frame as it was and stored last, over
    // the same results of the aligned body.
    const __m128i first = blend4(load4(src), load4(dst));
    const __m128i last = blend4(load4(src + count - 4), load4(dst + count - 4));
    for (std::size_t i = alignmentOffset(dst); i + 4 <= count; i += 4)
        store4(dst + i, blend4(load4(src + i), load4(dst + i)));
    store4(dst, first);
    store4(dst + count - 4, last);
}

void copyRow(uint32_t *dst, const uint32_t *src, std::size_t count) {
    if (count < 4) {
        for (std::size_t i = 0; i < count; ++i)
            dst[i] = src[i];
        return;
    }
    // The first and last four pixels go unaligned; the aligned body overlaps them.
    store4(dst, load4(src));
    std::size_t i = alignmentOffset(dst);
    for (; i + 16 <= count; i += 16) {
        const __m128i a = load4(src + i), b = load4(src + i + 4);
        const __m128i c = load4(src + i + 8), d = load4(src + i + 12);
        store4(dst + i, a);
        store4(dst + i + 4, b);
        store4(dst + i + 8, c);
        store4(dst + i + 12, d);
    }
    for (; i + 4 <= count; i += 4)
        store4(dst + i, load4(src + i));
    store4(dst + count - 4, load4(src + count - 4));
}

__m128i withAlpha(__m128i pixels, __m128i alphaBytes) {
    return _mm_or_si128(_mm_and_si128(pixels, broadcast32(0x00FFFFFFu)), alphaBytes);
}

void uniformAlphaSpan(uint32_t *pixels, std::size_t count, uint8_t alpha) {
    const __m128i top = broadcast32(static_cast<uint32_t>(alpha) << 24);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4)
        store4(pixels + i, withAlpha(load4(pixels + i), top));
    if (count - i >= 2) {
        store2(pixels + i, withAlpha(load2(pixels + i), top));
        i += 2;
    }
    if (i < count)
        store1(pixels + i, withAlpha(load1(pixels + i), top));
}

// The mask's blue byte moved to the alpha byte and capped; the other bytes 0.
__m128i cappedMaskAlpha(__m128i mask, __m128i cap) {
    return _mm_min_epu8(_mm_slli_epi32(mask, 24), cap);
}

void maskedAlphaSpan(uint32_t *pixels, const uint32_t *mask, std::size_t count, uint8_t cap) {
    const __m128i top = broadcast32(static_cast<uint32_t>(cap) << 24);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4)
        store4(pixels + i, withAlpha(load4(pixels + i), cappedMaskAlpha(load4(mask + i), top)));
    if (count - i >= 2) {
        store2(pixels + i, withAlpha(load2(pixels + i), cappedMaskAlpha(load2(mask + i), top)));
        i += 2;
    }
    if (i < count)
        store1(pixels + i, withAlpha(load1(pixels + i), cappedMaskAlpha(load1(mask + i), top)));
}

void alphaBlendRow(uint32_t *dst, uint32_t *logo, const uint32_t *mask, std::size_t count,
                   uint8_t level) {
    const __m128i top = broadcast32(static_cast<uint32_t>(level) << 24);
    // Up to four pixels at `at`: the logo's alpha refreshed and stored, then the blend.
    const auto step = [&](auto load, auto store, std::size_t at) {
        const __m128i alpha = mask ? cappedMaskAlpha(load(mask + at), top) : top;
        const __m128i pixels = withAlpha(load(logo + at), alpha);
        store(logo + at, pixels);
        store(dst + at, blend4(pixels, load(dst + at)));
    };
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4)
        step(load4, store4, i);
    if (count - i >= 2) {
        step(load2, store2, i);
        i += 2;
    }
    if (i < count)
        step(load1, store1, i);
}

} // namespace

const RowKernels kSse2RowKernels = {"sse2",           blendRow,        copyRow,
                                    uniformAlphaSpan, maskedAlphaSpan, alphaBlendRow};

} // namespace tavrel
