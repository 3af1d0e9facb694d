// libFuzzer target: the logo's alpha, the opaque copy, the blend and the fade frames' alpha and
// blend in one pass of every kernel set against the plain set, and the plain set against a
// pixel-by-pixel model of the placement. Frame, logo and mask each fill an exactly sized heap
// block, so that ASan sees any access outside them; the padding between frame rows lies inside
// the frame's block and must come out unchanged. A mask narrower than the logo changes nothing.
#include "compositing/logo_alpha.h"
#include "compositing/logo_draw.h"
#include "compositing/row_kernels.h"
#include "tests/fuzz/compositing_case.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/placement_model.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace tavrel {

namespace {

// A plain array of exactly count words; a vector could own spare room behind its last element, and
// an access there might go unnoticed.
struct Block {
    std::unique_ptr<uint32_t[]> words;
    std::size_t count;
};

Block blockOf(const std::vector<uint32_t> &contents) {
    Block block{std::unique_ptr<uint32_t[]>(new uint32_t[contents.size()]), contents.size()};
    std::copy(contents.begin(), contents.end(), block.words.get());
    return block;
}

// Compares as many words as expected holds, so the block must be at least that long.
bool sameWords(const Block &block, const std::vector<uint32_t> &expected) {
    return std::equal(expected.begin(), expected.end(), block.words.get());
}

// Carries state on for the next call, so images made one after another differ. The state must not
// be 0, for xorshift would then give nothing but zeros.
std::vector<uint32_t> noise(std::size_t count, uint32_t &state) {
    std::vector<uint32_t> words(count);
    for (uint32_t &w : words) {
        state ^= state << 13; // xorshift32
        state ^= state >> 17;
        state ^= state << 5;
        w = state;
    }
    return words;
}

// The frame's rows as the host lays them out: stride words apart, the last row ending the block.
struct FrameLayout {
    int32_t width, height, stride;
    bool topDown;

    // No padding follows the last row: width 5, height 3 and stride 7 give 2 x 7 + 5 = 19 words.
    std::size_t words() const {
        return static_cast<std::size_t>(height - 1) * static_cast<std::size_t>(stride) +
               static_cast<std::size_t>(width);
    }
    // Word index of picture row r (from the top), column col.
    std::size_t index(int32_t col, int32_t r) const {
        // A bottom-up frame of height 3 keeps picture row 0 as its stored row 2.
        const int32_t stored = topDown ? r : height - 1 - r;
        return static_cast<std::size_t>(stored) * static_cast<std::size_t>(stride) +
               static_cast<std::size_t>(col);
    }
    FrameBuffer view(Block &block) const {
        // The view starts at the bottom picture row in both layouts: the first stored row
        // bottom-up, the last one top-down. The pitch is in bytes and leads up the picture, so a
        // stride of 7 gives 28 or -28.
        uint32_t *first = block.words.get() + (topDown ? index(0, height - 1) : 0);
        return FrameBuffer{first, width, height, (topDown ? -4 : 4) * stride};
    }
};

// Weighs each colour byte by the logo pixel's alpha and leaves the top byte 0. Adding 127 before
// the division rounds to the nearest value: logo 200 over frame 100 at alpha 128 gives n = 38300,
// and 38427 / 255 = 150.
uint32_t blendPixel(uint32_t logo, uint32_t frame) {
    const uint32_t a = logo >> 24;
    uint32_t mixed = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t n = ((logo >> shift) & 0xFF) * a + ((frame >> shift) & 0xFF) * (255 - a);
        mixed |= (n + 127) / 255 << shift;
    }
    return mixed;
}

// Each frame pixel the placed logo covers gets the logo pixel, copied or mixed in.
std::vector<uint32_t> modelDraw(const FrameLayout &frame, std::vector<uint32_t> words,
                                const std::vector<uint32_t> &logo, int32_t logoWidth,
                                int32_t logoHeight, uint32_t x, uint32_t y, bool blend) {
    // Works on picture coordinates and visits every visible frame pixel, so clipping needs no
    // arithmetic of its own, and the padding, never visited, stays as it was.
    const auto [left, top] = placedOrigin(frame.width, frame.height, logoWidth, logoHeight, x, y);
    for (int32_t r = 0; r < frame.height; ++r)
        for (int32_t col = 0; col < frame.width; ++col) {
            const int64_t lc = col - left, lr = r - top;
            if (lc < 0 || lc >= logoWidth || lr < 0 || lr >= logoHeight)
                continue;
            // The logo is stored bottom row first: with a height of 4, its top picture row is
            // stored row 3.
            const uint32_t pixel = logo[static_cast<std::size_t>(logoHeight - 1 - lr) *
                                            static_cast<std::size_t>(logoWidth) +
                                        static_cast<std::size_t>(lc)];
            uint32_t &target = words[frame.index(col, r)];
            // The copy takes the whole word, alpha byte included, while the blend clears that
            // byte.
            target = blend ? blendPixel(pixel, target) : pixel;
        }
    return words;
}

// A null mask means the level for every pixel. Otherwise the mask's low byte caps it: at level
// 100, a mask byte of 30 gives 30 and one of 255 gives 100. The colours stay.
std::vector<uint32_t> modelAlpha(std::vector<uint32_t> logo, const std::vector<uint32_t> *mask,
                                 uint8_t level) {
    for (std::size_t i = 0; i < logo.size(); ++i) {
        const uint32_t alpha = mask ? std::min<uint32_t>((*mask)[i] & 0xFF, level) : level;
        logo[i] = (logo[i] & 0x00FFFFFFu) | alpha << 24;
    }
    return logo;
}

