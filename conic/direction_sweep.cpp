#include "direction_sweep.h"

#include <algorithm>
#include <cmath>

void clearDirection(DirectionCells& ray)
{
    std::fill(std::begin(ray.slot), std::end(ray.slot), noCell);
    ray.count = 0;
}

void finishDirection(DirectionCells& ray, int count)
{
    std::fill(sampleCells(ray) + count, std::end(ray.slot), noCell);
    ray.count = count;
}

// Rounding is monotone, so along a ray the column and the row each move away
// from the centre without turning back: the samples on the screen are a
// prefix of the series. Sample 0, at radius 1, is always on it. The ray
// leaves the screen near radius `exit`; the sample count there, from the
// series' growth, is a guess that the exact test then corrects.
int samplesOnScreen(Direction dir)
{
    const auto& radius = conicSampleSeries.radius;
    const auto onScreenAt = [&](int k) { return onScreen(sampleCell(dir, radius[k])); };
    // Columns 0 to 319 hold positions above -1 and below 320; rows likewise.
    const auto limit = [](double perUnit, double ahead, double behind) {
        return perUnit > 0 ? ahead / perUnit : perUnit < 0 ? behind / -perUnit : HUGE_VAL;
    };
    const double exit = std::min(limit(dir.sine, screenColumns - centreColumn, centreColumn + 1),
                                 limit(dir.cosine, screenRows - centreRow, centreRow + 1));
    const double guess = std::log(exit) / std::log(radiusGrowth);
    int on = static_cast<int>(std::clamp(guess, 1.0, double{samplesPerDirection}));
    while (on < samplesPerDirection && onScreenAt(on))
        ++on;
    while (on > 1 && !onScreenAt(on - 1))
        --on;
    return on;
}

namespace {

void tracePortable(Direction dir, DirectionCells& out)
{
    const int count = samplesOnScreen(dir);
    CellIndex* cells = sampleCells(out);
    for (int k = firstSweptSample; k < count; ++k)
        cells[k] = sampleCellIndex(dir, conicSampleSeries.radius[k]);
    finishDirection(out, count);
}

void stampPortable(ConicTables& tables, const DirectionCells& ray, const DirectionCells& next,
                   std::uint8_t angleIndex)
{
    const CellIndex* cells = sampleCells(ray);
    const CellIndex* later = sampleCells(next);
    for (int k = firstSweptSample; k < ray.count; ++k) {
        const CellIndex c = cells[k];
        if (c != cells[k + 1] && c != later[k] && c != later[k - 1]) {
            tables.angle[c] = angleIndex;
            tables.depth[c] = conicSampleSeries.depth[k];
        }
    }
}

}  // namespace

const SweepKernel portableKernel{"portable", tracePortable, stampPortable};

const SweepKernel& bestSweepKernel()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (avx2Kernel && __builtin_cpu_supports("avx2"))
        return *avx2Kernel;
#endif
    return portableKernel;
}
