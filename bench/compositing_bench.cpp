// Google Benchmark over every case, then the summary table with the ratios.
#include "bench/bench_cases.h"
#include "bench/bench_summary.h"

#include <benchmark/benchmark.h>

#include <iostream>
#include <map>

namespace tavrel {

namespace {

// Passes every run to the console and keeps its rate for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    // Keeps pointers to the elements, so the vector must outlive the reporter and must not be
    // resized.
    explicit SummaryReporter(const std::vector<BenchCase> &cases) {
        for (const BenchCase &c : cases)
            byName_[c.name()] = &c;
    }
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // Leaves out failed runs and the aggregate rows, such as mean and median, that
            // repetitions add.
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            // The function name is the name as registered, without the suffixes the library adds
            // for run options, so it matches BenchCase::name().
            const auto c = byName_.find(run.run_name.function_name);
            const auto rate = run.counters.find("items_per_second");
            if (c != byName_.end() && rate != run.counters.end())
                results_.push_back({c->second, rate->second.value});
        }
    }
    const std::vector<BenchResult> &results() const { return results_; }

  private:
    std::map<std::string, const BenchCase *> byName_;
    std::vector<BenchResult> results_;
};

} // namespace

int runProgram(int argc, char **argv) {
    // Removes the flags the library knows from argv, so whatever remains is reported as an error.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The registered closures, the reporter and its results all refer to these elements, so the
    // vector has to live until the summary is printed.
    const std::vector<BenchCase> cases = benchCases();
    for (const BenchCase &c : cases) {
        benchmark::RegisterBenchmark(c.name().c_str(), [&c](benchmark::State &state) {
            for (auto _ : state) {
                c.run();
                // Makes the compiler treat the pixels as read, so it cannot drop the writes.
                benchmark::ClobberMemory();
            }
            // The library divides this total by the measured time: 1000 iterations of 226 frames
            // in 0.5 s give 452000 items/s.
            state.counters["items_per_second"] = benchmark::Counter(
                c.items * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        });
    }
    SummaryReporter reporter(cases);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter.results(), std::cout);
    benchmark::Shutdown();
    return 0;
}

} // namespace tavrel

int main(int argc, char **argv) {
    return tavrel::runProgram(argc, argv);
}
