#include "runner/video/frame_changes.h"

#include "runner/video/frame_pool.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cstring>

namespace tavrel {

namespace {

constexpr uint32_t kColourBytes = 0x00FFFFFF;

// Wider than the taps of swscale's chroma filters, and a whole number of chroma blocks.
constexpr int32_t kMargin = 8;

int bytesOfSample(const AVComponentDescriptor &component) {
    return (component.depth + component.shift + 7) / 8;
}

bool isAlpha(const AVPixFmtDescriptor &descriptor, int component) {
    return (descriptor.flags & AV_PIX_FMT_FLAG_ALPHA) && component == descriptor.nb_components - 1;
}

// The area rounded out to whole chroma blocks, then widened by the margin, inside the frame:
// converted with the frame's own proportion of chroma to pixels, as the whole frame would be.
ChangedArea convertedArea(const ChangedArea &area, const AVPixFmtDescriptor &descriptor,
                          int32_t width, int32_t height) {
    const int32_t blockWidth = 1 << descriptor.log2_chroma_w;
    const int32_t blockHeight = 1 << descriptor.log2_chroma_h;
    ChangedArea converted;
    converted.left = std::max(0, area.left / blockWidth * blockWidth - kMargin);
    converted.top = std::max(0, area.top / blockHeight * blockHeight - kMargin);
    converted.right =
        std::min(width, (area.right + blockWidth - 1) / blockWidth * blockWidth + kMargin);
    converted.bottom =
        std::min(height, (area.bottom + blockHeight - 1) / blockHeight * blockHeight + kMargin);
    return converted;
}

int32_t rowIndex(const FrameImage &frame, int32_t rowFromTop) {
    return frame.topRowFirst ? rowFromTop : frame.height - 1 - rowFromTop;
}

// Samples of one plane laid over the area: those from (left, top) on, width x height of them,
// with a flag for each that is set where it is to be written.
struct SampleGrid {
    int shiftX = 0;
    int shiftY = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    const uint8_t *flags = nullptr;
};

void markChangedPixels(ChangeWriter &writer, const FrameImage &filtered,
                       const FrameChanges &changes) {
    const ChangedArea &area = changes.area;
    const int32_t width = area.right - area.left;
    writer.changed.assign(static_cast<std::size_t>(width) * (area.bottom - area.top), 0);
    for (std::size_t k = 0; k < changes.rows.size(); ++k) {
        const int32_t y = changes.rows[k];
        const uint32_t *after = filtered.pixels.data() +
                                static_cast<std::size_t>(rowIndex(filtered, y)) * filtered.width +
                                area.left;
        const uint32_t *before = changes.before.data() + k * filtered.width + area.left;
        uint8_t *flag = writer.changed.data() + static_cast<std::size_t>(y - area.top) * width;
        for (int32_t x = 0; x < width; ++x)
            flag[x] = ((after[x] ^ before[x]) & kColourBytes) != 0;
    }
}

SampleGrid pixelGrid(const ChangeWriter &writer, const ChangedArea &area) {
    SampleGrid grid;
    grid.left = area.left;
    grid.top = area.top;
    grid.width = area.right - area.left;
    grid.height = area.bottom - area.top;
    grid.flags = writer.changed.data();
    return grid;
}

// A block is written when any of its pixels changed.
SampleGrid blockGrid(ChangeWriter &writer, const ChangedArea &area, int shiftX, int shiftY) {
    SampleGrid grid;
    grid.shiftX = shiftX;
    grid.shiftY = shiftY;
    grid.left = area.left >> shiftX;
    grid.top = area.top >> shiftY;
    grid.width = ((area.right - 1) >> shiftX) - grid.left + 1;
    grid.height = ((area.bottom - 1) >> shiftY) - grid.top + 1;
    writer.changedBlocks.assign(static_cast<std::size_t>(grid.width) * grid.height, 0);
    const uint8_t *flag = writer.changed.data();
    for (int32_t y = area.top; y < area.bottom; ++y) {
        uint8_t *blocks = writer.changedBlocks.data() +
                          static_cast<std::size_t>((y >> shiftY) - grid.top) * grid.width -
                          grid.left;
        for (int32_t x = area.left; x < area.right; ++x)
            blocks[x >> shiftX] |= *flag++;
    }
    grid.flags = writer.changedBlocks.data();
    return grid;
}

// The marked samples of one component, from the converted area (whose first sample lies at
// fromLeft, fromTop in the plane) into the picture.
void copyMarkedSamples(const AVComponentDescriptor &component, const SampleGrid &grid,
                       const AVFrame &from, int32_t fromLeft, int32_t fromTop, AVFrame &to) {
    const int bytes = bytesOfSample(component);
    const int plane = component.plane;
    const std::ptrdiff_t step = component.step;
    for (int32_t row = 0; row < grid.height; ++row) {
        const int32_t y = grid.top + row;
        uint8_t *target = to.data[plane] + static_cast<std::ptrdiff_t>(y) * to.linesize[plane] +
                          grid.left * step + component.offset;
        const uint8_t *source = from.data[plane] +
                                static_cast<std::ptrdiff_t>(y - fromTop) * from.linesize[plane] +
                                (grid.left - fromLeft) * step + component.offset;
        const uint8_t *flags = grid.flags + static_cast<std::size_t>(row) * grid.width;
        for (int32_t x = 0; x < grid.width; ++x, target += step, source += step) {
            if (!flags[x])
                continue;
            if (bytes == 1)
                *target = *source;
            else if (bytes == 2)
                std::memcpy(target, source, 2);
            else
                std::memcpy(target, source, static_cast<std::size_t>(bytes));
        }
    }
}

ChangedArea unite(const ChangedArea &a, const ChangedArea &b) {
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return ChangedArea{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                       std::max(a.bottom, b.bottom)};
}

// The changed columns of one row of the frame (from the top), against the row before.
ChangedArea changedRow(const FrameImage &filtered, int32_t row, const uint32_t *before) {
    const int32_t width = filtered.width;
    const uint32_t *after =
        filtered.pixels.data() + static_cast<std::size_t>(rowIndex(filtered, row)) * width;
    if (std::memcmp(after, before, static_cast<std::size_t>(width) * 4) == 0)
        return ChangedArea{};
    int32_t left = 0;
    while (left < width && ((after[left] ^ before[left]) & kColourBytes) == 0)
        ++left;
    if (left == width)
        return ChangedArea{}; // only fourth bytes changed
    int32_t right = width;
    while (((after[right - 1] ^ before[right - 1]) & kColourBytes) == 0)
        --right;
    return ChangedArea{left, row, right, row + 1};
}

int32_t roundUp(int32_t value, int32_t multiple) {
    return (value + multiple - 1) / multiple * multiple;
}

// The area of the frame, top row first, into the BGR picture of width x height pixels: where an
// area at the right or bottom edge of a frame of odd size ends inside a chroma block, the frame's
// last column or row fills the block, so that chroma is filtered two pixels to one as in any
// other block.
void copyArea(const FrameImage &frame, const ChangedArea &area, int32_t width, int32_t height,
              AVFrame &bgr) {
    const int32_t inside = area.right - area.left;
    for (int32_t y = 0; y < height; ++y) {
        const int32_t row = rowIndex(frame, std::min(area.top + y, frame.height - 1));
        const uint32_t *from =
            frame.pixels.data() + static_cast<std::size_t>(row) * frame.width + area.left;
        uint32_t *to = reinterpret_cast<uint32_t *>(bgr.data[0] + static_cast<std::ptrdiff_t>(y) *
                                                                      bgr.linesize[0]);
        std::copy(from, from + inside, to);
        std::fill(to + inside, to + width, from[inside - 1]);
    }
}

bool prepareConversion(ChangeWriter &writer, int32_t width, int32_t height, std::string &error) {
    if (writer.converted && writer.areaWidth == width && writer.areaHeight == height)
        return true;
    PictureFormat to = writer.format;
    to.matrix = conversionMatrixOf(writer.format); // not the one an area of this size would get
    to.width = width;
    to.height = height;
    if (!openAreaConverter(bgrFormat(width, height), to, writer.converter, error))
        return false;
    writer.bgr = newPicture(AV_PIX_FMT_BGR0, width, height);
    writer.converted = newPicture(to.pixelFormat, width, height);
    if (!writer.bgr || !writer.converted) {
        writer.converted.reset();
        error = "no memory for a frame";
        return false;
    }
    writer.areaWidth = width;
    writer.areaHeight = height;
    return true;
}

} // namespace

void findChanges(const FrameImage &filtered, const AVFrame &before, FrameChanges &changes) {
    const int32_t width = filtered.width;
    changes.area = ChangedArea{};
    changes.rows.clear();
    changes.before.clear();
    for (int32_t row = 0; row < filtered.height; ++row) {
        const uint32_t *pixels = reinterpret_cast<const uint32_t *>(
            before.data[0] + static_cast<std::ptrdiff_t>(row) * before.linesize[0]);
        const ChangedArea area = changedRow(filtered, row, pixels);
        if (area.empty())
            continue;
        changes.area = unite(changes.area, area);
        changes.rows.push_back(row);
        changes.before.insert(changes.before.end(), pixels, pixels + width);
    }
}

bool hasSamplesInWholeBytes(AVPixelFormat format) {
    const AVPixFmtDescriptor *descriptor = av_pix_fmt_desc_get(format);
    if (!descriptor || (descriptor->flags & (AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_PAL |
                                             AV_PIX_FMT_FLAG_HWACCEL)))
        return false;
    for (int k = 0; k < descriptor->nb_components; ++k)
        for (int j = 0; j < k; ++j) {
            const AVComponentDescriptor &a = descriptor->comp[k], &b = descriptor->comp[j];
            if (a.plane == b.plane && a.offset < b.offset + bytesOfSample(b) &&
                b.offset < a.offset + bytesOfSample(a))
                return false; // two samples share a byte
        }
    return true;
}

ChangeWriter changeWriterFor(const PictureFormat &format) {
    ChangeWriter writer;
    writer.format = format;
    return writer;
}

bool writeChanges(ChangeWriter &writer, const FrameImage &filtered, const FrameChanges &changes,
                  AVFrame &picture, std::string &error) {
    const ChangedArea &area = changes.area;
    const AVPixFmtDescriptor &descriptor = *av_pix_fmt_desc_get(writer.format.pixelFormat);
    const ChangedArea converted = convertedArea(area, descriptor, filtered.width, filtered.height);
    const int32_t blockWidth = 1 << descriptor.log2_chroma_w;
    const int32_t blockHeight = 1 << descriptor.log2_chroma_h;
    const int32_t width = roundUp(converted.right - converted.left, blockWidth);
    const int32_t height = roundUp(converted.bottom - converted.top, blockHeight);
    if (!prepareConversion(writer, width, height, error))
        return false;
    copyArea(filtered, converted, width, height, *writer.bgr);
    convertArea(writer.converter, writer.bgr->data, writer.bgr->linesize, writer.converted->data,
                writer.converted->linesize);

    markChangedPixels(writer, filtered, changes);
    const SampleGrid pixels = pixelGrid(writer, area);
    // A sample of a subsampled chroma plane stands for a block of pixels.
    const bool rgb = descriptor.flags & AV_PIX_FMT_FLAG_RGB;
    const SampleGrid blocks =
        rgb ? pixels : blockGrid(writer, area, descriptor.log2_chroma_w, descriptor.log2_chroma_h);
    for (int k = 0; k < descriptor.nb_components; ++k) {
        if (isAlpha(descriptor, k))
            continue;
        const SampleGrid &grid = k == 1 || k == 2 ? blocks : pixels;
        copyMarkedSamples(descriptor.comp[k], grid, *writer.converted,
                          converted.left >> grid.shiftX, converted.top >> grid.shiftY, picture);
    }
    return true;
}

} // namespace tavrel
