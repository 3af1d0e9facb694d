// Writes the seed corpus of one fuzzer into a folder: fuzz_seeds script|parser|compositing FOLDER.
#include "compositing_case.h"
#include "script_case.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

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

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds script|parser|compositing FOLDER\n");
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
