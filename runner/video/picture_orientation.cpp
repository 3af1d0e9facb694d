#include "runner/video/picture_orientation.h"

#include <algorithm>
#include <cstring>

namespace tavrel {

namespace {

// Where stored pixel (p, q) lies in the upright frame: at origin + p * alongRow + q * alongColumn.
struct Layout {
    std::ptrdiff_t origin = 0;
    std::ptrdiff_t alongRow = 1;
    std::ptrdiff_t alongColumn = 0;
};

Layout layoutOf(const Orientation &orientation, int32_t storedWidth, int32_t storedHeight) {
    int32_t width = 0, height = 0;
    uprightSize(orientation, storedWidth, storedHeight, width, height);
    const std::ptrdiff_t right = orientation.flipX ? -1 : 1;
    const std::ptrdiff_t down = orientation.flipY ? -std::ptrdiff_t{width} : width;
    Layout layout;
    layout.origin = (orientation.flipX ? width - 1 : 0) +
                    (orientation.flipY ? std::ptrdiff_t{height - 1} * width : 0);
    layout.alongRow = orientation.transpose ? down : right;
    layout.alongColumn = orientation.transpose ? right : down;
    return layout;
}

// Stored rows turned into columns at a time: few enough that the lines they lie on stay in the
// cache while the columns are walked, as many as a line of the upright frame holds.
constexpr int32_t kBandRows = 16;

// Calls copy(p, q, where in the upright frame) for each stored pixel of the rows: row by row
// where a stored row stays a row, else column by column in bands of rows, so that the upright
// frame is walked along its rows either way.
template <class Copy>
void forEachPixel(const Orientation &orientation, int32_t storedWidth, int32_t storedHeight,
                  int32_t first, int32_t rows, Copy copy) {
    const Layout layout = layoutOf(orientation, storedWidth, storedHeight);
    if (!orientation.transpose) {
        for (int32_t q = first; q < first + rows; ++q)
            for (int32_t p = 0; p < storedWidth; ++p)
                copy(p, q, layout.origin + p * layout.alongRow + q * layout.alongColumn);
        return;
    }
    for (int32_t band = first; band < first + rows; band += kBandRows) {
        const int32_t end = std::min(band + kBandRows, first + rows);
        for (int32_t p = 0; p < storedWidth; ++p)
            for (int32_t q = band; q < end; ++q)
                copy(p, q, layout.origin + p * layout.alongRow + q * layout.alongColumn);
    }
}

} // namespace

bool orientationOf(const int32_t matrix[9], Orientation &orientation) {
    // Pixel (p, q) is shown at (a p + c q, b p + d q), moved back into the picture.
    const int32_t a = matrix[0], b = matrix[1], c = matrix[3], d = matrix[4];
    orientation = Orientation{};
    if (b == 0 && c == 0 && a != 0 && d != 0) {
        orientation.flipX = a < 0;
        orientation.flipY = d < 0;
        return true;
    }
    if (a == 0 && d == 0 && b != 0 && c != 0) {
        orientation.transpose = true;
        orientation.flipX = c < 0;
        orientation.flipY = b < 0;
        return true;
    }
    return false;
}

void uprightSize(const Orientation &orientation, int32_t storedWidth, int32_t storedHeight,
                 int32_t &width, int32_t &height) {
    width = orientation.transpose ? storedHeight : storedWidth;
    height = orientation.transpose ? storedWidth : storedHeight;
}

void turnRowsUpright(const Orientation &orientation, int32_t storedWidth, int32_t storedHeight,
                     int32_t first, int32_t rows, const uint32_t *pixels, std::ptrdiff_t pitch,
                     FrameImage &upright) {
    uint32_t *to = upright.pixels.data();
    if (orientation.upright()) {
        for (int32_t q = first; q < first + rows; ++q)
            std::memcpy(to + static_cast<std::ptrdiff_t>(q) * storedWidth,
                        pixels + (q - first) * pitch, static_cast<std::size_t>(storedWidth) * 4);
        return;
    }
    forEachPixel(
        orientation, storedWidth, storedHeight, first, rows,
        [&](int32_t p, int32_t q, std::ptrdiff_t at) { to[at] = pixels[(q - first) * pitch + p]; });
}

void turnRowsBack(const Orientation &orientation, const FrameImage &upright, int32_t first,
                  int32_t rows, FrameImage &stored) {
    const uint32_t *from = upright.pixels.data();
    uint32_t *to = stored.pixels.data();
    const int32_t width = stored.width;
    forEachPixel(orientation, width, stored.height, first, rows,
                 [&](int32_t p, int32_t q, std::ptrdiff_t at) {
                     to[static_cast<std::ptrdiff_t>(q) * width + p] = from[at];
                 });
}

} // namespace tavrel
