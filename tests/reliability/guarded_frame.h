#pragma once

// Windows only: a frame whose rows lie right against a PAGE_NOACCESS page, so that a read or a
// write past that end of the frame faults at once.

#include "abi/host_abi.h"

#include <cstddef>
#include <cstdint>

namespace tavrel {

enum class GuardedEnd {
    Low,  // the row lowest in memory starts right after a guard page
    High, // the row highest in memory ends right before one
};

struct GuardedFrame {
    GuardedFrame(int32_t width, int32_t height, int32_t padding, bool topDown, GuardedEnd end);
    ~GuardedFrame();
    GuardedFrame(const GuardedFrame &) = delete;
    GuardedFrame &operator=(const GuardedFrame &) = delete;

    // Word index, from the lowest address of the rows, of picture row r (from the top), column c.
    std::size_t index(int32_t c, int32_t r) const;
    // The frame as the host hands it over: data at the bottom row, pitch negative when top-down.
    VFBitmap bitmap() const;

    int32_t width, height, stride;
    bool topDown;
    std::size_t words; // from the first pixel of the lowest row to the last of the highest
    void *region;      // guard page, the rows' pages, guard page
    uint32_t *rows;
};

} // namespace tavrel
