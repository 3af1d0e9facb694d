#include "runner/host/script_line_parser.h"

#include <gtest/gtest.h>

namespace tavrel {

// Found by argument lookup, so beside ScriptArgument.
bool operator==(const ScriptArgument &a, const ScriptArgument &b) {
    // Only the member that isString selects is compared; the other may hold anything.
    return a.isString == b.isString && (a.isString ? a.text == b.text : a.number == b.number);
}

// GoogleTest calls this when a comparison fails. The quotes keep the string "7" apart from the
// number 7 in its output.
void PrintTo(const ScriptArgument &a, std::ostream *out) {
    if (a.isString)
        *out << '"' << a.text << '"';
    else
        *out << a.number;
}

namespace {

ScriptArgument number(int32_t value) {
    return {false, value, ""};
}
ScriptArgument text(const char *value) {
    return {true, 0, value};
}

TEST(ParseScriptLine, ReadsCallsAsTheHostWritesThem) {
    // Numbers are accepted from -2147483648 to 4294967295 and kept as signed 32 bits, so
    // 4294967295 reads as -1 and 2147483648 as INT32_MIN.
    const struct {
        const char *line;
        std::vector<ScriptArgument> arguments;
    } cases[] = {
        {R"(Config(630,485,200,25,50,125,50,"",0))",
         {number(630), number(485), number(200), number(25), number(50), number(125), number(50),
          text(""), number(0)}},
        {R"(Config(1,"C:\\logos\\a \"b\".bmp",1,"m.bmp"))",
         {number(1), text(R"(C:\logos\a "b".bmp)"), number(1), text("m.bmp")}},
        {"Config(4294967295,2147483648,-2147483648,-1)",
         {number(-1), number(INT32_MIN), number(INT32_MIN), number(-1)}},
        {R"(Config("C:\dir\x"))", {text(R"(C:\dir\x)")}}, // other backslashes stay
        {"Config()", {}},
        {R"x(  VirtualDub.video.filters.instance[0].Config( 7 , "a,b)" ) ;  )x",
         {number(7), text("a,b)")}},
    };
    for (const auto &c : cases) {
        ScriptCall call;
        std::string error;
        ASSERT_TRUE(parseScriptLine(c.line, call, error)) << c.line << ": " << error;
        EXPECT_EQ(call.function, "Config") << c.line;
        EXPECT_EQ(call.arguments, c.arguments) << c.line;
    }
}

TEST(ParseScriptLine, SaysWhatWasExpectedWhere) {
    // Columns count from 1, and a line that ends too early is reported one past its end:
    // "Config(1," has 9 characters, hence column 10. A number out of range is reported where it
    // starts, its minus sign included.
    const struct {
        const char *line;
        const char *error;
    } cases[] = {
        {"", "column 1: expected a function name"},
        {"(1)", "column 1: expected a function name"},
        {"Config", "column 7: expected '('"},
        {"Config(1,", "column 10: expected a number or a string"},
        {"Config(x)", "column 8: expected a number or a string"},
        {"Config(-)", "column 8: expected a number or a string"},
        {"Config(1 2)", "column 10: expected ',' or ')'"},
        {R"(Config("abc\"))", "column 15: expected the closing '\"' of the string"},
        {"Config(4294967296)", "column 8: expected a number that fits in 32 bits"},
        {"Config(-2147483649)", "column 8: expected a number that fits in 32 bits"},
        {"Config(1)x", "column 10: expected the end of the line"},
        {"Config(1);;", "column 11: expected the end of the line"},
    };
    for (const auto &c : cases) {
        ScriptCall call;
        std::string error;
        EXPECT_FALSE(parseScriptLine(c.line, call, error)) << c.line;
        EXPECT_EQ(error, std::string("script line, ") + c.error) << c.line;
    }
}

} // namespace

} // namespace tavrel
