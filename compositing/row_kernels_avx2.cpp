// Built with -mavx2 and only ever run after CPUID said yes: include nothing that defines inline
// functions, or the linker might keep an AVX2 copy of one for every caller. Rows shorter than
// eight pixels, and the last few pixels of an alpha span, go to the SSE2 kernels.
#include "compositing/row_kernels.h"

#include <immintrin.h>

namespace tavrel {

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

// Bytes of the interleaved logo and frame channels less 128 are signed, the weights a and 255 - a
// unsigned, so one multiply-add per channel gives a*(L - 128) + (255 - a)*(F - 128) = n - 32640,
// inside a 16-bit lane without saturation. Flipping the sign bit then adds 32768: n + 128. The
// fourth byte's lanes weigh 0 and keep their sign bit, so they come out 0.
__m256i blendHalf(__m256i channels, __m256i weights) {
    const __m256i colourSignBits = _mm256_set1_epi64x(0x0000'8000'8000'8000);
    const __m256i nPlus128 =
        _mm256_xor_si256(_mm256_maddubs_epi16(weights, channels), colourSignBits);
    // (n + 127) / 255 == ((n + 128) * 257) >> 16 for every n up to 65025.
    return _mm256_mulhi_epu16(nPlus128, _mm256_set1_epi16(257));
}

// Eight logo pixels over eight frame pixels, with the weights (a, 255 - a) of each colour channel,
// and (0, 0) for the fourth byte, of pixels 0, 1 (and 4, 5) in weightsLow and of pixels 2, 3 (and
// 6, 7) in weightsHigh. Shuffles and unpacking work within each 128-bit half, and packing undoes
// the unpacking.
__m256i blendWeighted(__m256i logo, __m256i frame, __m256i weightsLow, __m256i weightsHigh) {
    const __m256i bias = _mm256_set1_epi8(static_cast<char>(0x80));
    const __m256i l = _mm256_xor_si256(logo, bias), f = _mm256_xor_si256(frame, bias);
    const __m256i low = blendHalf(_mm256_unpacklo_epi8(l, f), weightsLow);
    const __m256i high = blendHalf(_mm256_unpackhi_epi8(l, f), weightsHigh);
    return _mm256_packus_epi16(low, high);
}

// By each logo pixel's own alpha: its alpha byte spread over its six colour channel bytes, then
// every second one inverted.
__m256i blend8(__m256i logo, __m256i frame) {
    const __m256i alphaLow = _mm256_setr_epi8(3, 3, 3, 3, 3, 3, -1, -1, 7, 7, 7, 7, 7, 7, -1, -1, 3,
                                              3, 3, 3, 3, 3, -1, -1, 7, 7, 7, 7, 7, 7, -1, -1);
    const __m256i alphaHigh =
        _mm256_setr_epi8(11, 11, 11, 11, 11, 11, -1, -1, 15, 15, 15, 15, 15, 15, -1, -1, 11, 11, 11,
                         11, 11, 11, -1, -1, 15, 15, 15, 15, 15, 15, -1, -1);
    const __m256i invertSecond = _mm256_set1_epi64x(0x0000'FF00'FF00'FF00);
    return blendWeighted(logo, frame,
                         _mm256_xor_si256(_mm256_shuffle_epi8(logo, alphaLow), invertSecond),
                         _mm256_xor_si256(_mm256_shuffle_epi8(logo, alphaHigh), invertSecond));
}

__m256i withAlpha(__m256i pixels, __m256i alphaBytes) {
    return _mm256_or_si256(_mm256_and_si256(pixels, broadcast32(0x00FFFFFFu)), alphaBytes);
}

// The mask's blue byte moved to the alpha byte and capped; the other bytes 0.
__m256i cappedMaskAlpha(__m256i mask, __m256i cap) {
    const __m256i blueToAlpha =
        _mm256_setr_epi8(-1, -1, -1, 0, -1, -1, -1, 4, -1, -1, -1, 8, -1, -1, -1, 12, -1, -1, -1, 0,
                         -1, -1, -1, 4, -1, -1, -1, 8, -1, -1, -1, 12);
    return _mm256_min_epu8(_mm256_shuffle_epi8(mask, blueToAlpha), cap);
}

// Pixels from the row's start to the first 32-byte boundary of dst, so that the body's stores
// never straddle a cache line; 0 when dst is not even pixel-aligned.
std::size_t alignmentOffset(const uint32_t *dst) {
    const std::size_t address = reinterpret_cast<std::size_t>(dst);
    return address % 4 ? 0 : (0u - address) % 32 / 4;
}

// dst[at .. at + 8) = blended(at) over a row of at least eight pixels. The first and last eight
// pixels are blended from the frame as it was and stored last, over the same results of the
// aligned body; blended() may also write what it reads from elsewhere, if it writes the same
// bytes each time.
template <typename Blended> void blendRowBy(uint32_t *dst, std::size_t count, Blended blended) {
    const __m256i first = blended(0);
    const __m256i last = blended(count - 8);
    for (std::size_t i = alignmentOffset(dst); i + 8 <= count; i += 8)
        store8(dst + i, blended(i));
    store8(dst, first);
    store8(dst + count - 8, last);
}

void blendRow(uint32_t *dst, const uint32_t *src, std::size_t count) {
    if (count < 8) {
        kSse2RowKernels.blendRow(dst, src, count);
        return;
    }
    blendRowBy(dst, count,
               [=](std::size_t at) { return blend8(load8(src + at), load8(dst + at)); });
}

void copyRow(uint32_t *dst, const uint32_t *src, std::size_t count) {
    if (count < 8) {
        kSse2RowKernels.copyRow(dst, src, count);
        return;
    }
    // The first and last eight pixels go unaligned; the aligned body overlaps them.
    store8(dst, load8(src));
    std::size_t i = alignmentOffset(dst);
    for (; i + 16 <= count; i += 16) {
        const __m256i a = load8(src + i), b = load8(src + i + 8);
        store8(dst + i, a);
        store8(dst + i + 8, b);
    }
    if (i + 8 <= count)
        store8(dst + i, load8(src + i));
    store8(dst + count - 8, load8(src + count - 8));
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
    for (; i + 8 <= count; i += 8)
        store8(pixels + i, withAlpha(load8(pixels + i), cappedMaskAlpha(load8(mask + i), top)));
    if (i < count)
        kSse2RowKernels.maskedAlphaSpan(pixels + i, mask + i, count - i, cap);
}

void alphaBlendRow(uint32_t *dst, uint32_t *logo, const uint32_t *mask, std::size_t count,
                   uint8_t level) {
    if (count < 8) {
        kSse2RowKernels.alphaBlendRow(dst, logo, mask, count, level);
        return;
    }
    const __m256i top = broadcast32(static_cast<uint32_t>(level) << 24);
    if (mask) {
        blendRowBy(dst, count, [=](std::size_t at) {
            const __m256i pixels =
                withAlpha(load8(logo + at), cappedMaskAlpha(load8(mask + at), top));
            store8(logo + at, pixels);
            return blend8(pixels, load8(dst + at));
        });
        return;
    }
    // One alpha for the whole row: the weights need no shuffle.
    const uint64_t pair = level | static_cast<uint64_t>(255 - level) << 8;
    const __m256i weights =
        _mm256_set1_epi64x(static_cast<long long>(pair | pair << 16 | pair << 32));
    blendRowBy(dst, count, [=](std::size_t at) {
        const __m256i pixels = load8(logo + at);
        store8(logo + at, withAlpha(pixels, top));
        return blendWeighted(pixels, load8(dst + at), weights, weights);
    });
}

} // namespace

const RowKernels kAvx2RowKernels = {"avx2",           blendRow,        copyRow,
                                    uniformAlphaSpan, maskedAlphaSpan, alphaBlendRow};

} // namespace tavrel
