#pragma once

// Conversions between a stream's pictures and the filter's 32-bit frames, through swscale, in the
// colours the stream is tagged with: its own matrix and range, and where it has no matrix tag,
// BT.709 for HD pictures and BT.601 for smaller ones, as players assume.

#include "runner/host/frame_image.h"
#include "runner/video/media_handles.h"
#include "runner/video/picture_orientation.h"

#include <cstdint>
#include <string>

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

// Whole pictures through one scaler on swscale's own threads. Each thread converts a band of
// rows with the whole picture to read from, so the bytes are those of a conversion on one
// thread, at any number of threads, and the rows at a band's edges get their chroma from the
// rows beyond it.
struct PictureConverter {
    PictureFormat from;
    PictureFormat to;
    ScalerPtr scaler;
};

// With swscale's fast rounding.
bool openFrameConverter(const PictureFormat &from, const PictureFormat &to, int threads,
                        PictureConverter &converter, std::string &error);

// A whole picture into to. Both hold buffers counted by reference, as swscale takes frames, and
// to's are allocated as FFmpeg's are: swscale's vector code writes whole blocks of pixels, past
// the end of a row that is not a whole block.
bool convertFrame(PictureConverter &converter, const AVFrame &from, AVFrame &to,
                  std::string &error);

// The filter's frame from a stored picture converted to BGR: top row first, turned as the
// picture is shown. The picture stays as it was, to find what the filter changed.
void copyForFilter(const AVFrame &bgr, const Orientation &orientation, FrameImage &frame);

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
