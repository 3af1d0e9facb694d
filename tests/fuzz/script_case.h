#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavrel {

// One input of the script fuzzer: settings written through the script line, and the same numbers
// and texts replayed as a line of any length.
struct ScriptCase {
    uint32_t numbers[7]; // x, y, opacity, startFrame, fadeInLength, duration, fadeOutLength
    bool useMask;
    bool tenArguments;    // the replayed line's form
    bool writtenSigned;   // the replayed line's numbers as signed decimals
    uint32_t ninth;       // the replayed line's ninth argument
    uint16_t hostLength;  // below 1200: a second, shorter buffer for the script line
    std::string logoText; // 0 to 1000 bytes, none of them 0
    std::string maskText;
};

constexpr std::size_t kMaxScriptText = 1000;
// The host's buffer for the script line: more than the longest line, 1128 characters.
constexpr std::size_t kScriptLineBuffer = 1200;

ScriptCase decodeScriptCase(const uint8_t *data, std::size_t size);
std::string encodeScriptCase(const ScriptCase &c);

} // namespace tavrel
