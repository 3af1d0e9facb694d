/*
 * Converts between the fuzzer's raw bytes and a ScriptCase. Decoding and encoding go through the
 * fields in the same order and widths, so a change to one has to be made in the other, or saved
 * inputs decode to different cases.
 */
#include "tests/fuzz/script_case.h"

#include "tests/fuzz/fuzz_bytes.h"

#include <algorithm>

namespace tavrel {

namespace {

// A script text cannot hold a zero byte: it would end the string.
std::string withoutZeros(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    return text;
}

} // namespace

ScriptCase decodeScriptCase(const uint8_t *data, std::size_t size) {
    ByteReader in{data, size};
    ScriptCase c{};
    for (uint32_t &n : c.numbers)
        n = in.u32();
    const uint8_t flags = in.u8();
    c.useMask = flags & 1;
    c.tenArguments = flags & 2;
    c.writtenSigned = flags & 4;
    c.ninth = in.u32();
    c.hostLength = static_cast<uint16_t>(in.u16() % kScriptLineBuffer);
    // The modulus keeps 1000 itself possible: 1000 stays 1000 and 1001 becomes 0.
    const std::size_t logoLength = in.u16() % (kMaxScriptText + 1);
    c.logoText = withoutZeros(in.text(logoLength));
    c.maskText = withoutZeros(in.text(kMaxScriptText));
    return c;
}

std::string encodeScriptCase(const ScriptCase &c) {
    ByteWriter out;
    for (uint32_t n : c.numbers)
        out.u32(n);
    // Bits 0, 1 and 2, as decodeScriptCase tests them: useMask with writtenSigned gives 5.
    out.u8(static_cast<uint8_t>(c.useMask | c.tenArguments << 1 | c.writtenSigned << 2));
    out.u32(c.ninth);
    out.u16(c.hostLength);
    out.u16(static_cast<uint16_t>(c.logoText.size()));
    out.text(c.logoText);
    out.text(c.maskText);
    return out.bytes;
}

} // namespace tavrel
