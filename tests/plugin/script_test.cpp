// The script line, its replay through the script function, and the description line, through
// the real DLL.

#include "tests/support/plugin_test.h"

#include <array>
#include <cstring>

namespace tavrel {

namespace {

// The numbers a newly opened instance holds, in the order Config takes them.
// LineIsCutToTheHostsLengthAndAlwaysTerminated never calls apply, so its expected texts depend on
// these values really being the module's defaults.
constexpr std::array<uint32_t, 7> kDefaultNumbers = {630, 485, 200, 25, 50, 125, 50};

// One instance's settings as plain values. The tests fill it by position, so the order of the
// fields matters, and numbers follows the argument order of Config.
struct Settings {
    std::array<uint32_t, 7> numbers; // x, y, opacity, startFrame, fadeInLength, duration, fadeOut
    std::string logoPath;
    uint8_t useMask;
    std::string maskPath;
};

// The helpers work on the record of the current instance, so each test calls openInstance before
// using them.
class Script : public PluginTest {
  protected:
    // Overwrites every setting a script line can carry, so nothing the instance held before shows
    // up in the texts checked afterwards. The paths are stored as given, without escaping.
    void apply(const Settings &settings) {
        LogoFilterData &d = record();
        d.x = settings.numbers[0];
        d.y = settings.numbers[1];
        d.opacity = settings.numbers[2];
        d.startFrame = settings.numbers[3];
        d.fadeInLength = settings.numbers[4];
        d.duration = settings.numbers[5];
        d.fadeOutLength = settings.numbers[6];
        setPath(d.logoPath, settings.logoPath);
        d.useMask = settings.useMask;
        setPath(d.maskPath, settings.maskPath);
    }
    // Gathers the fields in the same order in which apply spreads them, so that a replay can be
    // checked with one comparison and two swapped arguments would show.
    std::array<uint32_t, 7> numbers() {
        const LogoFilterData &d = record();
        return {d.x, d.y, d.opacity, d.startFrame, d.fadeInLength, d.duration, d.fadeOutLength};
    }
    // A refused line is reported with its error text but does not end the test, so the checks
    // after it still run.
    void replay(const std::string &line) {
        std::string error;
        EXPECT_TRUE(replayScriptLine(*session, line, error)) << error;
    }
};

// One set of settings with both texts made from it. The script line must carry all that a replay
// needs, while the description shows the seven numbers and the logo's file name and says nothing
// of the mask.
struct TextCase {
    const char *what;
    Settings settings;
    const char *scriptLine;
    const char *description;
};

// The worst path for the script line: each backslash is written as two, so 259 characters become
// 518. 259 is also the most that a replayed path keeps.
const std::string k259Backslashes(259, '\\');

// The mask path is written only when the mask is on and the path is not empty, which gives ten
// arguments; otherwise there are nine. The space that opens each description belongs to the
// expected text.
const TextCase kTextCases[] = {
    {"a fresh instance",
     {kDefaultNumbers, "", 0, ""},
     R"(Config(630,485,200,25,50,125,50,"",0))",
     R"( (x:630 y:485 o:200 s:25 fi:50 d:125 fo:50 ""))"},
    {"every number in its place",
     {{1, 2, 3, 4, 5, 6, 7}, "l.bmp", 0, ""},
     R"(Config(1,2,3,4,5,6,7,"l.bmp",0))",
     R"( (x:1 y:2 o:3 s:4 fi:5 d:6 fo:7 "l.bmp"))"},
    {"backslashes doubled; the name alone described",
     {kDefaultNumbers, R"(C:\logos\tv.bmp)", 0, ""},
     R"(Config(630,485,200,25,50,125,50,"C:\\logos\\tv.bmp",0))",
     R"( (x:630 y:485 o:200 s:25 fi:50 d:125 fo:50 "tv.bmp"))"},
    {"double quotes escaped, not in the description",
     {kDefaultNumbers, R"(a "q".bmp)", 0, ""},
     R"(Config(630,485,200,25,50,125,50,"a \"q\".bmp",0))",
     R"( (x:630 y:485 o:200 s:25 fi:50 d:125 fo:50 "a "q".bmp"))"},
    {"forward slashes after a drive letter",
     {kDefaultNumbers, "C:/dir/logo.bmp", 0, ""},
     R"(Config(630,485,200,25,50,125,50,"C:/dir/logo.bmp",0))",
     R"( (x:630 y:485 o:200 s:25 fi:50 d:125 fo:50 "/dir/logo.bmp"))"},
    {"a path ending in a backslash names nothing",
     {kDefaultNumbers, R"(C:\dir\)", 0, ""},
     R"(Config(630,485,200,25,50,125,50,"C:\\dir\\",0))",
     R"( (x:630 y:485 o:200 s:25 fi:50 d:125 fo:50 ""))"},
    {"mask on without a mask path: nine arguments",
     {kDefaultNumbers, "l.bmp", 1, ""},
     R"(Config(630,485,200,25,50,125,50,"l.bmp",1))",
     R"( (x:630 y:485 o:200 s:25 fi:50 d:125 fo:50 "l.bmp"))"},
    {"mask off: its path is left out",
     {kDefaultNumbers, "l.bmp", 0, "m.bmp"},
     R"(Config(630,485,200,25,50,125,50,"l.bmp",0))",
     R"( (x:630 y:485 o:200 s:25 fi:50 d:125 fo:50 "l.bmp"))"},
    {"mask on with a path: ten arguments",
     {kDefaultNumbers, "l.bmp", 1, R"(D:\m.bmp)"},
     R"(Config(630,485,200,25,50,125,50,"l.bmp",1,"D:\\m.bmp"))",
     R"( (x:630 y:485 o:200 s:25 fi:50 d:125 fo:50 "l.bmp"))"},
    {"numbers written unsigned",
     {{4294967295u, 2147483648u, 0, 0, 0, 0, 0}, "", 0, ""},
     R"(Config(4294967295,2147483648,0,0,0,0,0,"",0))",
     R"( (x:4294967295 y:2147483648 o:0 s:0 fi:0 d:0 fo:0 ""))"},
};

