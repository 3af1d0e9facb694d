#pragma once

#include "compositing/frame_buffer.h"
#include "compositing/logo_state.h"

#include <cstdint>
#include <vector>

namespace tavrel {

// A logo whose pixel storage the test owns.
struct TestLogo {
    std::vector<uint32_t> pixels;
    LogoImage image;

    TestLogo(int32_t width, int32_t height, uint32_t fill = 0)
        : pixels(static_cast<std::size_t>(width) * height, fill), image{width, height,
                                                                        pixels.data()} {}
    TestLogo(const TestLogo &) = delete; // image points into pixels
    TestLogo(TestLogo &&) = default;
    // Pixel at column c of row r counted from the top of the picture.
    uint32_t &at(int32_t c, int32_t r) {
        return pixels[static_cast<std::size_t>(image.height - 1 - r) * image.width + c];
    }
};

// A frame with optional padding at the end of each row and, when topDown is set, stored top row
// first so that the view's pixels point at the last row with a negative pitch. A guard band of
// sentinel words surrounds the storage, so a stray write shows in guardIntact().
struct TestFrame {
    static constexpr uint32_t kSentinel = 0xDEADBEEF;
    static constexpr std::size_t kGuard = 64;
    int32_t width, height, stride;
    bool topDown;
    std::vector<uint32_t> storage;
    FrameBuffer view;

    TestFrame(int32_t w, int32_t h, uint32_t fill = 0, int32_t padding = 0,
              bool topDownRows = false)
        : width(w), height(h), stride(w + padding), topDown(topDownRows),
          storage(2 * kGuard + static_cast<std::size_t>(stride) * h, kSentinel) {
        for (int32_t r = 0; r < h; ++r)
            for (int32_t c = 0; c < w; ++c)
                at(c, r) = fill;
        uint32_t *first = rowStart(0); // the bottom row of the picture
        const int32_t pitch = (topDown ? -1 : 1) * stride * 4;
        view = FrameBuffer{first, w, h, pitch};
    }
    TestFrame(const TestFrame &) = delete; // view points into storage
    TestFrame(TestFrame &&) = default;
    // Start of memory row k of the picture as the filter sees it (k = 0 is the bottom row).
    uint32_t *rowStart(int32_t k) {
        const int32_t storedRow = topDown ? height - 1 - k : k;
        return storage.data() + kGuard + static_cast<std::size_t>(storedRow) * stride;
    }
    // Pixel at column c of row r counted from the top of the picture.
    uint32_t &at(int32_t c, int32_t r) { return rowStart(height - 1 - r)[c]; }
    bool guardIntact() const {
        for (std::size_t i = 0; i < kGuard; ++i)
            if (storage[i] != kSentinel || storage[storage.size() - 1 - i] != kSentinel)
                return false;
        for (int32_t k = 0; k < height; ++k)
            for (int32_t c = width; c < stride; ++c)
                if (storage[kGuard + static_cast<std::size_t>(k) * stride + c] != kSentinel)
                    return false;
        return true;
    }
};

inline uint32_t bgra(uint32_t b, uint32_t g, uint32_t r, uint32_t a) {
    return b | (g << 8) | (r << 16) | (a << 24);
}

} // namespace tavrel
