/*
 * Checks the two text helpers behind the script line and the description directly, without loading
 * the module. One escapes a path into a buffer supplied by the caller, the other finds where the
 * file name starts inside a path, and neither test needs state from the other.
 */
#include "plugin/script_and_description.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrel {

namespace {

TEST(EscapeScriptString, EscapesBackslashesAndDoubleQuotesOnly) {
    const struct {
        const char *source;
        const char *escaped;
    } cases[] = {
        {"", ""},
        {R"(C:\logo.bmp)", R"(C:\\logo.bmp)"},
        {R"(a"b)", R"(a\"b)"},
        {R"(\"\)", R"(\\\"\\)"},
        {"\\\\server\\x y/z';:\t\xE9", "\\\\\\\\server\\\\x y/z';:\t\xE9"},
    };
    for (const auto &c : cases) {
        char destination[64];
        escapeScriptString(destination, c.source);
        EXPECT_STREQ(destination, c.escaped) << c.source;
    }
}

// 259 quotes become 518 characters and a terminator at index 518. The buffer has one byte more,
// which must keep its 'x'.
TEST(EscapeScriptString, WorstCaseFillsTwiceTheLengthPlusOne) {
    const std::string source(259, '"');
    std::string destination(2 * 259 + 2, 'x');
    escapeScriptString(destination.data(), source.c_str());
    EXPECT_EQ(destination[518], '\0');
    EXPECT_EQ(destination[519], 'x') << "nothing written beyond";
}

// A forward slash does not separate, so "C:/dir/logo.bmp" gives "/dir/logo.bmp".
TEST(FileNamePart, FollowsTheLastColonOrBackslash) {
    const struct {
        const char *path;
        const char *name;
    } cases[] = {
        {"", ""},
        {"logo.bmp", "logo.bmp"},
        {R"(C:\logos\tv.bmp)", "tv.bmp"},
        {"C:logo.bmp", "logo.bmp"},
        {"C:/dir/logo.bmp", "/dir/logo.bmp"},
        {"dir/logo.bmp", "dir/logo.bmp"},
        {R"(C:\dir\)", ""},
        {R"(a:b\c:d)", "d"},
    };
    for (const auto &c : cases) {
        const char *name = fileNamePart(c.path);
        EXPECT_STREQ(name, c.name) << c.path;
        // The end of the path is allowed too: a path ending in a backslash gives the empty string
        // there.
        EXPECT_TRUE(name >= c.path && name <= c.path + std::char_traits<char>::length(c.path))
            << "a view into the path";
    }
}

} // namespace

} // namespace tavrel
