// libFuzzer target: the runner's script-line parser on any text. It either says where the line
// went wrong or gives a call that, written out again by the runner's writer, parses to the same
// call.
#include "runner/host/script_line_parser.h"
#include "runner/host/script_line_writer.h"
#include "tests/fuzz/fuzz_check.h"

#include <cctype>
#include <string>

namespace tavrel {

namespace {

bool sameCall(const ScriptCall &a, const ScriptCall &b) {
    if (a.function != b.function || a.arguments.size() != b.arguments.size())
        return false;
    for (std::size_t k = 0; k < a.arguments.size(); ++k) {
        const ScriptArgument &x = a.arguments[k], &y = b.arguments[k];
        if (x.isString != y.isString || (x.isString ? x.text != y.text : x.number != y.number))
            return false;
    }
    return true;
}

// "script line, column N: expected ...", N within the line or just after it.
bool isCleanError(const std::string &error, std::size_t lineSize) {
    const std::string prefix = "script line, column ";
    if (error.compare(0, prefix.size(), prefix) != 0 || error.size() == prefix.size() ||
        !std::isdigit(static_cast<unsigned char>(error[prefix.size()])))
        return false;
    std::size_t digits = 0;
    const unsigned long column = std::stoul(error.substr(prefix.size()), &digits);
    return digits > 0 && column >= 1 && column <= lineSize + 1 &&
           error.compare(prefix.size() + digits, 11, ": expected ") == 0;
}

} // namespace

int fuzzOneInput(const uint8_t *data, std::size_t size) {
    const std::string line(reinterpret_cast<const char *>(data), size);
    ScriptCall call;
    std::string error;
    if (!parseScriptLine(line, call, error)) {
        check(isCleanError(error, line.size()), "a refused line gets an error with its column");
        return 0;
    }
    check(!call.function.empty(), "a call has a function name");
    const std::string again = formatScriptLine(call);
    ScriptCall reparsed;
    check(parseScriptLine(again, reparsed, error), "a call written out again parses");
    check(sameCall(call, reparsed), "and gives the same call");
    return 0;
}

} // namespace tavrel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    return tavrel::fuzzOneInput(data, size);
}
