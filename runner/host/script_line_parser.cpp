/*
 * Reads one script call in a single walk from left to right. One Cursor is handed by reference
 * from the name through the arguments to the end of the line, and fail turns its position into the
 * column of the message. The first error ends the parse, and the call then holds what was read up
 * to there.
 */
#include "runner/host/script_line_parser.h"

#include <cctype>

namespace tavrel {

namespace {

struct Cursor {
    const std::string &line;
    std::size_t at;

    bool atEnd() const { return at >= line.size(); }
    // The '\0' at the end is no name character, digit or punctuation, so callers can test peek
    // without a bounds check.
    char peek() const { return atEnd() ? '\0' : line[at]; }
    void skipBlanks() {
        while (!atEnd() && std::isspace(static_cast<unsigned char>(line[at])))
            ++at;
    }
};

bool fail(const Cursor &cursor, const std::string &expected, std::string &error) {
    error = "script line, column " + std::to_string(cursor.at + 1) + ": expected " + expected;
    return false;
}

bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '[' ||
           c == ']';
}

bool parseString(Cursor &cursor, ScriptArgument &argument, std::string &error) {
    ++cursor.at; // the opening quote
    argument.isString = true;
    while (true) {
        if (cursor.atEnd())
            return fail(cursor, "the closing '\"' of the string", error);
        char c = cursor.line[cursor.at++];
        if (c == '"')
            return true;
        // A path that ends in a backslash must double it: in "C:\" the last quote counts as
        // escaped and the string never closes.
        if (c == '\\' && (cursor.peek() == '\\' || cursor.peek() == '"'))
            c = cursor.line[cursor.at++];
        argument.text += c;
    }
}

// Any value a 32-bit argument can carry: -2147483648 up to 4294967295, kept as its 32 bits.
bool parseNumber(Cursor &cursor, ScriptArgument &argument, std::string &error) {
    // Kept so that an error points at the sign or first digit, not at the digit where the value
    // grew too large.
    const Cursor start = cursor;
    const bool negative = cursor.peek() == '-';
    if (negative)
        ++cursor.at;
    if (!std::isdigit(static_cast<unsigned char>(cursor.peek())))
        return fail(start, "a number or a string", error);
    int64_t value = 0;
    while (std::isdigit(static_cast<unsigned char>(cursor.peek()))) {
        value = value * 10 + (cursor.line[cursor.at++] - '0');
        // Checked after each digit, so value stays far below the int64_t limit however many digits
        // follow.
        if (value > (negative ? 2147483648LL : 4294967295LL))
            return fail(start, "a number that fits in 32 bits", error);
    }
    argument.isString = false;
    // Both 4294967295 and -1 end up as the number -1, the same 32 bits.
    argument.number = static_cast<int32_t>(static_cast<uint32_t>(negative ? -value : value));
    return true;
}

} // namespace

bool parseScriptLine(const std::string &line, ScriptCall &call, std::string &error) {
    Cursor cursor{line, 0};
    call = ScriptCall{};
    cursor.skipBlanks();
    const std::size_t nameStart = cursor.at;
    while (isNameChar(cursor.peek()))
        ++cursor.at;
    const std::string path = line.substr(nameStart, cursor.at - nameStart);
    // "video.instance[0].Config" gives "Config"; a path that ends in '.' gives an empty name and
    // is refused.
    call.function = path.substr(path.find_last_of('.') + 1); // npos + 1 is 0
    if (call.function.empty())
        return fail(cursor, "a function name", error);
    cursor.skipBlanks();
    if (cursor.peek() != '(')
        return fail(cursor, "'('", error);
    ++cursor.at;
    cursor.skipBlanks();
    if (cursor.peek() == ')') {
        ++cursor.at;
    } else {
        while (true) {
            // A comma must be followed by another value, so "f(1,)" fails here, while "f()" was
            // accepted above.
            cursor.skipBlanks();
            ScriptArgument argument{};
            if (cursor.peek() == '"' ? !parseString(cursor, argument, error)
                                     : !parseNumber(cursor, argument, error))
                return false;
            call.arguments.push_back(argument);
            cursor.skipBlanks();
            if (cursor.peek() == ')') {
                ++cursor.at;
                break;
            }
            if (cursor.peek() != ',')
                return fail(cursor, "',' or ')'", error);
            ++cursor.at;
        }
    }
    cursor.skipBlanks();
    if (cursor.peek() == ';')
        ++cursor.at;
    cursor.skipBlanks();
    // One ';' at most has been skipped, so "f();;" is an error.
    if (!cursor.atEnd())
        return fail(cursor, "the end of the line", error);
    return true;
}

} // namespace tavrel
