// The sweep of the vector kernels. Each direction is traced into a buffer
// of 16-bit cell indices before the one before it is stamped, so that the
// stamp can leave out every write that a later one is certain to overwrite.
// That is the skipping rule, the same for every vector unit:
//
//   sample k of direction a is left out when its cell is the cell of
//   sample k + 1 of a, or of sample k or k - 1 of direction a + 1.
//
// Each of those writes comes later in sweep order and lands in the same
// cell, so the last write to every cell is among those kept, and the kept
// writes are made in sweep order: the tables are those of the full sweep.
//
// A vector unit (avx512_unit.cpp, avx2_unit.cpp, sse41_unit.cpp, neon_unit.cpp,
// wasm_simd_unit.cpp) brings
// only the instructions: the trace of a ray and the rule's three compares a
// vector at a time. The order of the work, the buffers and the writes are
// here, once.
#pragma once

#include <array>
#include <cstdint>

#include "kernels/sweep_kernel.h"

namespace conicarr::detail {

// noCell, above every index, marks a slot without a sample.
inline constexpr CellIndex noCell = 0xFFFF;
static_assert(tableCells <= noCell);

// The cell index of each swept sample on the screen, in sample order, with
// noCell in every slot before the first and after the last: the padding lets
// a whole vector of the widest unit's 32 samples, and its neighbours one
// sample either side, be read.
inline constexpr int widestVector = 32;
inline constexpr int raySlots = 1056;
static_assert(raySlots >= vectorSlots + samplesPerDirection + 1 + widestVector);

struct RayCells {
    alignas(32) CellIndex slot[raySlots];
    int count;  // samples on the screen: always a prefix of the series
};

// Sample k's cell is sampleCells(ray)[k] for k from firstSweptSample up;
// every other slot, [count] and [firstSweptSample - 1] among them, holds
// noCell.
inline CellIndex* sampleCells(RayCells& ray)
{
    return ray.slot + vectorSlots;
}
inline const CellIndex* sampleCells(const RayCells& ray)
{
    return ray.slot + vectorSlots;
}

// The radii of a ray's last, partial vector: a unit traces it whole and
// discards the lanes past the screen's edge, so it reads up to a whole
// vector past the last sample. Where that would pass the series' end the
// radii come from its last widestVector samples followed by as many copies
// of the last, 512 bytes rather than a padded copy of the whole series.
struct TailRadii {
    std::array<double, 2 * widestVector> radius;
};
constexpr TailRadii tailRadiiOf(const SampleSeries& series)
{
    TailRadii tail{};
    for (int i = 0; i < 2 * widestVector; ++i)
        tail.radius[static_cast<std::size_t>(i)] = series.radius[static_cast<std::size_t>(
            samplesPerDirection - widestVector + (i < widestVector ? i : widestVector - 1))];
    return tail;
}
inline constexpr TailRadii tailRadii = tailRadiiOf(conicSampleSeries);

// The radii from sample k, lanes of them readable.
inline const double* tracedRadii(int k, int lanes)
{
    if (k + lanes <= samplesPerDirection)
        return conicSampleSeries.radius.data() + k;
    return tailRadii.radius.data() + (k - (samplesPerDirection - widestVector));
}

// For an 8-bit mask of kept samples, the lanes that hold them, in order,
// and how many: the table that turns a vector unit's compare into the list
// of writes without a branch per sample.
struct LaneCompaction {
    std::uint8_t lane[256][8];
    std::uint8_t count[256];
};
constexpr LaneCompaction laneCompaction()
{
    LaneCompaction table{};
    for (int mask = 0; mask < 256; ++mask) {
        int n = 0;
        for (int lane = 0; lane < 8; ++lane)
            if (mask & (1 << lane))
                table.lane[mask][n++] = static_cast<std::uint8_t>(lane);
        table.count[mask] = static_cast<std::uint8_t>(n);
    }
    return table;
}
inline constexpr LaneCompaction keptLanes = laneCompaction();

// The kept samples of one direction: their numbers k, in order; room for
// a whole vector's stores past the last.
using SampleNumber = std::uint16_t;
inline constexpr int keptSlots = samplesPerDirection + 2 * vectorSlots;

struct VectorUnit {
    // Fills the ray with the cells of the samples firstSweptSample to
    // count - 1 of dir, in the sweep's own arithmetic, and the rest of the
    // last vector it writes with noCell (the radii's padding lets it read
    // past).
    void (*trace)(Direction dir, int count, RayCells& ray);
    // Lists, in order, the samples of ray the rule keeps, next being the
    // following direction's ray; returns how many.
    int (*keep)(const RayCells& ray, const RayCells& next, SampleNumber* kept);
};

// The vector kernels' sweep: every direction traced, kept and stamped in
// order.
void tracedSweep(const VectorUnit& unit, ConicTables& tables, const DirectionTable& directions,
                 const DirectionDone& swept);

// tracedSweep with the unit fixed, as a SweepKernel's sweep.
template <const VectorUnit& unit>
void tracedSweepWith(ConicTables& tables, const DirectionTable& directions, const DirectionDone& swept)
{
    tracedSweep(unit, tables, directions, swept);
}

}  // namespace conicarr::detail
