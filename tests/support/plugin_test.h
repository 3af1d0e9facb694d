#pragma once

// Tests that drive the real tavrel.vdf, loaded from beside the test program, through the
// runner's host session. The instance block is read through LogoFilterData, the layout the
// plug-in and the host share; no code of the plug-in is linked in.

#include "test_paths.h"

#include "compositing/logo_filter_data.h"
#include "runner/frame_image.h"
#include "runner/host_session.h"
#include "runner/message_box_catcher.h"
#include "runner/module_library.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PluginTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A session on the module, nothing registered yet.
    HostSession &openSession(ExceptMode mode = ExceptMode::Returns);
    // A session with the filter registered and one instance created.
    HostSession &openInstance(ExceptMode mode = ExceptMode::Returns);
    LogoFilterData &record();

    ModuleLibrary library;
    std::unique_ptr<HostSession> session;
};

// The message boxes caught since the last look: exactly the loader's box with this text
// (captioned "Error"), or none when text is null.
void expectCaughtBox(const char *text);

constexpr uint32_t bgra(uint32_t b, uint32_t g, uint32_t r, uint32_t a) {
    return b | (g << 8) | (r << 16) | (a << 24);
}

// A frame of the given size filled with one pixel.
FrameImage filledFrame(int32_t width, int32_t height, uint32_t pixel);

// Writes a BMP of pixels listed top row first, left to right; 24 bits drop the fourth byte.
void writeTestBitmap(const std::string &path, int32_t width, int32_t height,
                     const std::vector<uint32_t> &topRowFirst, int bitsPerPixel = 24);
// Sets the compression field of a BMP file (1 is run-length, 8 bits).
void setBitmapCompression(const std::string &path, uint32_t compression);

// Copies text into a path field of the record, as the dialog or the script function would.
void setPath(char (&field)[kPathCapacity], const std::string &text);
