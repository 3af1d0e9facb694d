// Writes the seed corpus of one fuzzer into a folder:
//   fuzz_seeds script|parser|compositing|calls|h264 FOLDER
#include "tests/fuzz/call_sequence.h"
#include "tests/fuzz/compositing_case.h"
#include "tests/fuzz/script_case.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace tavrel {

namespace {

constexpr uint32_t kMax = 4294967295u;

std::vector<std::string> scriptSeeds() {
    const std::string highBytes = "C:\\\xE4\xF6\xFC\\\xFF\x80\"q\".bmp";
    const ScriptCase cases[] = {
        {{630, 485, 200, 25, 50, 125, 50}, false, false, false, 0, 1199, "", ""},
        {{1, 2, 3, 4, 5, 6, 7}, true, true, false, 1, 38, "C:\\logos\\tv.bmp", "D:\\m.bmp"},
        {{0, 0, 255, 0, 0, 0, 0}, true, true, true, 5, 0, "a \"q\".bmp", ""},
        {{kMax, kMax, kMax, kMax, kMax, kMax, kMax},
         true,
         true,
         false,
         kMax,
         1,
         std::string(259, '\\'),
         std::string(259, '\\')},
        {{kMax, 2147483648u, 0, 1, 0, 0, 0},
         false,
         false,
         true,
         1,
         10,
         std::string(300, 'p'),
         "m.bmp"},
        {{9, 8, 7, 6, 5, 4, 3},
         true,
         true,
         false,
         1,
         600,
         std::string(1000, '"'),
         std::string(1000, '\xFE')},
        {{100, 100, 128, 0, 10, 10, 10}, false, true, false, 0, 200, highBytes, highBytes},
    };
    std::vector<std::string> seeds;
    for (const ScriptCase &c : cases)
        seeds.push_back(encodeScriptCase(c));
    return seeds;
}

std::vector<std::string> parserSeeds() {
    return {
        R"(Config(630,485,200,25,50,125,50,"",0))",
        R"(Config(1,2,3,4,5,6,7,"C:\\logos\\a \"b\".bmp",1,"D:\\m.bmp"))",
        R"x(  VirtualDub.video.filters.instance[0].Config( 7 , "a,b)" ) ;  )x",
        "Config(4294967295,2147483648,-2147483648,-1)",
        R"(Config("C:\dir\x"))",
        "Config()",
        "Config(4294967296)",
        "Config(1,",
        R"(Config("abc\"))",
        "Config(1);;",
    };
}

std::vector<std::string> compositingSeeds() {
    // frame w, h, padding, top-down; logo w, h; x, y; level, mask; seed; mask one column short
    const CompositingCase cases[] = {
        {72, 36, 0, false, 10, 10, 63, 27, 255, false, 1},     // pulled back at right and bottom
        {40, 30, 3, true, 40, 30, 17, 99, 128, true, 2},       // the frame's own size
        {8, 6, 0, false, 3, 2, 0, 0, 200, false, 3},           // top-left corner
        {8, 6, 1, true, 3, 2, 5, 4, 0, true, 4},               // bottom-right corner
        {6, 5, 2, false, 9, 8, 0, 0, 77, false, 5},            // larger than the frame
        {33, 7, 0, true, 17, 3, kMax, 1, 255, true, 6},        // x of -1
        {33, 7, 5, false, 17, 3, 1, 0xFFFFFFFEu, 1, false, 7}, // y of -2
        {33, 7, 7, true, 17, 3, 0x7FFFFFFFu, 0x7FFFFFFFu, 254, false, 8},
        {33, 7, 0, false, 17, 3, 0x80000000u, 0, 90, true, 9}, // far to the left
        {200, 40, 4, false, 200, 1, 0, 39, 255, false, 10},    // one long row
        {1, 1, 0, true, 1, 1, 0, 0, 128, true, 11},
        {33, 7, 2, false, 17, 3, 4, 2, 90, true, 12, true},
    };
    std::vector<std::string> seeds;
    for (const CompositingCase &c : cases)
        seeds.push_back(encodeCompositingCase(c));
    return seeds;
}

