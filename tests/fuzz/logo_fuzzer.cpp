// libFuzzer target: each input is written to a file and taken as the runner takes a logo image
// and a BMP frame: told by its first bytes, decoded (by FFmpeg's decoders), converted into the
// filter's BMP, and read as a frame. The file is named .tga, so that an input of no other kind is
// a TGA to the runner and reaches that decoder too.
#include "runner/frames/bmp_file.h"
#include "runner/frames/image_files.h"
#include "tests/fuzz/fuzz_check.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace tavrel {

namespace {

std::string inputPath;

void removeInputFile() {
    std::remove(inputPath.c_str());
}

const std::string &inputFile() {
    if (inputPath.empty()) {
        const char *folder = std::getenv("TMPDIR");
        std::string name = std::string(folder ? folder : "/tmp") + "/logo-fuzz-XXXXXX.tga";
        const int fd = mkstemps(name.data(), 4);
        if (fd < 0)
            std::abort();
        close(fd);
        inputPath = name;
        std::atexit(removeInputFile);
    }
    return inputPath;
}

// The picture as the BMP the runner writes: every pixel in its place, read back from the bytes,
// which also shows a picture shorter than its size to ASan.
void checkEncoded(const FrameImage &image, int bits) {
    const std::string bmp = encodeBmp(image, bits);
    const std::size_t pixelBytes = static_cast<std::size_t>(bits / 8);
    const std::size_t stride = (static_cast<std::size_t>(image.width) * pixelBytes + 3) & ~3u;
    check(bmp.size() == 54 + stride * static_cast<std::size_t>(image.height),
          "the BMP holds every row");
    FrameImage copy = image;
    for (int32_t r = 0; r < image.height; ++r) {
        for (int32_t c = 0; c < image.width; ++c) {
            const std::size_t at = 54 + static_cast<std::size_t>(image.height - 1 - r) * stride +
                                   static_cast<std::size_t>(c) * pixelBytes;
            uint32_t stored = 0;
            for (std::size_t k = 0; k < pixelBytes; ++k)
                stored |= uint32_t{static_cast<unsigned char>(bmp[at + k])} << (8 * k);
            const uint32_t kept = bits == 32 ? 0xFFFFFFFFu : 0xFFFFFFu;
            check(stored == (copy.at(c, r) & kept), "each pixel is written where it belongs");
        }
    }
}

void checkPicture(const FrameImage &image, int64_t maxPixels) {
    check(image.width > 0 && image.height > 0, "a picture has pixels");
    const int64_t pixels = int64_t{image.width} * image.height;
    check(pixels <= maxPixels, "a picture is no larger than the runner takes");
    check(image.pixels.size() == static_cast<std::size_t>(pixels), "a picture holds its pixels");
}

void checkRefusal(const std::string &path, const std::string &error) {
    check(error.rfind(path + ": ", 0) == 0 && error.size() > path.size() + 2,
          "a refusal names the file and says why");
}

} // namespace

int fuzzOneInput(const uint8_t *data, std::size_t size) {
    const std::string &path = inputFile();
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        std::abort();

    ImageFileInfo info;
    std::string error;
    check(inspectImageFile(path, info, error), "a file that is there is told");
    check(info.kind.empty() == (info.format == ImageFormat::None && !info.filterReads),
          "a kind is named for every file the runner knows");
    if (info.format != ImageFormat::None && !info.filterReads) {
        FrameImage image;
        bool hasAlpha = false;
        if (decodeImage(path, info, image, hasAlpha, error)) {
            checkPicture(image, kMaxImagePixels);
            checkEncoded(image, 24);
        } else {
            checkRefusal(path, error);
        }
    }
    FrameImage frame;
    error.clear();
    if (readBmp(path, frame, error)) {
        checkPicture(frame, int64_t{1} << 29); // 2 GiB of pixels
        checkEncoded(frame, 32);
    } else {
        checkRefusal(path, error);
    }
    return 0;
}

} // namespace tavrel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    return tavrel::fuzzOneInput(data, size);
}
