#include "kernels/traced_sweep.h"

#include <algorithm>
#include <utility>

namespace conicarr::detail {

namespace {

// The empty ray, also the one after the last direction.
void clearRay(RayCells& ray)
{
    std::fill(std::begin(ray.slot), std::end(ray.slot), noCell);
    ray.count = 0;
}

// The slots past the samples on the screen hold noCell: the trace writes
// nothing else past count, so only those the buffer's last ray held past
// it are cleared. Those before firstSweptSample keep the noCell of
// clearRay, as no trace writes them.
void traceRay(const VectorUnit& unit, Direction dir, int count, RayCells& ray)
{
    unit.trace(dir, count, ray);
    if (ray.count > count)
        std::fill(sampleCells(ray) + count, sampleCells(ray) + ray.count, noCell);
    ray.count = count;
}

}  // namespace

void tracedSweep(const VectorUnit& unit, ConicTables& tables, const DirectionTable& directions,
                 const DirectionDone& swept)
{
    RayCells buffers[2];
    RayCells* ray = &buffers[0];
    RayCells* next = &buffers[1];
    clearRay(*ray);
    clearRay(*next);
    SampleNumber kept[keptSlots];
    const std::uint8_t* depth = conicSampleSeries.depth.data();

    int count = samplesOnScreen(directions[0]);
    traceRay(unit, directions[0], count, *ray);
    for (int a = 0; a < directionCount; ++a) {
        if (a + 1 < directionCount) {
            const Direction dir = directions[static_cast<std::size_t>(a) + 1];
            count = samplesOnScreenNear(dir, count);
            traceRay(unit, dir, count, *next);
        } else {
            clearRay(*next);
        }
        const int n = unit.keep(*ray, *next, kept);
        const CellIndex* cells = sampleCells(*ray);
        const std::uint8_t angle = angleIndexOf(a);
        for (int i = 0; i < n; ++i) {
            // Both loads before the byte stores, which may alias anything.
            const SampleNumber k = kept[i];
            const CellIndex c = cells[k];
            const std::uint8_t d = depth[k];
            tables.angle[c] = angle;
            tables.depth[c] = d;
        }
        reportDirection(swept, a);
        std::swap(ray, next);
    }
}

}  // namespace conicarr::detail