// Copies of the blocks' contents, so that the results of two kernel sets can be compared after the
// blocks are gone.
struct Results {
    std::vector<uint32_t> logo, blended, copied;
    std::vector<uint32_t> onePassLogo, onePassBlended; // blendLogoWithAlpha from the same start
};

std::vector<uint32_t> wordsOf(const Block &block) {
    return std::vector<uint32_t>(block.words.get(), block.words.get() + block.count);
}

// Runs one kernel set on fresh copies of the inputs: first the alpha, then a blend and a copy with
// that logo, each onto an untouched frame, and last the same alpha and blend in one pass.
Results runSet(const RowKernels &kernels, const CompositingCase &c, const FrameLayout &layout,
               const std::vector<uint32_t> &frame, const std::vector<uint32_t> &logo,
               const std::vector<uint32_t> &mask) {
    Block logoBlock = blockOf(logo);
    Block maskBlock = blockOf(mask);
    LogoImage image{c.logoWidth, c.logoHeight, logoBlock.words.get()};
    // A short mask only claims one column less; its block still has the logo's size. For a logo 1
    // pixel wide the claimed width is 0.
    const LogoImage maskImage{c.logoWidth - c.maskShort, c.logoHeight, maskBlock.words.get()};
    if (c.useMask)
        setMaskedAlpha(kernels, image, maskImage, c.level);
    else
        setUniformAlpha(kernels, image, c.level);
    check(sameWords(maskBlock, mask), "the mask is only read");

    // The logo is saved between the alpha step and the drawing, so the check further down can show
    // that drawing left it alone.
    Results results{wordsOf(logoBlock), {}, {}, {}, {}};
    Block blended = blockOf(frame);
    blendLogo(kernels, layout.view(blended), image, c.x, c.y);
    results.blended = wordsOf(blended);
    Block copied = blockOf(frame);
    copyLogoOpaque(kernels, layout.view(copied), image, c.x, c.y);
    results.copied = wordsOf(copied);
    check(sameWords(logoBlock, results.logo), "drawing only reads the logo");

    // Starts from the logo as it was before any alpha was written; otherwise a pass that forgot to
    // write the alpha would still match.
    Block onePassLogo = blockOf(logo);
    LogoImage onePassImage{c.logoWidth, c.logoHeight, onePassLogo.words.get()};
    Block onePass = blockOf(frame);
    blendLogoWithAlpha(kernels, layout.view(onePass), onePassImage,
                       c.useMask ? &maskImage : nullptr, c.level, c.x, c.y);
    check(sameWords(maskBlock, mask), "the mask is only read");
    results.onePassLogo = wordsOf(onePassLogo);
    results.onePassBlended = wordsOf(onePass);
    return results;
}

} // namespace

int fuzzOneInput(const uint8_t *data, std::size_t size) {
    const CompositingCase c = decodeCompositingCase(data, size);
    const FrameLayout layout{c.frameWidth, c.frameHeight, c.frameWidth + c.padding, c.topDown};
    // Keeps the state from being 0; seeds 6 and 7 therefore give the same pixels.
    uint32_t state = c.seed | 1;
    const std::size_t logoPixels =
        static_cast<std::size_t>(c.logoWidth) * static_cast<std::size_t>(c.logoHeight);
    // Frame, logo and mask draw on one state in turn, so changing this order changes the pixels a
    // saved input stands for.
    const std::vector<uint32_t> frame = noise(layout.words(), state);
    const std::vector<uint32_t> logo = noise(logoPixels, state);
    const std::vector<uint32_t> mask = noise(logoPixels, state);

    const Results plain = runSet(kPlainRowKernels, c, layout, frame, logo, mask);
    const bool fittingMask = c.useMask && !c.maskShort;
    // A mask that does not fit must leave the logo's random top bytes in place, and the separate
    // blend then uses those as alpha. maskShort without useMask has no effect.
    const std::vector<uint32_t> alpha =
        c.useMask && !fittingMask ? logo : modelAlpha(logo, fittingMask ? &mask : nullptr, c.level);
    check(plain.logo == alpha, "plain: the logo's alpha as the level and the mask give it");
    check(plain.blended ==
              modelDraw(layout, frame, alpha, c.logoWidth, c.logoHeight, c.x, c.y, true),
          "plain: the blend as the model places and mixes it");
    check(plain.copied ==
              modelDraw(layout, frame, alpha, c.logoWidth, c.logoHeight, c.x, c.y, false),
          "plain: the copy as the model places it");
    // Here the two ways part: the separate blend still draws with the alpha the logo came with,
    // while the one pass must leave both logo and frame alone.
    if (c.useMask && !fittingMask) {
        check(plain.onePassLogo == logo && plain.onePassBlended == frame,
              "plain: one pass with a mask that does not fit changes nothing");
    } else {
        check(plain.onePassLogo == plain.logo, "plain: one pass writes the alpha of the refresh");
        check(plain.onePassBlended == plain.blended, "plain: one pass blends as the blend");
    }

    const RunnableRowKernels runnable = runnableRowKernels();
    // These sets are held against the plain results, which the checks above have already tied to
    // the model; entry 0 is not run here.
    for (int k = 1; k < runnable.count; ++k) {
        const Results other = runSet(*runnable.sets[k], c, layout, frame, logo, mask);
        check(other.logo == plain.logo, "every set writes the plain set's alpha");
        check(other.blended == plain.blended, "every set blends as the plain set");
        check(other.copied == plain.copied, "every set copies as the plain set");
        check(other.onePassLogo == plain.onePassLogo &&
                  other.onePassBlended == plain.onePassBlended,
              "every set does the one pass as the plain set");
    }
    return 0;
}

} // namespace tavrel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    return tavrel::fuzzOneInput(data, size);
}
