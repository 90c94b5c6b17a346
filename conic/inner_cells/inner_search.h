// The inner cells' search, its shared parts: the cells and their spans,
// the tables the search reads, and the way one is set. The search itself is
// in inner_cells.cpp, which says why it is exact; four_at_a_time_avx2.cpp
// takes its first step four cells at a time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <numbers>

#include "geometry.h"
#include "inner_cells/inner_cells.h"

namespace conicarr::detail::inner {

// The margin by which the search widens every range (inner_cells.cpp says
// why it is enough), a full turn, and the angle between directions.
inline constexpr double margin = 1e-9;
inline constexpr double turn = 2 * std::numbers::pi;
inline constexpr double step = piApprox * angleScale;

// The cell at column x, row y holds the positions that truncate to (x, y):
// [x, x + 1) x [y, y + 1), except that truncation toward zero gives column 0
// and row 0 twice that width, from -1. Its spans relative to the centre are
// u (columns) and v (rows).
struct Span {
    double lo, hi;
};
struct InnerCell {
    int x, y;
    Span u, v;
};

inline Span positions(int i, double centre)
{
    return Span{(i == 0 ? -1.0 : i) - centre, i + 1 - centre};
}

// The angle from +v toward +u of a point (au, av) of the first quadrant:
// the arctangent of t in [0, 1] by its classic odd polynomial of degree 9,
// within 1.15e-5 rad (sampled at 200,001 points), then the octant.
constexpr double quarterAngle(double au, double av)
{
    if (au == 0 && av == 0)
        return 0;
    const double t = std::min(au, av) / std::max(au, av);
    const double t2 = t * t;
    const double angle = t * (0.9998660 + t2 * (-0.3302995 + t2 * (0.1801410 + t2 * (-0.0851330 + t2 * 0.0208351))));
    return au > av ? std::numbers::pi / 2 - angle : angle;
}

// Near the centre every corner is a lattice point, so there its angle is
// looked up, in 64ths of a direction step: a division and a polynomial
// less on the way to each cell's answer. Corners up to 32 from the centre
// on both axes, those of every inner cell out to 30 px.
inline constexpr int quarterReach = 32;
inline constexpr double quarterUnit = step / 64;
struct QuarterAngles {
    std::uint16_t angle[quarterReach + 1][quarterReach + 1];
};
constexpr QuarterAngles quarterAngles()
{
    QuarterAngles table{};
    for (int u = 0; u <= quarterReach; ++u)
        for (int v = 0; v <= quarterReach; ++v)
            table.angle[u][v] = static_cast<std::uint16_t>(quarterAngle(u, v) / quarterUnit + 0.5);
    return table;
}
inline constexpr QuarterAngles latticeAngles = quarterAngles();

// lastAtMost(r): the highest sample k with radius[k] <= r, or -1. A radius
// from 1 to 64 falls in one of 1024 buckets an octave, by the top ten bits
// of its mantissa; a bucket is narrower than the series' growth of 0.53%,
// so it holds at most one sample. The table gives the last sample below
// the bucket, and one comparison with the next settles r exactly.
inline constexpr int bucketBits = 10;
inline constexpr int octaves = 6;
inline constexpr std::uint64_t octaveOne = std::uint64_t{1023} << bucketBits;  // the bucket bits of 1.0
static_assert(radiusGrowth > 1.0 + 1.0 / (1 << bucketBits), "a bucket holds at most one sample");

constexpr int bucketOf(double r)
{
    return static_cast<int>((bitCast<std::uint64_t>(r) >> (52 - bucketBits)) - octaveOne);
}

struct RadiusBuckets {
    std::int16_t lastBelow[octaves << bucketBits];
};
constexpr RadiusBuckets radiusBuckets()
{
    RadiusBuckets table{};
    const auto& radius = conicSampleSeries.radius;
    int k = -1;
    for (int b = 0; b < (octaves << bucketBits); ++b) {
        // The bucket's lowest radius: its bits with the rest of the mantissa 0.
        const double low = bitCast<double>((static_cast<std::uint64_t>(b) + octaveOne) << (52 - bucketBits));
        while (k + 1 < samplesPerDirection && radius[static_cast<std::size_t>(k) + 1] < low)
            ++k;
        table.lastBelow[b] = static_cast<std::int16_t>(k);
    }
    return table;
}
inline constexpr RadiusBuckets buckets = radiusBuckets();

struct Sample {
    int direction, k;
};

// Sets the cell to the values of the sweep's last write there.
inline void stampCell(ConicTables& tables, const InnerCell& cell, Sample last)
{
    tables.angle[cellIndex(cell.x, cell.y)] = angleIndexOf(last.direction);
    tables.depth[cellIndex(cell.x, cell.y)] = conicSampleSeries.depth[static_cast<std::size_t>(last.k)];
}

// The last write the sweep makes to the cell, by the full search: the
// highest candidate direction with a sample in it, and that direction's
// last sample there. False only if no sample reaches the cell, which the
// search's ranges rule out (inner_cells.cpp).
bool lastSampleIn(const InnerCell& cell, const DirectionTable& directions, const DirectionTable& inverses,
                  Sample& last);

// The reciprocals of each direction's sine and cosine, which the search
// multiplies by where the sweep would divide.
DirectionTable inverseDirections(const DirectionTable& directions);

// The inner cells first to last of row y, all on one side of the centre
// column.
struct RowCells {
    int y;
    Span v;
    int first, last;
};

inline InnerCell rowCell(const RowCells& row, int x)
{
    return InnerCell{x, row.y, positions(x, centreColumn), row.v};
}

// The inner cells for radius of row y, split at the centre column: into
// sides, which has room for two; returns how many sides hold cells.
int innerRowCells(double radius, int y, RowCells* sides);
// No side of a row holds more cells than this.
inline constexpr int maxRowCells = screenColumns / 2 + 1;

#if CONIC_BUILDS_FOUR_AT_A_TIME
// The first step of the search for the row's cells four at a time while
// four remain, for processors with AVX2; the row starts at column 1 or
// later. For each cell from row.first, settled[i] says whether the step
// settled it, and last[i] its sample if so; returns the first column it
// left.
int settleFoursAvx2(const RowCells& row, const DirectionTable& directions, const DirectionTable& inverses,
                    bool* settled, Sample* last);
#endif

}  // namespace conicarr::detail::inner
