// libFuzzer target: settings leave as the script line and come back through the runner's parser,
// its choice of script function and the plug-in's "Config", as a host stores and replays them.
// A line of any numbers and texts up to 1000 characters is replayed the same way.
#include "plugin/logo_filter_data.h"
#include "plugin/module_entry.h"
#include "runner/host/script_line_parser.h"
#include "runner/host/script_replay.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/script_case.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace tavrel {

namespace {

constexpr std::size_t kLongestLine = 1128;

// A block as the host allocates one, filled as a debug heap would, then the init callback.
struct Instance {
    LogoFilterData data;
    FilterActivation activation;
};

std::unique_ptr<Instance> freshInstance() {
    auto instance = std::make_unique<Instance>();
    std::memset(&instance->data, 0xCD, sizeof instance->data);
    instance->activation = FilterActivation{};
    instance->activation.filter_data = &instance->data;
    logoInitProc(&instance->activation, nullptr);
    return instance;
}

// The field holds at most 259 characters and is zero after them.
void storeCut(char (&field)[kPathCapacity], const std::string &text) {
    std::memset(field, 0, kPathCapacity);
    std::memcpy(field, text.data(), std::min(text.size(), kPathCapacity - 1));
}

void storeNumbers(LogoFilterData &data, const uint32_t (&n)[7]) {
    data.x = n[0];
    data.y = n[1];
    data.opacity = n[2];
    data.startFrame = n[3];
    data.fadeInLength = n[4];
    data.duration = n[5];
    data.fadeOutLength = n[6];
}

// The record with its padding, so that a copy compares equal byte for byte.
void copyRecord(LogoFilterData &to, const LogoFilterData &from) {
    std::memcpy(&to, &from, sizeof to);
}

bool sameRecord(const LogoFilterData &a, const LogoFilterData &b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void replay(const std::string &line, Instance &instance) {
    ScriptCall call;
    std::string error;
    check(parseScriptLine(line, call, error), "the parser takes the line");
    const ScriptFunctionDef *entry = findScriptFunction(logoScriptObject, call);
    check(entry != nullptr, "the filter has a script function for the line");
    callScriptFunction(*entry, instance.activation, call);
}

std::string scriptLine(Instance &instance, std::size_t bufferSize) {
    const std::unique_ptr<char[]> buffer(new char[std::max<std::size_t>(bufferSize, 1)]);
    buffer[0] = 'x';
    check(logoFssProc(&instance.activation, nullptr, buffer.get(), static_cast<int>(bufferSize)),
          "the script line callback returns true");
    if (bufferSize == 0) {
        check(buffer[0] == 'x', "nothing is written into a buffer of length 0");
        return {};
    }
    const std::size_t length = strnlen(buffer.get(), bufferSize);
    check(length < bufferSize, "the line is terminated within the buffer");
    return std::string(buffer.get(), length);
}

// Written, replayed into a fresh instance: the same settings, as far as the line carries them.
void roundTrip(const ScriptCase &c) {
    const std::unique_ptr<Instance> written = freshInstance();
    storeNumbers(written->data, c.numbers);
    storeCut(written->data.logoPath, c.logoText);
    storeCut(written->data.maskPath, c.maskText);
    written->data.useMask = c.useMask;

    const std::string line = scriptLine(*written, kScriptLineBuffer);
    check(line.size() <= kLongestLine, "the line is at most 1128 characters");
    check(scriptLine(*written, c.hostLength) ==
              line.substr(0, std::max(c.hostLength, uint16_t{1}) - 1),
          "a shorter buffer holds the line's beginning");

    const std::unique_ptr<Instance> replayed = freshInstance();
    LogoFilterData expected;
    copyRecord(expected, replayed->data);
    storeNumbers(expected, c.numbers);
    std::memcpy(expected.logoPath, written->data.logoPath, kPathCapacity);
    // A mask path is saved only while the mask is in use.
    expected.useMask = written->data.useMask && written->data.maskPath[0];
    if (expected.useMask)
        std::memcpy(expected.maskPath, written->data.maskPath, kPathCapacity);
    replay(line, *replayed);
    check(sameRecord(replayed->data, expected), "the replayed settings equal the written ones");
}

std::string quoted(const std::string &text) {
    std::string escaped = "\"";
    for (char ch : text) {
        if (ch == '\\' || ch == '"')
            escaped += '\\';
        escaped += ch;
    }
    return escaped + '"';
}

std::string decimal(uint32_t n, bool writtenSigned) {
    return writtenSigned ? std::to_string(static_cast<int32_t>(n)) : std::to_string(n);
}

// A line as a host might hold it: any numbers, texts beyond what a path field holds.
void replayAnyLine(const ScriptCase &c) {
    std::string line = "Config(";
    for (uint32_t n : c.numbers)
        line += decimal(n, c.writtenSigned) + ",";
    line += quoted(c.logoText) + "," + decimal(c.ninth, c.writtenSigned);
    if (c.tenArguments)
        line += "," + quoted(c.maskText);
    line += ")";

    const std::unique_ptr<Instance> replayed = freshInstance();
    LogoFilterData expected;
    copyRecord(expected, replayed->data);
    storeNumbers(expected, c.numbers);
    storeCut(expected.logoPath, c.logoText);
    // The nine-argument form turns the mask off; a mask path is taken only with the mask on.
    expected.useMask = c.tenArguments && c.ninth != 0;
    if (expected.useMask)
        storeCut(expected.maskPath, c.maskText);
    replay(line, *replayed);
    check(sameRecord(replayed->data, expected), "the replayed settings are the line's, cut at 259");
}

} // namespace

int fuzzOneInput(const uint8_t *data, std::size_t size) {
    const ScriptCase c = decodeScriptCase(data, size);
    roundTrip(c);
    replayAnyLine(c);
    return 0;
}

} // namespace tavrel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    return tavrel::fuzzOneInput(data, size);
}
