// The straightforward sweep as a demo coder would write it for speed: the
// 1003 radii and depth bytes computed once, not walked afresh for every
// direction, and each direction stopped at its first sample off the screen
// instead of bounds-testing every sample (the samples on the screen are a
// prefix of the series, which the kernel check confirms for every
// direction). The same arithmetic as the definition, so the same tables;
// the benchmark checks that before timing it. buildConicTables is measured
// against this as well as against the definition.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <conicarr/conic_tables.h>
#include "internal/straightforward_sweep.h"

using namespace conicarr;

namespace {

constexpr int samples = 1003;

struct Series {
    std::array<double, samples> radius;
    std::array<std::uint8_t, samples> depth;
};

Series makeSeries()
{
    Series series{};
    float r = 1.0f;
    float d = 0.0f;
    for (int k = 0; r < 200.0f; ++k) {
        series.radius[static_cast<std::size_t>(k)] = r;
        series.depth[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(d);
        d = d + 0.2f;
        r = static_cast<float>(static_cast<double>(r) * 1.0053);
    }
    return series;
}

void demoSweep(ConicTables& tables, const Series& series)
{
    for (int a = 0; a < 2048; ++a) {
        const double theta = (static_cast<double>(a) * 3.14159265) * 0.0009765625;
        const double sine = std::sin(theta);
        const double cosine = std::cos(theta);
        const auto angle = static_cast<std::uint8_t>(static_cast<float>(a) * 0.125f);
        for (int k = 0; k < samples; ++k) {
            const double r = series.radius[static_cast<std::size_t>(k)];
            const int x = static_cast<int>(sine * r + 160.0);
            const int y = static_cast<int>(cosine * r + 100.0);
            if (static_cast<unsigned>(x) >= screenColumns || static_cast<unsigned>(y) >= screenRows)
                break;
            tables.angle[cellIndex(x, y)] = angle;
            tables.depth[cellIndex(x, y)] = series.depth[static_cast<std::size_t>(k)];
        }
    }
}

ConicTables demoTables;

void BM_demoSweep(benchmark::State& state)
{
    static ConicTables reference;
    detail::straightforwardSweep(reference);
    demoSweep(demoTables, makeSeries());
    if (std::memcmp(&demoTables, &reference, sizeof reference) != 0) {
        state.SkipWithError("the demo sweep's tables differ from the straightforward sweep's");
        return;
    }
    for (auto _ : state) {
        demoSweep(demoTables, makeSeries());
        benchmark::DoNotOptimize(demoTables);
    }
}

}  // namespace

BENCHMARK(BM_demoSweep)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);
