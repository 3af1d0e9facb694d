#pragma once

// Conversions between a stream's pictures and the filter's 32-bit frames, through swscale, in the
// colours the stream is tagged with: its own matrix and range, and where it has no matrix tag,
// BT.709 for HD pictures and BT.601 for smaller ones, as players assume.

#include "runner/host/frame_image.h"
#include "runner/video/media_handles.h"
#include "runner/video/picture_orientation.h"
#include "runner/video/slice_pool.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavrel {

struct PictureFormat {
    int width = 0;
    int height = 0;
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;
    AVColorSpace matrix = AVCOL_SPC_UNSPECIFIED;
    AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
    AVColorPrimaries primaries = AVCOL_PRI_UNSPECIFIED;
    AVColorTransferCharacteristic transfer = AVCOL_TRC_UNSPECIFIED;
    AVChromaLocation chromaLocation = AVCHROMA_LOC_UNSPECIFIED;
};

PictureFormat pictureFormatOf(const AVCodecContext &decoder);

// The filter's frames: B, G, R and a byte that carries no colour.
PictureFormat bgrFormat(int width, int height);

// The same pictures in another pixel format, tagged as they then are: YUV made from RGB carries
// the matrix that the conversion used, limited range; RGB carries none.
PictureFormat inPixelFormat(const PictureFormat &from, AVPixelFormat pixelFormat);

bool isRgbFormat(AVPixelFormat format);

// The matrix YUV pictures of this format are converted with: their own, or where they carry
// none, the one players assume for their size (BT.709 for HD, BT.601 below). A part of a
// picture is converted with the matrix of the whole picture, set from this.
AVColorSpace conversionMatrixOf(const PictureFormat &format);

// Whole frames go through in chunks of rows, each converted as a picture of its own by one of
// the converter's swscale contexts, several chunks at once on a pool's threads. A chunk
// converted again by another converter between the same formats therefore comes out byte for
// byte as it did the first time, whichever thread converts it: the filter's changes are found
// that way, against the frame converted again a chunk at a time, without a copy of every frame.
// swscale's vector code writes whole blocks of pixels, past the end of a row that is not a whole
// block: the filter's frames, whose rows lie without gaps, are converted a chunk at a time into
// a picture allocated as FFmpeg's are, and copied from there, unless their rows are whole lines
// of memory as the rows of FFmpeg's frames are.
struct ChunkScalers {
    ScalerPtr whole; // for chunks of kChunkRows rows
    ScalerPtr last;  // for a shorter last chunk
    FramePtr chunk;  // one chunk in the target format
};

struct PictureConverter {
    PictureFormat from;
    PictureFormat to;
    std::vector<ChunkScalers> slices; // one for each slice of the pool
    int lastRows = 0;
};

constexpr int kChunkRows = 16; // a whole number of chroma blocks of any format

// Whole frames, with swscale's fast rounding.
bool openFrameConverter(const PictureFormat &from, const PictureFormat &to, int slices,
                        PictureConverter &converter, std::string &error);

// A whole frame into to, whose buffers are allocated as FFmpeg's are (its rows padded).
void convertFrame(PictureConverter &converter, SlicePool &pool, const AVFrame &from, AVFrame &to);

// A decoded picture into the filter's frame, top row first, turned as it is shown.
void convertToBgr(PictureConverter &converter, SlicePool &pool, const AVFrame &picture,
                  const Orientation &orientation, FrameImage &bgr);

// The picture converted to BGR a chunk at a time: visit gets, on a thread of the pool,
// the slice that converted it, the chunk's first row and its rows, top row first, pitch pixels
// apart.
void convertToBgrChunks(
    PictureConverter &converter, SlicePool &pool, const AVFrame &picture,
    const std::function<void(int slice, int first, int rows, const uint32_t *pixels,
                             std::ptrdiff_t pitch)> &visit);

// The small areas that go back into a picture: on the calling thread, with exact rounding.
struct AreaConverter {
    ScalerPtr scaler;
    int height = 0;
};

bool openAreaConverter(const PictureFormat &from, const PictureFormat &to, AreaConverter &converter,
                       std::string &error);

void convertArea(AreaConverter &converter, const uint8_t *const from[], const int fromPitch[],
                 uint8_t *const to[], const int toPitch[]);

} // namespace tavrel
