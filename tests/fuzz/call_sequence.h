#pragma once

// The input of the call-order fuzzer: a sequence of the calls a host can make on one or two
// instances of the filter. One byte of flags (bit k: instance k's Except throws), then each call
// as an opcode byte (modulo the number of calls), the instance (bit 0) and the call's operands,
// little-endian. The seed writer lays calls out with the same fields.

#include "tests/fuzz/fuzz_bytes.h"

#include <cstdint>
#include <string>

namespace tavrel {

enum class Call : uint8_t {
    Init,       // a new instance block, 0xCD in every byte, then the init callback
    Param,      // i32 width, i32 height: the parameter callback for frames of any size
    Start,      // the start callback
    Run,        // u32 source frame, u8 width, u8 height (1 to 48 each), u8 top-down, u8 seed
    End,        // the end callback
    Replay,     // 7 x u32 numbers, u8 logo file, u8 ninth argument, u8 mask file, u8 ten arguments
    ReplayText, // u16 length, then the text of a script line of any form
    Describe,   // the description callback
    ScriptLine, // u16 length of the host's buffer for the script line (below 1200)
    Count
};

// The files a replayed line names, by their index in a Replay call.
enum class BitmapFile : uint8_t {
    Logo,       // 5 x 4
    Mask,       // 5 x 4
    TallMask,   // 5 x 6: not the logo's size
    Large,      // 70 x 50, larger than any frame
    LargeMask,  // 70 x 50
    Compressed, // a run-length header
    Bits32,     // 32 bits per pixel
    Truncated,  // pixels cut short
    Empty,      // 0 bytes
    Missing,    // no such file
    NoPath,     // ""
    Count
};

struct CallWriter {
    ByteWriter out;

    explicit CallWriter(uint8_t throwsFlags) { out.u8(throwsFlags); }
    void call(Call c, int instance) {
        out.u8(static_cast<uint8_t>(c));
        out.u8(static_cast<uint8_t>(instance));
    }
    void init(int k) { call(Call::Init, k); }
    void param(int k, int32_t width, int32_t height) {
        call(Call::Param, k);
        out.u32(static_cast<uint32_t>(width));
        out.u32(static_cast<uint32_t>(height));
    }
    void start(int k) { call(Call::Start, k); }
    void run(int k, uint32_t frame, uint8_t width, uint8_t height, bool topDown, uint8_t seed) {
        call(Call::Run, k);
        out.u32(frame);
        out.u8(width);
        out.u8(height);
        out.u8(topDown);
        out.u8(seed);
    }
    void end(int k) { call(Call::End, k); }
    void replay(int k, const uint32_t (&numbers)[7], BitmapFile logo, uint8_t ninth,
                BitmapFile mask, bool tenArguments) {
        call(Call::Replay, k);
        for (uint32_t n : numbers)
            out.u32(n);
        out.u8(static_cast<uint8_t>(logo));
        out.u8(ninth);
        out.u8(static_cast<uint8_t>(mask));
        out.u8(tenArguments);
    }
    void replayText(int k, const std::string &line) {
        call(Call::ReplayText, k);
        out.u16(static_cast<uint16_t>(line.size()));
        out.text(line);
    }
    void describe(int k) { call(Call::Describe, k); }
    void scriptLine(int k, uint16_t length) {
        call(Call::ScriptLine, k);
        out.u16(length);
    }
};

} // namespace tavrel
