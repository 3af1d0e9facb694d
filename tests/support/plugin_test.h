#pragma once

// Tests that drive the real tavrel.vdf, loaded from beside the test program, through the
// runner's host session. The instance block is read through LogoFilterData, the layout the
// plug-in and the host share; no code of the plug-in is linked in.

#include "tests/support/test_bitmap.h"
#include "tests/support/test_paths.h"

#include "plugin/logo_filter_data.h"
#include "runner/host/frame_image.h"
#include "runner/host/host_session.h"
#include "runner/host/message_box_catcher.h"
#include "runner/host/module_library.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavrel {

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

// Copies text into a path field of the record, as the dialog or the script function would.
void setPath(char (&field)[kPathCapacity], const std::string &text);

} // namespace tavrel
