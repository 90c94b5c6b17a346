#include "direction_sweep.h"

#include <algorithm>

void clearDirection(DirectionCells& ray)
{
    std::fill(std::begin(ray.slot), std::end(ray.slot), noCell);
    ray.count = 0;
}

void finishDirection(DirectionCells& ray, int count)
{
    std::fill(ray.slot, sampleCells(ray), noCell);
    std::fill(sampleCells(ray) + count, std::end(ray.slot), noCell);
    ray.count = count;
}

// Rounding is monotone, so along a ray the column and the row each move away
// from the centre without turning back: the samples on the screen are a
// prefix of the series. Sample 0, at radius 1, is always on it.
int samplesOnScreen(Direction dir)
{
    const auto& radius = conicSampleSeries.radius;
    int on = 1;                     // sample on - 1 is on the screen
    int off = samplesPerDirection;  // sample off is not, or is past the end
    while (on < off) {
        const int mid = on + (off - on) / 2;
        if (onScreen(sampleCell(dir, radius[mid])))
            on = mid + 1;
        else
            off = mid;
    }
    return on;
}

namespace {

void tracePortable(Direction dir, DirectionCells& out)
{
    const int count = samplesOnScreen(dir);
    CellIndex* cells = sampleCells(out);
    for (int k = 0; k < count; ++k) {
        const Cell c = sampleCell(dir, conicSampleSeries.radius[k]);
        cells[k] = static_cast<CellIndex>(cellIndex(c.x, c.y));
    }
    finishDirection(out, count);
}

void stampPortable(ConicTables& tables, const DirectionCells& ray, const DirectionCells& next,
                   std::uint8_t angleIndex)
{
    const CellIndex* cells = sampleCells(ray);
    const CellIndex* later = sampleCells(next);
    for (int k = 0; k < ray.count; ++k) {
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