TEST_F(Script, LineAndDescriptionOfTheSettings) {
    for (const TextCase &c : kTextCases) {
        SCOPED_TRACE(c.what);
        openInstance();
        apply(c.settings);
        EXPECT_EQ(filterScriptLine(*session), c.scriptLine);
        EXPECT_EQ(filterDescription(*session), c.description);
    }
}

// With seven ten-digit numbers and both paths at their worst, the line needs 7 for "Config(", 77
// for the numbers and their commas, 520 for each quoted path, 3 for ",1," and 1 for the closing
// bracket: 1128 in all.
TEST_F(Script, TheLongestLinesAreWrittenWhole) {
    HostSession &s = openInstance();
    const uint32_t big = 4294967295u;
    apply({{big, big, big, big, big, big, big}, k259Backslashes, 1, k259Backslashes});
    std::string line = filterScriptLine(s);
    EXPECT_EQ(line.size(), 1128u);
    // The last path's final backslash, its closing quote and the bracket: the end of the line was
    // not cut off.
    EXPECT_EQ(line.substr(line.size() - 3), "\\\")");

    // The description has no length from the host: it stays within 358 bytes.
    setPath(record().logoPath, std::string(259, 'n'));
    char buffer[1000];
    // A known fill shows afterwards which bytes were written.
    std::memset(buffer, 0x5A, sizeof buffer);
    // The numbers are still the ten-digit ones, and a name without separators is described whole.
    // That makes 98 characters around 259, so 357 and a terminator, the last byte written being
    // number 357 counted from 0.
    s.definition.stringProc(&s.activation, &s.functions, buffer);
    EXPECT_EQ(std::strlen(buffer), 357u);
    for (std::size_t k = 358; k < sizeof buffer; ++k)
        ASSERT_EQ(buffer[k], 0x5A) << "byte " << k;
}

// The length counts the terminator: 10 leaves room for nine characters, "Config(63". The whole
// default line has 37 characters, so 37 loses the closing bracket and 38 is the first length that
// fits it. A length of 0 leaves no room even for the terminator.
TEST_F(Script, LineIsCutToTheHostsLengthAndAlwaysTerminated) {
    const struct {
        int length;
        const char *written; // null: nothing written at all
    } cases[] = {
        {0, nullptr},
        {1, ""},
        {10, "Config(63"},
        {37, R"(Config(630,485,200,25,50,125,50,"",0)"},
        {38, R"(Config(630,485,200,25,50,125,50,"",0))"},
    };
    HostSession &s = openInstance();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        char buffer[64];
        std::memset(buffer, 0x5A, sizeof buffer);
        // The call reports success whatever the length, even when it writes nothing or only a
        // part.
        EXPECT_TRUE(s.definition.fssProc(&s.activation, &s.functions, buffer, c.length));
        if (!c.written) {
            EXPECT_EQ(buffer[0], 0x5A);
            continue;
        }
        EXPECT_STREQ(buffer, c.written);
        // Bytes from the given length on belong to the host and must keep their fill.
        for (std::size_t k = static_cast<std::size_t>(c.length); k < sizeof buffer; ++k)
            ASSERT_EQ(buffer[k], 0x5A) << "byte " << k;
    }
}

