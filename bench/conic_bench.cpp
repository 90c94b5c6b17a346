// buildConicTables, and its portable kernel, against the straightforward
// sweep, in one run, with the ratios of their medians at the end. None
// reports its progress.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>

#include <conicarr/conic_generator.h>
#include <conicarr/conic_tables.h>
#include "cpu_features.h"
#include "cpu_probe.h"
#include "draw_tunnel_bench.h"
#include "directions/direction_table.h"
#include "inner_cells/inner_cells.h"
#include "internal/kernel_lists.h"
#include "internal/straightforward_sweep.h"

using namespace conicarr;
using namespace conicarr::detail;

namespace {

ConicTables tables;

void BM_buildConicTables(benchmark::State& state)
{
    for (auto _ : state) {
        buildConicTables(tables);
        benchmark::DoNotOptimize(tables);
    }
}

// The portable kernel with the one-at-a-time solver: what a processor with
// neither vector kernel nor AVX2 gets.
void BM_portableKernel(benchmark::State& state)
{
    for (auto _ : state) {
        buildTables(portableKernel, oneAtATimeSolver, tables);
        benchmark::DoNotOptimize(tables);
    }
}

void BM_straightforwardSweep(benchmark::State& state)
{
    for (auto _ : state) {
        straightforwardSweep(tables);
        benchmark::DoNotOptimize(tables);
    }
}

// The inner cells alone, for inner radii around the one in use, by the
// best solver and one cell at a time; the cells counted per call.
void innerCells(benchmark::State& state, const InnerCellSolver& solver)
{
    const double radius = static_cast<double>(state.range(0));
    const DirectionTable directions = makeDirectionTable();
    for (auto _ : state) {
        stampInnerCells(tables, directions, radius, solver);
        benchmark::DoNotOptimize(tables);
    }
    int cells = 0;
    for (int y = 0; y < screenRows; ++y)
        for (int x = 0; x < screenColumns; ++x)
            cells += isInnerCell(x, y, radius);
    state.counters["cells"] = cells;
    state.counters["ns_per_cell"] = benchmark::Counter(static_cast<double>(cells) *
                                                           static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_innerCells(benchmark::State& state)
{
    innerCells(state, bestInnerCellSolver());
}

// The direction table as buildConicTables makes it (four at a time where
// AVX2 runs), and one direction at a time.
void BM_directionTable(benchmark::State& state)
{
    for (auto _ : state) {
        DirectionTable directions = makeDirectionTable();
        benchmark::DoNotOptimize(directions);
    }
}
void BM_directionTableOneAtATime(benchmark::State& state)
{
    for (auto _ : state) {
        DirectionTable directions;
        fillDirectionTable(directions);
        benchmark::DoNotOptimize(directions);
    }
}
#if CONIC_HAS_LIBGCC_CPU_MODEL
// The CPU probe the kernels used to take, libgcc's (__builtin_cpu_init runs
// its whole cpuid survey, once a process, before main), against the
// library's own, which asks only the leaves the kernels need. Where cpuid
// traps to a hypervisor the difference is what every run of conicarr saves.
// libgcc's survey is rerun by clearing the vendor it checks first.
extern "C" {
extern struct {
    unsigned vendor, type, subtype, features[1];
} __cpu_model;
int __cpu_indicator_init();
}
void BM_cpuProbeCompilerRuntime(benchmark::State& state)
{
    for (auto _ : state) {
        __cpu_model.vendor = 0;
        benchmark::DoNotOptimize(__cpu_indicator_init());
    }
}
BENCHMARK(BM_cpuProbeCompilerRuntime)->Unit(benchmark::kMicrosecond);
#endif
void BM_cpuProbeOwn(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(probeCpuFeatures());
}
BENCHMARK(BM_cpuProbeOwn)->Unit(benchmark::kMicrosecond);
// The C library's answer, where it keeps one, which the library takes.
void BM_cpuProbeCLibrary(benchmark::State& state)
{
    unsigned features = 0;
    if (!cLibraryCpuFeatures(features)) {
        state.SkipWithError("the C library keeps no answer here");
        return;
    }
    for (auto _ : state) {
        cLibraryCpuFeatures(features);
        benchmark::DoNotOptimize(features);
    }
}
BENCHMARK(BM_cpuProbeCLibrary)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_directionTable)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_directionTableOneAtATime)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);
void BM_innerCellsOneAtATime(benchmark::State& state)
{
    innerCells(state, oneAtATimeSolver);
}

BENCHMARK(BM_buildConicTables)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_portableKernel)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_straightforwardSweep)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_innerCells)->Arg(12)->Arg(24)->Arg(30)->Arg(32)->Arg(40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_innerCellsOneAtATime)->Arg(30)->Arg(32)->Unit(benchmark::kMicrosecond);

