// buildConicTables, and its portable kernel, against the straightforward
// sweep, in one run, with the ratios of their medians at the end. None
// reports its progress.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>

#include <conicarr/conic_generator.h>
#include <conicarr/conic_tables.h>
#include "direction_sweep.h"
#include "reference_sweep.h"

using namespace conicarr;

namespace {

ConicTables tables;

void BM_buildConicTables(benchmark::State& state)
{
    for (auto _ : state) {
        buildConicTables(tables);
        benchmark::DoNotOptimize(tables);
    }
}

void BM_portableKernel(benchmark::State& state)
{
    for (auto _ : state) {
        buildConicTablesWith(portableKernel, tables, {});
        benchmark::DoNotOptimize(tables);
    }
}

void BM_referenceSweep(benchmark::State& state)
{
    for (auto _ : state) {
        referenceSweep(tables);
        benchmark::DoNotOptimize(tables);
    }
}

// The inner cells alone, for inner radii around the one in use; the cells
// counted per call.
void BM_innerCells(benchmark::State& state)
{
    const double radius = static_cast<double>(state.range(0));
    const DirectionTable directions = sweepDirections();
    for (auto _ : state) {
        stampInnerCells(tables, directions, radius);
        benchmark::DoNotOptimize(tables);
    }
    int cells = 0;
    for (int y = 0; y < screenRows; ++y)
        for (int x = 0; x < screenColumns; ++x)
            cells += isInnerCell(x, y, radius);
    state.counters["cells"] = cells;
    state.counters["ns_per_cell"] = benchmark::Counter(static_cast<double>(cells) * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_buildConicTables)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_portableKernel)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_referenceSweep)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_innerCells)->Arg(12)->Arg(24)->Arg(32)->Arg(40)->Unit(benchmark::kMicrosecond);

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
    referenceSweep(reference);
    buildConicTables(tables);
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

    const auto plain = reporter.medians.find("BM_referenceSweep");
    struct Target { const char* benchmark; const char* label; double speedUp; };
    for (const Target t : {Target{"BM_buildConicTables", "buildConicTables", 5},
                           Target{"BM_portableKernel", "portable kernel", 3}}) {
        const auto fast = reporter.medians.find(t.benchmark);
        if (fast != reporter.medians.end() && plain != reporter.medians.end() && fast->second > 0)
            std::printf("%s: %.2fx faster than the straightforward sweep (medians %.0f us, %.0f us; target %.0fx)\n",
                        t.label, plain->second / fast->second, fast->second, plain->second, t.speedUp);
    }
    return 0;
}
