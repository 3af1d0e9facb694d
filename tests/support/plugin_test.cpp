#include "tests/support/plugin_test.h"

#include <algorithm>
#include <cstring>

namespace tavrel {

void PluginTest::SetUp() {
    std::string error;
    ASSERT_TRUE(loadModuleLibrary(fileBesideTestProgram("tavrel.vdf"), library, error)) << error;
    ASSERT_TRUE(startCatchingMessageBoxes()) << "a message box would wait for a user";
}

void PluginTest::TearDown() {
    // Everything that calls into the module comes before the unloading at the end, which takes its
    // code away.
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
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
    // function must return a reference.
    EXPECT_EQ(registerFilter(s), 0);
    EXPECT_TRUE(createInstance(s, error)) << error;
    return s;
}

LogoFilterData &PluginTest::record() {
    return *static_cast<LogoFilterData *>(instanceData(*session));
}

void setPath(char (&field)[kPathCapacity], const std::string &text) {
    std::memset(field, 0, kPathCapacity);
    // At most kPathCapacity - 1 bytes are copied over the zeroed field, so longer text is cut and
    // a terminating zero always remains.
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

} // namespace tavrel