std::vector<std::string> callSeeds() {
    using F = BitmapFile;
    const uint32_t window[7] = {3, 2, 200, 2, 3, 2, 3}; // frames 2 to 10 at (3, 2)
    const uint32_t edges[7] = {kMax, 0x80000000u, 255, 0, 0, 5, 0};
    std::vector<std::string> seeds;

    // A pass across the fade window, with the mask, frame after frame, then end twice.
    CallWriter masked(0);
    masked.init(0);
    masked.replay(0, window, F::Logo, 1, F::Mask, true);
    masked.param(0, 16, 12);
    masked.start(0);
    for (uint32_t frame = 0; frame <= 11; ++frame)
        masked.run(0, frame, 16, 12, frame % 2 == 1, static_cast<uint8_t>(frame));
    masked.end(0);
    masked.end(0);
    seeds.push_back(masked.out.bytes);

    // Two instances, passes interleaved: one opaque and large, one failing at its mask's size.
    CallWriter two(1);
    two.replay(0, edges, F::Large, 0, F::Missing, false);
    two.replay(1, window, F::Logo, 1, F::TallMask, true);
    two.start(0);
    two.start(1);
    two.run(0, 2, 40, 30, true, 1);
    two.run(1, 5, 40, 30, false, 2);
    two.end(1);
    two.run(0, 3, 48, 48, false, 3);
    two.end(0);
    two.describe(1);
    seeds.push_back(two.out.bytes);

    // Every malformed or missing file at a start, Except throwing, and runs without a start.
    for (F file : {F::Compressed, F::Bits32, F::Truncated, F::Empty, F::Missing, F::NoPath}) {
        CallWriter bad(3);
        bad.run(0, 4, 8, 8, false, 0);
        bad.replay(0, window, F::Logo, 1, file, true);
        bad.start(0);
        bad.run(0, 4, 8, 8, false, 0);
        bad.end(0);
        bad.replay(0, window, file, 0, F::Mask, false);
        bad.start(0);
        bad.end(0);
        seeds.push_back(bad.out.bytes);
    }

    // Frame sizes at the ends of their range, script lines into short buffers, a line of text.
    CallWriter texts(0);
    texts.param(0, 0, 0);
    texts.param(0, -1, 2147483647);
    texts.replayText(0, R"(Config(1,2,3,4,5,6,7,"C:\a "q".bmp",1,"D:\m.bmp"))");
    for (int length : {0, 1, 2, 37, 1199})
        texts.scriptLine(0, static_cast<uint16_t>(length));
    texts.describe(0);
    texts.init(0);
    texts.scriptLine(0, 10);
    seeds.push_back(texts.out.bytes);
    return seeds;
}

// x264's sets and IDR picture of a grey 16 x 16 frame, CABAC, then CAVLC and interlaced.
const uint8_t kCabacStream[] = {0x00, 0x00, 0x00, 0x01, 0x67, 0x64, 0x00, 0x0a, 0xac, 0xd9, 0x5e,
                                0xc0, 0x44, 0x00, 0x00, 0x03, 0x00, 0x04, 0x00, 0x00, 0x03, 0x00,
                                0xc8, 0x3c, 0x48, 0x96, 0x58, 0x00, 0x00, 0x00, 0x01, 0x68, 0xeb,
                                0xe3, 0xcb, 0x22, 0xc0, 0x00, 0x00, 0x00, 0x01, 0x65, 0x88, 0x84,
                                0x00, 0x2b, 0xff, 0xfe, 0xf6, 0x73, 0x7c, 0x25, 0x7d};
const uint8_t kCavlcStream[] = {0x00, 0x00, 0x00, 0x01, 0x67, 0x64, 0x00, 0x15, 0xac, 0xd9, 0x5b,
                                0xf2, 0xe0, 0x22, 0x00, 0x00, 0x03, 0x00, 0x02, 0x00, 0x00, 0x03,
                                0x00, 0x64, 0x3e, 0x28, 0x53, 0x2c, 0x00, 0x00, 0x00, 0x01, 0x68,
                                0xdb, 0xa3, 0xcb, 0x22, 0xc0, 0x00, 0x00, 0x00, 0x01, 0x65, 0x88,
                                0x82, 0x0b, 0x02, 0xbc, 0x4c, 0x50, 0x00, 0x2f, 0x5e};

// The h264 fuzzer's first byte, then the bytes.
std::string h264Seed(uint8_t first, const uint8_t *bytes, std::size_t size) {
    return std::string(1, static_cast<char>(first)) +
           std::string(reinterpret_cast<const char *>(bytes), size);
}

std::vector<std::string> h264Seeds() {
    // The CABAC stream's units with four-byte lengths, and an avcC record of its sets.
    const std::string lengths = std::string("\0\0\0\x17", 4) +
                                std::string(reinterpret_cast<const char *>(kCabacStream) + 4, 23) +
                                std::string("\0\0\0\x06", 4) +
                                std::string(reinterpret_cast<const char *>(kCabacStream) + 31, 6) +
                                std::string("\0\0\0\x0c", 4) +
                                std::string(reinterpret_cast<const char *>(kCabacStream) + 41, 12);
    const std::string record = std::string("\x01\x64\x00\x0a\xff\xe1\x00\x17", 8) +
                               std::string(reinterpret_cast<const char *>(kCabacStream) + 4, 23) +
                               std::string("\x01\x00\x06", 3) +
                               std::string(reinterpret_cast<const char *>(kCabacStream) + 31, 6);
    return {h264Seed(5 << 3, kCabacStream, sizeof kCabacStream),
            h264Seed(1 << 3, kCavlcStream, sizeof kCavlcStream),
            std::string(1, static_cast<char>(2 << 3 | 3)) + lengths,
            std::string(1, static_cast<char>(4 | 3)) + record};
}

} // namespace

int runProgram(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds script|parser|compositing|calls|h264 FOLDER\n");
        return 2;
    }
    const std::string target = argv[1];
    std::vector<std::string> seeds;
    if (target == "script")
        seeds = scriptSeeds();
    else if (target == "parser")
        seeds = parserSeeds();
    else if (target == "compositing")
        seeds = compositingSeeds();
    else if (target == "calls")
        seeds = callSeeds();
    else if (target == "h264")
        seeds = h264Seeds();
    else {
        std::fprintf(stderr, "fuzz_seeds: no fuzzer named %s\n", argv[1]);
        return 2;
    }
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        const std::string path = std::string(argv[2]) + "/seed-" + std::to_string(i);
        std::ofstream file(path, std::ios::binary);
        if (!(file << seeds[i]) || !file.flush()) {
            std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace tavrel

int main(int argc, char **argv) {
    return tavrel::runProgram(argc, argv);
}
