/*
 * Fills pictures of a given pixel format with random samples and reads single samples back,
 * whatever the format's packing, by letting FFmpeg's pixel descriptors and line functions do the
 * addressing. Components are numbered as in the descriptor, and coordinates are those of the
 * component's own plane, so the plane sizes computed here bound both writing and reading. The
 * format has to be one FFmpeg describes, as descriptors and names are used without a check for
 * null.
 */
#include "tests/media/test_pictures.h"

#include "runner/video/frame_pool.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <cstring>
#include <random>
#include <vector>

namespace tavrel {

namespace {

// Only components 1 and 2 of a format that is not RGB can be subsampled; luma, a fourth component
// for alpha and the RGB components have the picture's full size.
bool isChroma(const AVPixFmtDescriptor &descriptor, int component) {
    return (component == 1 || component == 2) && !(descriptor.flags & AV_PIX_FMT_FLAG_RGB);
}

} // namespace

FramePtr randomPicture(AVPixelFormat format, int width, int height, uint32_t seed) {
    FramePtr picture = newPicture(format, width, height);
    if (!picture)
        return nullptr;
    for (AVBufferRef *buffer : picture->buf) // av_write_image_line2 adds its bits to what is there
        if (buffer)
            std::memset(buffer->data, 0, buffer->size);
    const AVPixFmtDescriptor &descriptor = *av_pix_fmt_desc_get(format);
    // The same seed, format and size give the same picture again with the same standard library.
    std::mt19937 random(seed);
    for (int component = 0; component < descriptor.nb_components; ++component) {
        // The largest value the depth holds: 255 for 8 bits, 1023 for 10.
        const uint32_t top = (1u << descriptor.comp[component].depth) - 1;
        std::uniform_int_distribution<uint32_t> sample(0, top);
        std::vector<uint32_t> row(static_cast<std::size_t>(planeWidth(*picture, component)));
        for (int y = 0; y < planeHeight(*picture, component); ++y) {
            for (uint32_t &value : row)
                value = sample(random);
            // The final 4 is the size in bytes of a source element and must match the row's
            // uint32_t.
            av_write_image_line2(row.data(), picture->data, picture->linesize, &descriptor, 0, y,
                                 component, planeWidth(*picture, component), 4);
        }
    }
    return picture;
}

uint32_t sampleAt(const AVFrame &picture, int component, int x, int y) {
    const AVPixFmtDescriptor &descriptor =
        *av_pix_fmt_desc_get(static_cast<AVPixelFormat>(picture.format));
    uint32_t sample = 0;
    // The reader wants an array of four pointers to const, which the frame's own array does not
    // convert to.
    const uint8_t *data[4] = {picture.data[0], picture.data[1], picture.data[2], picture.data[3]};
    av_read_image_line2(&sample, data, picture.linesize, &descriptor, x, y, component, 1, 0, 4);
    return sample;
}

int planeWidth(const AVFrame &picture, int component) {
    const AVPixFmtDescriptor &descriptor =
        *av_pix_fmt_desc_get(static_cast<AVPixelFormat>(picture.format));
    // Rounds up, so an odd width keeps its last column: 5 pixels in 4:2:0 have 3 chroma samples,
    // not 2.
    return isChroma(descriptor, component) ? AV_CEIL_RSHIFT(picture.width, descriptor.log2_chroma_w)
                                           : picture.width;
}

int planeHeight(const AVFrame &picture, int component) {
    const AVPixFmtDescriptor &descriptor =
        *av_pix_fmt_desc_get(static_cast<AVPixelFormat>(picture.format));
    return isChroma(descriptor, component)
               ? AV_CEIL_RSHIFT(picture.height, descriptor.log2_chroma_h)
               : picture.height;
}

std::string formatName(AVPixelFormat format) {
    return av_get_pix_fmt_name(format);
}

} // namespace tavrel
