/*
 * Translates between the fuzzer's bytes and a compositing case. Both functions use the same order
 * of fields, 19 bytes in all, and must change together. Decoding brings every byte into range, and
 * encoding a case within those ranges gives bytes that decode to the same case.
 */
#include "tests/fuzz/compositing_case.h"

#include "tests/fuzz/fuzz_bytes.h"

namespace tavrel {

namespace {

constexpr int32_t kMaxWidth = 200;
constexpr int32_t kMaxHeight = 40;
constexpr int32_t kMaxPadding = 7;

// Never gives 0: with a largest size of 200, byte 0 gives 1, 199 gives 200, and 250 wraps round to
// 51.
int32_t sizeFrom(uint8_t byte, int32_t largest) {
    return 1 + byte % largest;
}

} // namespace

CompositingCase decodeCompositingCase(const uint8_t *data, std::size_t size) {
    ByteReader in{data, size};
    CompositingCase c{};
    c.frameWidth = sizeFrom(in.u8(), kMaxWidth);
    c.frameHeight = sizeFrom(in.u8(), kMaxHeight);
    c.padding = in.u8() % (kMaxPadding + 1);
    c.logoWidth = sizeFrom(in.u8(), kMaxWidth);
    c.logoHeight = sizeFrom(in.u8(), kMaxHeight);
    c.x = in.u32();
    c.y = in.u32();
    c.level = in.u8();
    const uint8_t flags = in.u8();
    c.topDown = flags & 1;
    c.useMask = flags & 2;
    c.maskShort = flags & 4;
    c.seed = in.u32();
    return c;
}

std::string encodeCompositingCase(const CompositingCase &c) {
    ByteWriter out;
    out.u8(static_cast<uint8_t>(c.frameWidth - 1));
    out.u8(static_cast<uint8_t>(c.frameHeight - 1));
    out.u8(static_cast<uint8_t>(c.padding));
    out.u8(static_cast<uint8_t>(c.logoWidth - 1));
    out.u8(static_cast<uint8_t>(c.logoHeight - 1));
    out.u32(c.x);
    out.u32(c.y);
    out.u8(c.level);
    // Top-down with a fitting mask gives 1 | 2 = 3.
    out.u8(static_cast<uint8_t>(c.topDown | c.useMask << 1 | c.maskShort << 2));
    out.u32(c.seed);
    return out.bytes;
}

} // namespace tavrel