// The console report, keeping each benchmark's median on the side.
struct MedianReporter : benchmark::ConsoleReporter {
    MedianReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    std::map<std::string, double> medians;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)] =
                    run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

// The comparison means nothing unless both build the same tables.
bool sweepsAgree()
{
    static ConicTables reference;
    straightforwardSweep(reference);
    buildConicTables(tables);
    return std::memcmp(&reference, &tables, sizeof tables) == 0;
}

// The first call in a fresh process, as conicarr makes it: tables never
// touched, caches and the branch predictor cold. One process a sample, so
// the median of many is printed by the parent.
ConicTables coldTables;

double coldCallMicroseconds()
{
    const auto start = std::chrono::steady_clock::now();
    buildConicTables(coldTables);
    const auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(coldTables);
    return std::chrono::duration<double, std::micro>(end - start).count();
}

// Runs this program with the option count times; the median of what they print.
double childMedian(const char* option, int count);
double coldMedian(int count)
{
    return childMedian("--cold-call", count);
}

double childMedian(const char* option, int count)
{
    std::vector<double> times;
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return 0;
    const std::string self(path, static_cast<std::size_t>(n));
    for (int i = 0; i < count; ++i) {
        std::FILE* child = popen((self + " " + option).c_str(), "r");
        double t = 0;
        if (child != nullptr && std::fscanf(child, "%lf", &t) == 1)
            times.push_back(t);
        if (child != nullptr)
            pclose(child);
    }
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--cold-call") == 0) {
        std::printf("%.1f\n", coldCallMicroseconds());
        return 0;
    }

    if (!sweepsAgree()) {
        std::fprintf(stderr, "conic_bench: the straightforward sweep and buildConicTables differ\n");
        return 1;
    }
    std::printf("kernel: %s\n", bestSweepKernel().name);
    // Each vector kernel this processor supports, with the inner cells, as
    // BM_kernel/NAME. The 128-bit ones ask for the one-at-a-time solver, as
    // NEON's processors have only that one: they measure what NEON can be
    // expected to earn, which cannot be timed here. The others ask for the
    // best solver here.
    for (const SweepKernel* kernel : supportedKernels()) {
        if (kernel == &portableKernel)
            continue;
        const InnerCellSolver* solver = &bestInnerCellSolver();
#if CONIC_BUILDS_SSE41
        if (kernel == &sse41Kernel)
            solver = &oneAtATimeSolver;
#endif
        benchmark::RegisterBenchmark((std::string("BM_kernel/") + kernel->name).c_str(),
                                     [kernel, solver](benchmark::State& state) {
                                         for (auto _ : state) {
                                             buildTables(*kernel, *solver, tables);
                                             benchmark::DoNotOptimize(tables);
                                         }
                                     })
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(15)
            ->ReportAggregatesOnly(true);
    }
    registerTunnelPathBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto warm = reporter.medians.find("BM_buildConicTables");
    if (warm != reporter.medians.end())
        std::printf("buildConicTables, first call in a fresh process: %.0f us (median of 31), warm: %.0f us\n",
                    coldMedian(31), warm->second);

    const auto plain = reporter.medians.find("BM_straightforwardSweep");
    const auto portable = reporter.medians.find("BM_portableKernel");
    struct Target {
        std::string benchmark, label;
        double speedUp;
    };
    std::vector<Target> targets{{"BM_buildConicTables", "buildConicTables", 12},
                                {"BM_portableKernel", "portable kernel", 3}};
    for (const SweepKernel* kernel : supportedKernels())
        if (kernel != &portableKernel)
            targets.push_back({std::string("BM_kernel/") + kernel->name, std::string(kernel->name) + " kernel", 0});
    for (const Target& t : targets) {
        const auto fast = reporter.medians.find(t.benchmark);
        if (fast == reporter.medians.end() || plain == reporter.medians.end() || fast->second <= 0)
            continue;
        std::printf("%s: %.2fx faster than the straightforward sweep (medians %.0f us, %.0f us", t.label.c_str(),
                    plain->second / fast->second, fast->second, plain->second);
        if (t.speedUp > 0)
            std::printf("; target %.0fx", t.speedUp);
        if (t.speedUp == 0 && portable != reporter.medians.end())
            std::printf("; %.2fx the portable kernel", portable->second / fast->second);
        std::printf(")\n");
    }
    // The fair baseline: the straightforward sweep written for speed
    // (demo_sweep.cpp), the radii once and no bounds test past the screen.
    const auto build = reporter.medians.find("BM_buildConicTables");
    const auto demo = reporter.medians.find("BM_demoSweep");
    if (build != reporter.medians.end() && demo != reporter.medians.end() && build->second > 0)
        std::printf("buildConicTables: %.2fx faster than the demo sweep (medians %.0f us, %.0f us)\n",
                    demo->second / build->second, build->second, demo->second);
    printTunnelSummary(reporter.medians);
    return 0;
}
