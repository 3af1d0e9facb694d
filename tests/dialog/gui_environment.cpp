// The screen the dialog tests draw on, set up once for the whole test program.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

namespace tavrel {

namespace {

const char kDesktopSizes[] = "Software\\Wine\\Explorer\\Desktops";

// The dialog runs on a Wine virtual desktop of this program's own. On the shared X screen, test
// programs running side by side take the focus from each other's windows, and every focus lost
// is an EN_KILLFOCUS that the dialog acts on.
class GuiEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        desktop_ = "tavrel-dialog-test-" + std::to_string(GetCurrentProcessId());
        ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, kDesktopSizes, desktop_.c_str(), REG_SZ,
                                  "800x600", sizeof "800x600"),
                  ERROR_SUCCESS);
        const HDESK desktop =
            CreateDesktopA(desktop_.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
        ASSERT_NE(desktop, nullptr);
        ASSERT_TRUE(SetThreadDesktop(desktop));
    }

    void TearDown() override {
        HKEY sizes;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kDesktopSizes, 0, KEY_SET_VALUE, &sizes) ==
            ERROR_SUCCESS) {
            RegDeleteValueA(sizes, desktop_.c_str());
            RegCloseKey(sizes);
        }
    }

  private:
    std::string desktop_;
};

const auto *const registered = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

} // namespace

} // namespace tavrel
