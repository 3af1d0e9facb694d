#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace tavrel {

// Frame memory on 64-byte lines. A large block from malloc lies 16 bytes past one, and the
// kernel's copy of a read into such a buffer runs at a third of its speed on some CPUs. A line
// more follows the block's end: a frame whose rows are whole lines is then laid out as FFmpeg lays
// out its own, and its vector code may write the frame in place.
constexpr std::size_t kFrameLineBytes = 64;

template <class T> struct LineAlignedAllocator {
    using value_type = T;
    static constexpr std::align_val_t kAlignment{kFrameLineBytes};

    LineAlignedAllocator() = default;
    template <class U> LineAlignedAllocator(const LineAlignedAllocator<U> &) {}

    T *allocate(std::size_t n) {
        return static_cast<T *>(::operator new(n * sizeof(T) + kFrameLineBytes, kAlignment));
    }
    void deallocate(T *p, std::size_t) { ::operator delete(p, kAlignment); }
};

template <class T, class U>
bool operator==(const LineAlignedAllocator<T> &, const LineAlignedAllocator<U> &) {
    return true;
}
template <class T, class U>
bool operator!=(const LineAlignedAllocator<T> &, const LineAlignedAllocator<U> &) {
    return false;
}

using FramePixels = std::vector<uint32_t, LineAlignedAllocator<uint32_t>>;

// The host describes a frame's bytes in 32-bit signed fields (VFBitmap's pitch and size): a
// frame the runner hands to a filter stays below 2 GiB. Worked out in 64 bits, so any pair of
// positive sizes can be asked about.
constexpr uint64_t kMaxFrameBytes = 0x7FFFFFFF;
constexpr bool frameFitsHost(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= static_cast<int64_t>(kMaxFrameBytes / 4) &&
           static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 <= kMaxFrameBytes;
}

// A size as the runner's messages write it: "1920x1080".
inline std::string sizeText(int64_t width, int64_t height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// A 32-bit frame held by the runner: width x height pixels (B, G, R and a fourth byte), rows
// without gaps. Bottom row of the picture first, as the host hands frames to a filter, or top
// row first, as video tools write them; the filter then gets the last row and a negative pitch.
struct FrameImage {
    int32_t width = 0;
    int32_t height = 0;
    bool topRowFirst = false;
    FramePixels pixels;

    // Pixel at column c of row r counted from the top of the picture.
    uint32_t &at(int32_t c, int32_t r) {
        const int32_t row = topRowFirst ? r : height - 1 - r;
        return pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(c)];
    }
};

} // namespace tavrel
