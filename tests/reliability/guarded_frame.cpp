/*
 * Lays out a 32-bit frame between two inaccessible pages and pushes its rows against one of them.
 * The constructor fixes the layout, and index and bitmap both derive from it, so a test and the
 * filter address the same pixels.
 */
#include "tests/reliability/guarded_frame.h"

#include <windows.h>

namespace tavrel {

namespace {

std::size_t pageSize() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
}

} // namespace

// The last row in memory has no padding: 16 x 12 with padding 3 takes 11 * 19 + 16 = 225 words.
GuardedFrame::GuardedFrame(int32_t w, int32_t h, int32_t padding, bool topDownRows, GuardedEnd end)
    : width(w), height(h), stride(w + padding), topDown(topDownRows),
      words(static_cast<std::size_t>(h - 1) * stride + static_cast<std::size_t>(w)) {
    const std::size_t page = pageSize();
    const std::size_t bytes = words * sizeof(uint32_t);
    const std::size_t rowPages = (bytes + page - 1) / page;
    auto *base = static_cast<unsigned char *>(
        VirtualAlloc(nullptr, (rowPages + 2) * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    region = base;
    DWORD old = 0;
    VirtualProtect(base, page, PAGE_NOACCESS, &old);
    VirtualProtect(base + (rowPages + 1) * page, page, PAGE_NOACCESS, &old);
    // Only one end can touch its guard page unless the rows fill whole pages; the slack lies at
    // the other end.
    unsigned char *first =
        end == GuardedEnd::Low ? base + page : base + (rowPages + 1) * page - bytes;
    rows = reinterpret_cast<uint32_t *>(first);
}

GuardedFrame::~GuardedFrame() {
    // MEM_RELEASE needs a size of 0 and the address VirtualAlloc returned, so region and not rows.
    VirtualFree(region, 0, MEM_RELEASE);
}

std::size_t GuardedFrame::index(int32_t c, int32_t r) const {
    const int32_t stored = topDown ? r : height - 1 - r;
    return static_cast<std::size_t>(stored) * stride + static_cast<std::size_t>(c);
}

VFBitmap GuardedFrame::bitmap() const {
    VFBitmap b{};
    b.data = rows + index(0, height - 1);
    b.depth = 32;
    b.w = width;
    b.h = height;
    b.pitch = (topDown ? -4 : 4) * stride;
    b.size = static_cast<int32_t>(words * sizeof(uint32_t));
    return b;
}

} // namespace tavrel
