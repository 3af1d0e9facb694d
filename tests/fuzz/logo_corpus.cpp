// Writes the runner's image fixtures into a folder, as the logo fuzzer's seeds.
#include "tests/runner/logo_images.h"

#include <cstdio>
#include <string>

namespace tavrel {

int runProgram(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: logo_corpus FOLDER\n");
        return 2;
    }
    for (const NamedImage &seed : logoImageSeeds()) {
        const std::string path = std::string(argv[1]) + "/" + seed.name;
        if (!writeImageFile(path, seed.bytes)) {
            std::fprintf(stderr, "logo_corpus: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace tavrel

int main(int argc, char **argv) {
    return tavrel::runProgram(argc, argv);
}
