#pragma once

#include <cstddef>
#include <cstdint>

// The host's preview interface; this subsystem only carries the pointer.
class IFilterPreview;

namespace tavrel {

constexpr std::size_t kPathCapacity = 260; // 259 characters and the terminator

// A loaded bitmap: width x height pixels (B, G, R, alpha), bottom row first, rows without gaps.
struct LogoImage {
    int32_t width;
    int32_t height;
    uint32_t *pixels;
};

// The whole state of one filter instance; the host allocates it as a raw block.
struct LogoFilterData {
    char logoPath[kPathCapacity];
    char maskPath[kPathCapacity];
    uint32_t x;
    uint32_t y;
    int32_t frameWidth;
    int32_t frameHeight;
    uint32_t opacity;
    uint32_t appliedAlpha;
    uint32_t startFrame;
    uint32_t fadeInLength;
    uint32_t duration;
    uint32_t fadeOutLength;
    uint8_t useMask;
    LogoImage logo;
    LogoImage mask;
    IFilterPreview *preview;
};

// Laid out by the rules of the host's width: 592 bytes in the 32-bit module, 608 in the 64-bit
// one, where the images' pointers align the fields after useMask to 8 bytes.
#if defined(_WIN64)
static_assert(sizeof(LogoFilterData) == 608, "LogoFilterData in the 64-bit module");
static_assert(offsetof(LogoFilterData, useMask) == 560 && offsetof(LogoFilterData, logo) == 568 &&
                  offsetof(LogoFilterData, mask) == 584 && offsetof(LogoFilterData, preview) == 600,
              "LogoFilterData's fields in the 64-bit module");
#elif defined(_WIN32)
static_assert(sizeof(LogoFilterData) == 592, "LogoFilterData in the 32-bit module");
static_assert(offsetof(LogoFilterData, useMask) == 560 && offsetof(LogoFilterData, logo) == 564 &&
                  offsetof(LogoFilterData, mask) == 576 && offsetof(LogoFilterData, preview) == 588,
              "LogoFilterData's fields in the 32-bit module");
#endif

// Writes the defaults of a new instance. frameWidth, frameHeight and preview belong to the
// parameter and configuration callbacks and stay as they are.
void setLogoDefaults(LogoFilterData &data);

} // namespace tavrel
