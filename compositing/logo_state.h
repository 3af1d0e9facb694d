#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrel {

constexpr std::size_t kPathCapacity = 260; // 259 characters and the terminator

// A loaded bitmap: width x height pixels (B, G, R, alpha), bottom row first, rows without gaps.
struct LogoImage {
    int32_t width;
    int32_t height;
    uint32_t *pixels;
};

// What compositing knows of one filter instance: its settings, the frame size, and the images
// loaded for a pass. The plug-in's instance record begins with it.
struct LogoState {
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
};

// Writes the defaults of a new instance. frameWidth and frameHeight belong to the parameter and
// configuration callbacks and stay as they are.
void setLogoDefaults(LogoState &state);

} // namespace tavrel
