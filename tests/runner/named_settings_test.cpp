/*
 * Folds named settings into a Config script line and reads such a line back into its fields,
 * checking both by tables of cases. The edits go through applyNamedSettings, whose result is
 * compared as a whole line, so an argument that should have stayed as it was shows up too. The
 * refusals check that the error quotes the line it was given. The reading goes the other way,
 * through readConfigLine into a ConfigSettings. The cases share no state, and each failure names
 * its case.
 */
#include "runner/cli/named_settings.h"

#include <gtest/gtest.h>

namespace tavrel {

namespace {

// The kind found at the name's position decides which half is filled: a path keeps its text beside
// the number 0, anything else its number beside an empty text. A number passes through int32_t, so
// 4294967295 is held as -1 with the same 32 bits, and the edited line must show it as 4294967295
// again.
NamedSetting setting(const char *name, const char *value) {
    const std::size_t position = settingPosition(name);
    const bool isPath = kFilterSettings[position].kind == SettingKind::Path;
    return {position,
            {isPath, isPath ? 0 : static_cast<int32_t>(std::stoul(value)), isPath ? value : ""}};
}

// In order: x, y, opacity, start, fade-in, duration, fade-out, logo path, mask switch. With the
// switch at 0 there is no tenth argument; a mask path sets the switch to 1 and adds it.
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
         {setting("x", "7"), setting("fade-out", "4294967295"),
          setting("logo", R"(C:\logos\a "b".bmp)")},
         R"(Config(7,485,200,25,50,125,4294967295,"C:\\logos\\a \"b\".bmp",0))"},
        {"a mask path turns the mask on",
         kDefaultsLine,
         {setting("mask", "m.bmp")},
         R"(Config(630,485,200,25,50,125,50,"",1,"m.bmp"))"},
        {"a mask path replaces the one in use",
         R"(Config(1,2,3,4,5,6,7,"l.bmp",1,"old.bmp"))",
         {setting("mask", "new.bmp")},
         R"(Config(1,2,3,4,5,6,7,"l.bmp",1,"new.bmp"))"},
        {"the last of two wins",
         kDefaultsLine,
         {setting("opacity", "10"), setting("opacity", "255")},
         R"(Config(630,485,255,25,50,125,50,"",0))"},
    };
    for (const auto &c : cases) {
        std::string line, error;
        EXPECT_TRUE(applyNamedSettings(c.current, c.settings, line, error)) << c.what << error;
        EXPECT_EQ(line, c.line) << c.what;
    }
}

TEST(NamedSettings, NeedAConfigLineOfNineOrTenArguments) {
    // In turn: another function's name, too few arguments, no text, a number where the logo path
    // belongs, a number where the mask path belongs, and eleven arguments.
    for (const char *current :
         {R"(Setup(1,2,3,4,5,6,7,"l.bmp",0))", "Config(1,2)", "", "Config(1,2,3,4,5,6,7,8,0)",
          R"(Config(1,2,3,4,5,6,7,"l.bmp",1,2))", R"(Config(1,2,3,4,5,6,7,"l.bmp",1,"m.bmp",0))"}) {
        std::string line, error;
        EXPECT_FALSE(applyNamedSettings(current, {setting("x", "1")}, line, error)) << current;
        EXPECT_EQ(error, std::string("named settings need the filter's Config line of nine or ten "
                                     "arguments; it wrote ") +
                             current);
    }
}

// Each argument read into its own field: a number out of place or a path in another's field
// would show in one of them.
TEST(NamedSettings, ReadEitherFormOfTheLine) {
    // The second line carries the object path before Config and a semicolon after it, both of
    // which the reader must accept.
    const struct {
        const char *line;
        ConfigSettings settings;
    } cases[] = {
        {R"(Config(1,2,3,4,5,6,4294967295,"l.bmp",0))",
         {1, 2, 3, 4, 5, 6, 4294967295u, "l.bmp", 0, ""}},
        {R"(VirtualDub.video.filters.instance[0].Config(7,6,5,4,3,2,1,"C:\\l.bmp",1,"m.bmp");)",
         {7, 6, 5, 4, 3, 2, 1, R"(C:\l.bmp)", 1, "m.bmp"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        ConfigSettings read{};
        std::string error;
        ASSERT_TRUE(readConfigLine(c.line, read, error)) << error;
        const ConfigSettings &e = c.settings;
        // Compared as one list, so that a failure prints all the numbers together and a swap of
        // two fields can be seen at once.
        EXPECT_EQ(std::vector<uint32_t>({read.x, read.y, read.opacity, read.start, read.fadeIn,
                                         read.duration, read.fadeOut, read.useMask}),
                  std::vector<uint32_t>(
                      {e.x, e.y, e.opacity, e.start, e.fadeIn, e.duration, e.fadeOut, e.useMask}));
        EXPECT_EQ(read.logoPath, e.logoPath);
        EXPECT_EQ(read.maskPath, e.maskPath);
    }
}

} // namespace

} // namespace tavrel
