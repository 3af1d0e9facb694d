#include "compositing/logo_placement.h"

#include <algorithm>

namespace tavrel {

std::optional<LogoPlacement> placeLogo(const FrameBuffer &frame, const LogoImage &logo, uint32_t x,
                                       uint32_t y) {
    if (!frame.pixels || frame.width <= 0 || frame.height <= 0)
        return std::nullopt;
    if (!logo.pixels || logo.width <= 0 || logo.height <= 0)
        return std::nullopt;

    // 64-bit so that no position or size can overflow the sums.
    const int64_t frameWidth = frame.width, frameHeight = frame.height;
    const int64_t logoWidth = logo.width, logoHeight = logo.height;
    int64_t left = static_cast<int32_t>(x);
    int64_t top = static_cast<int32_t>(y);
    if (left + logoWidth > frameWidth)
        left = frameWidth - logoWidth;
    if (top + logoHeight > frameHeight)
        top = frameHeight - logoHeight;

    // Visible rectangle in picture coordinates (rows from the top).
    const int64_t col0 = std::max<int64_t>(left, 0);
    const int64_t col1 = std::min(left + logoWidth, frameWidth);
    const int64_t row0 = std::max<int64_t>(top, 0);
    const int64_t row1 = std::min(top + logoHeight, frameHeight);
    if (col0 >= col1 || row0 >= row1)
        return std::nullopt;

    // The lowest visible picture row, row1 - 1, is the first one in memory in both images.
    LogoPlacement placement;
    placement.logoColumn = static_cast<int32_t>(col0 - left);
    placement.logoRow = static_cast<int32_t>(logoHeight - row1 + top);
    placement.frameColumn = static_cast<int32_t>(col0);
    placement.frameRow = static_cast<int32_t>(frameHeight - row1);
    placement.columns = static_cast<int32_t>(col1 - col0);
    placement.rows = static_cast<int32_t>(row1 - row0);
    return placement;
}

} // namespace tavrel