// The mask changes only with the tenth argument. With it, a nonzero flag is stored as 1 (5 becomes
// 1) and the path is taken; a flag of 0 turns the mask off and keeps the old path. Nine arguments
// turn the mask off even when the flag is 1.
TEST_F(Script, ReplayOfBothFormsAndTheMaskRules) {
    const struct {
        const char *line;
        uint8_t useMask;
        const char *maskPath;
    } cases[] = {
        {R"(Config(1,2,3,4,5,6,7,"l.bmp",5,"m.bmp"))", 1, "m.bmp"},
        {R"(Config(1,2,3,4,5,6,7,"l.bmp",0,"m.bmp"))", 0, "keep.bmp"},
        {R"(Config(1,2,3,4,5,6,7,"l.bmp",1))", 0, "keep.bmp"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        openInstance();
        LogoFilterData &d = record();
        // The mask starts on with a path of its own, so that turning it off and keeping the path
        // can both be seen.
        d.useMask = 1;
        setPath(d.maskPath, "keep.bmp");
        d.frameWidth = 77;
        d.frameHeight = 88;
        d.appliedAlpha = 99;
        replay(c.line);
        EXPECT_EQ(numbers(), (std::array<uint32_t, 7>{1, 2, 3, 4, 5, 6, 7}));
        EXPECT_STREQ(d.logoPath, "l.bmp");
        EXPECT_EQ(d.useMask, c.useMask);
        EXPECT_STREQ(d.maskPath, c.maskPath);
        // Nothing else is touched.
        EXPECT_EQ(d.frameWidth, 77);
        EXPECT_EQ(d.frameHeight, 88);
        EXPECT_EQ(d.appliedAlpha, 99u);
        // Replaying stores the path and loads no bitmap.
        EXPECT_EQ(d.logo.pixels, nullptr);
    }
}

// A path of 300 characters keeps its first 259. The rest of the field is zeroed, not just ended by
// one terminator, so no part of an older path stays behind a short one such as "ab".
TEST_F(Script, ReplayedPathsAreCutAt259CharactersAndZeroFilled) {
    const struct {
        std::string given;
        std::string stored;
    } cases[] = {{std::string(300, 'p'), std::string(259, 'p')}, {"ab", "ab"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.given.size());
        openInstance();
        // Filled with a letter first, since a fresh record might already hold zeros and hide a
        // missing fill.
        std::memset(record().logoPath, 'x', kPathCapacity);
        std::memset(record().maskPath, 'x', kPathCapacity);
        // The paths go in without escaping, which works because they hold neither backslashes nor
        // quotes.
        replay("Config(1,2,3,4,5,6,7,\"" + c.given + "\",1,\"" + c.given + "\")");
        for (const char *field : {record().logoPath, record().maskPath}) {
            EXPECT_EQ(std::string(field), c.stored);
            for (std::size_t k = c.stored.size(); k < kPathCapacity; ++k)
                ASSERT_EQ(field[k], '\0') << "byte " << k;
        }
    }
}

// A negative argument is accepted and kept as its 32-bit pattern, so -1 is written back as
// 4294967295 and not as -1.
TEST_F(Script, MinusOneComesBackAsItsUnsignedValue) {
    openInstance();
    replay(R"(Config(-1,2,3,4,5,6,7,"l.bmp",0))");
    EXPECT_EQ(record().x, 4294967295u);
    EXPECT_EQ(filterScriptLine(*session), R"(Config(4294967295,2,3,4,5,6,7,"l.bmp",0))");
    EXPECT_EQ(filterDescription(*session), R"( (x:4294967295 y:2 o:3 s:4 fi:5 d:6 fo:7 "l.bmp"))");
}

// Saving and replaying loses two things: the path of a mask that is off, and a mask that is on
// without a path. The latter is written with nine arguments, which a replay reads as mask off.
TEST_F(Script, LineReplayedIntoAFreshInstanceGivesTheSameSettings) {
    const uint32_t big = 4294967295u;
    const struct {
        const char *what;
        Settings written;
        Settings replayed; // as the fresh instance holds them afterwards
    } cases[] = {
        {"mask off: its path is not saved",
         {{1, 2, 3, 4, 5, 6, 7}, R"(C:\a "b"\l.bmp)", 0, "m.bmp"},
         {{1, 2, 3, 4, 5, 6, 7}, R"(C:\a "b"\l.bmp)", 0, ""}},
        {"mask on with its path",
         {{0, 0, 255, 0, 0, 0, 0}, "l.bmp", 1, R"(\\server\m.bmp)"},
         {{0, 0, 255, 0, 0, 0, 0}, "l.bmp", 1, R"(\\server\m.bmp)"}},
        {"mask on without a path turns it off",
         {kDefaultNumbers, "l.bmp", 1, ""},
         {kDefaultNumbers, "l.bmp", 0, ""}},
        {"the longest line",
         {{big, big, big, big, big, big, big}, k259Backslashes, 1, k259Backslashes},
         {{big, big, big, big, big, big, big}, k259Backslashes, 1, k259Backslashes}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        openInstance();
        apply(c.written);
        const std::string line = filterScriptLine(*session);

        // A second instance, so that whatever it holds afterwards came from the line or from its
        // defaults.
        openInstance();
        replay(line);
        EXPECT_EQ(numbers(), c.replayed.numbers);
        EXPECT_EQ(std::string(record().logoPath), c.replayed.logoPath);
        EXPECT_EQ(record().useMask, c.replayed.useMask);
        EXPECT_EQ(std::string(record().maskPath), c.replayed.maskPath);
        // Where the replay turned the mask off, the flag in a new line would be 0 instead of 1, so
        // the two lines are compared only when the flag survived.
        if (c.replayed.useMask == c.written.useMask) {
            EXPECT_EQ(filterScriptLine(*session), line);
        }
    }
}

} // namespace

} // namespace tavrel
