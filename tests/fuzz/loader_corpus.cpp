// Writes the loader's test fixtures into a folder, as the fuzzer's seeds.
#include "tests/loader/loader_cases.h"

#include <cstdio>
#include <string>

namespace tavrel {

// Returns 2 on a wrong argument count and 1 at the first file that fails, leaving the seeds
// already written in place.
int runProgram(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: loader_corpus FOLDER\n");
        return 2;
    }
    const std::vector<LoaderCase> cases = loaderCases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The number is the case's position, so the third becomes seed-2.bmp, and a case inserted
        // earlier renames those after it.
        const std::string path = std::string(argv[1]) + "/seed-" + std::to_string(i) + ".bmp";
        if (!writeFile(path, cases[i].file)) {
            std::fprintf(stderr, "loader_corpus: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace tavrel

int main(int argc, char **argv) {
    return tavrel::runProgram(argc, argv);
}
