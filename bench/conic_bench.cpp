// buildConicTables against the straightforward sweep, in one run, with the
// ratio of their medians at the end. Neither writes its dots: both get a
// console in its failed state.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>

#include "conic_tables.h"
#include "direction_sweep.h"
#include "reference_sweep.h"

namespace {

ConicTables tables;

void BM_buildConicTables(benchmark::State& state)
{
    ConsoleStream silent{};
    for (auto _ : state) {
        buildConicTables(tables, silent);
        benchmark::DoNotOptimize(tables);
    }
}

void BM_portableKernel(benchmark::State& state)
{
    ConsoleStream silent{};
    for (auto _ : state) {
        buildConicTablesWith(portableKernel, tables, silent);
        benchmark::DoNotOptimize(tables);
    }
}

void BM_referenceSweep(benchmark::State& state)
{
    ConsoleStream silent{};
    for (auto _ : state) {
        referenceSweep(tables, silent);
        benchmark::DoNotOptimize(tables);
    }
}

BENCHMARK(BM_buildConicTables)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_portableKernel)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_referenceSweep)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);

// The console report, keeping each benchmark's median on the side.
struct MedianReporter : benchmark::ConsoleReporter {
    MedianReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    std::map<std::string, double> medians;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

// The comparison means nothing unless both build the same tables.
bool sweepsAgree()
{
    static ConicTables reference;
    ConsoleStream silent{};
    referenceSweep(reference, silent);
    buildConicTables(tables, silent);
    return std::memcmp(&reference, &tables, sizeof tables) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!sweepsAgree()) {
        std::fprintf(stderr, "conic_bench: the reference sweep and buildConicTables differ\n");
        return 1;
    }
    std::printf("kernel: %s\n", bestSweepKernel().name);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto fast = reporter.medians.find("BM_buildConicTables");
    const auto plain = reporter.medians.find("BM_referenceSweep");
    if (fast != reporter.medians.end() && plain != reporter.medians.end() && fast->second > 0)
        std::printf("buildConicTables: %.2fx faster than the straightforward sweep (medians %.0f us, %.0f us; target 3x)\n",
                    plain->second / fast->second, fast->second, plain->second);
    return 0;
}
