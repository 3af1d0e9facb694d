// The same cases timed with std::chrono, for the 32-bit build under Wine.
//   compositing_bench_win32 [seconds per case, default 1]
// Each case runs in batches of about a tenth of that time; the cases take turns batch by batch,
// so that a slow moment of the machine hits all of them alike, and each keeps its best batch.
#include "bench/bench_cases.h"
#include "bench/bench_summary.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace tavrel {

namespace {

constexpr int kRounds = 10;

double secondsFor(const BenchCase &c, long runs) {
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < runs; ++i)
        c.run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long runsPerBatch(const BenchCase &c, double batchSeconds) {
    long runs = 1;
    while (secondsFor(c, runs) < batchSeconds && runs < (1L << 24))
        runs *= 2;
    return runs;
}

} // namespace

int runProgram(int argc, char **argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
    const std::vector<BenchCase> cases = benchCases();
    std::vector<long> runs;
    std::vector<double> best(cases.size(), 1e300);
    for (const BenchCase &c : cases)
        runs.push_back(runsPerBatch(c, seconds / kRounds));
    for (int round = 0; round < kRounds; ++round)
        for (std::size_t i = 0; i < cases.size(); ++i)
            best[i] = std::min(best[i], secondsFor(cases[i], runs[i]));

    std::vector<BenchResult> results;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        results.push_back({&cases[i], cases[i].items * static_cast<double>(runs[i]) / best[i]});
        std::printf("%-40s %14.0f items/s\n", cases[i].name().c_str(),
                    results.back().itemsPerSecond);
    }
    printSummary(results, std::cout);
    return 0;
}

} // namespace tavrel

int main(int argc, char **argv) {
    return tavrel::runProgram(argc, argv);
}
