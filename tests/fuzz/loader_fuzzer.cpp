// libFuzzer target: each input is written to a file and loaded by the real loader, so that the
// stdio layer and the loader's logic are the code under test.
#include "compositing/bitmap_loader.h"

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

const char *inputFile() {
    if (inputPath.empty()) {
        const char *folder = std::getenv("TMPDIR");
        std::string name = std::string(folder ? folder : "/tmp") + "/loader-fuzz-XXXXXX";
        const int fd = mkstemp(name.data());
        if (fd < 0)
            std::abort();
        close(fd);
        inputPath = name;
        std::atexit(removeInputFile);
    }
    return inputPath.c_str();
}

} // namespace

int fuzzOneInput(const uint8_t *data, std::size_t size) {
    const char *path = inputFile();
    std::FILE *file = std::fopen(path, "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        std::abort();

    uint32_t held = 0;
    LogoImage image{-5, -6, &held};
    const char *formatError = nullptr;
    if (loadBitmap24(path, image, formatError) != 1) {
        if (image.width != -5 || image.height != -6 || image.pixels != &held)
            std::abort(); // a failed load wrote into the image
        return 0;
    }
    if (image.width <= 0 || image.height <= 0 || !image.pixels || formatError)
        std::abort();
    // Reads every pixel, so that a buffer shorter than width x height shows to ASan.
    const std::size_t count =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    for (std::size_t i = 0; i < count; ++i)
        if (image.pixels[i] >> 24 != 0xFF)
            std::abort();
    std::free(image.pixels);
    return 0;
}

} // namespace tavrel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    return tavrel::fuzzOneInput(data, size);
}
