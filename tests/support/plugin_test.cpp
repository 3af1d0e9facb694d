#include "plugin_test.h"

#include "runner/bmp_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

void PluginTest::SetUp() {
    std::string error;
    ASSERT_TRUE(loadModuleLibrary(fileBesideTestProgram("tavrel.vdf"), library, error)) << error;
    ASSERT_TRUE(startCatchingMessageBoxes()) << "a message box would wait for a user";
}

void PluginTest::TearDown() {
    if (session && session->handle)
        unregisterFilter(*session);
    session.reset();
    stopCatchingMessageBoxes();
    takeCaughtMessageBoxes();
    unloadModuleLibrary(library);
}

HostSession &PluginTest::openSession(ExceptMode mode) {
    session = std::make_unique<HostSession>(library.entry, mode);
    return *session;
}

HostSession &PluginTest::openInstance(ExceptMode mode) {
    HostSession &s = openSession(mode);
    std::string error;
    EXPECT_EQ(registerFilter(s), 0);
    EXPECT_TRUE(createInstance(s, error)) << error;
    return s;
}

LogoFilterData &PluginTest::record() {
    return *static_cast<LogoFilterData *>(instanceData(*session));
}

FrameImage filledFrame(int32_t width, int32_t height, uint32_t pixel) {
    FrameImage frame;
    frame.width = width;
    frame.height = height;
    frame.pixels.assign(static_cast<std::size_t>(width) * height, pixel);
    return frame;
}

void writeTestBitmap(const std::string &path, int32_t width, int32_t height,
                     const std::vector<uint32_t> &topRowFirst, int bitsPerPixel) {
    FrameImage image = filledFrame(width, height, 0);
    for (int32_t r = 0; r < height; ++r)
        for (int32_t c = 0; c < width; ++c)
            image.at(c, r) = topRowFirst[static_cast<std::size_t>(r) * width + c];
    std::string error;
    ASSERT_TRUE(writeBmp(path, image, bitsPerPixel, error)) << error;
}

void setBitmapCompression(const std::string &path, uint32_t compression) {
    std::FILE *file = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr) << path;
    const unsigned char bytes[4] = {static_cast<unsigned char>(compression), 0, 0, 0};
    std::fseek(file, 30, SEEK_SET);
    std::fwrite(bytes, 1, sizeof bytes, file);
    std::fclose(file);
}

void setPath(char (&field)[kPathCapacity], const std::string &text) {
    std::memset(field, 0, kPathCapacity);
    std::memcpy(field, text.data(), std::min(text.size(), kPathCapacity - 1));
}

void expectCaughtBox(const char *text) {
    const std::vector<CaughtMessageBox> boxes = takeCaughtMessageBoxes();
    if (!text) {
        EXPECT_TRUE(boxes.empty());
        return;
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].text, text);
}
