#include "runner/named_settings.h"

#include <gtest/gtest.h>

namespace {

NamedSetting setting(const char *option, const char *value) {
    const NamedSettingOption *named = findNamedSettingOption(option);
    EXPECT_NE(named, nullptr) << option;
    return {named->position,
            {named->isPath, named->isPath ? 0 : static_cast<int32_t>(std::stoul(value)),
             named->isPath ? value : ""}};
}

const char kDefaultsLine[] = R"(Config(630,485,200,25,50,125,50,"",0))";

// The instance's own line, edited: what the plug-in's script function reads back.
TEST(NamedSettings, EditTheFiltersOwnLine) {
    const struct {
        const char *what;
        const char *current;
        std::vector<NamedSetting> settings;
        const char *line;
    } cases[] = {
        {"numbers and a path escaped as the plug-in escapes it",
         kDefaultsLine,
         {setting("--x", "7"), setting("--fade-out", "4294967295"),
          setting("--logo", R"(C:\logos\a "b".bmp)")},
         R"(Config(7,485,200,25,50,125,4294967295,"C:\\logos\\a \"b\".bmp",0))"},
        {"a mask path turns the mask on",
         kDefaultsLine,
         {setting("--mask", "m.bmp")},
         R"(Config(630,485,200,25,50,125,50,"",1,"m.bmp"))"},
        {"a mask path replaces the one in use",
         R"(Config(1,2,3,4,5,6,7,"l.bmp",1,"old.bmp"))",
         {setting("--mask", "new.bmp")},
         R"(Config(1,2,3,4,5,6,7,"l.bmp",1,"new.bmp"))"},
        {"the last of two wins",
         kDefaultsLine,
         {setting("--opacity", "10"), setting("--opacity", "255")},
         R"(Config(630,485,255,25,50,125,50,"",0))"},
    };
    for (const auto &c : cases) {
        std::string line, error;
        EXPECT_TRUE(applyNamedSettings(c.current, c.settings, line, error)) << c.what << error;
        EXPECT_EQ(line, c.line) << c.what;
    }
}

TEST(NamedSettings, NeedAConfigLineOfNineOrTenArguments) {
    for (const char *current : {"Setup(1,2,3,4,5,6,7,\"l.bmp\",0)", "Config(1,2)", ""}) {
        std::string line, error;
        EXPECT_FALSE(applyNamedSettings(current, {setting("--x", "1")}, line, error)) << current;
        EXPECT_EQ(error, std::string("named settings need the filter's Config line of nine or ten "
                                     "arguments; it wrote ") +
                             current);
    }
}

} // namespace
