#pragma once

#include "bench/bench_cases.h"

#include <ostream>
#include <vector>

namespace tavrel {

struct BenchResult {
    const BenchCase *benchCase; // an element of the vector from benchCases()
    double itemsPerSecond;
};

// A Markdown table, one line per kernel and scene: each kernel set's rate and its speed-up over
// plain; for the copy, memcpy's rate and how long the fastest set takes against it.
void printSummary(std::vector<BenchResult> results, std::ostream &out);

} // namespace tavrel
