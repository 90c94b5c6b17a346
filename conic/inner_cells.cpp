// The inner cells, set directly. Near the centre the sweep is densest: the
// samples within innerRadius are half of all samples but reach only a few
// hundred cells. A cell ends with the values of the highest direction that
// has a sample in it, and of that direction's last sample there. Both are
// found by testing only the candidates: the directions whose angle lies in
// the cell's angular range and, along each, the samples whose radius puts
// the ray across the cell on both axes. Each candidate is tested exactly,
// with the sweep's own arithmetic, so only the ranges rest on the reasoning
// here.
//
// Why the ranges hold every sample that lands in the cell: sample k of a
// direction with sine s and cosine c lies at computed position p, within e
// of the point r_k * (s, c) from the centre, where e is below 3e-14 (the
// rounding of a product and of a sum below 320). p lies in the cell, so that
// point lies within e of it: on each axis within e of the cell's span, and
// at an angle within e / r_k (r_k >= 1), plus the few ulp by which atan2(s,
// c) may miss θ, of the cell's angular range. margin, 1e-9, covers all of it
// many times over, and the rounding of θ and of the divisions below is
// smaller still. A larger margin only adds candidates.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "direction_sweep.h"
#include "exact_arithmetic.h"

namespace conicarr {

namespace {

constexpr double margin = 1e-9;
constexpr double turn = 2 * std::numbers::pi;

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

Span positions(int i, double centre)
{
    return Span{(i == 0 ? -1.0 : i) - centre, i + 1 - centre};
}

InnerCell innerCell(int x, int y)
{
    return InnerCell{x, y, positions(x, centreColumn), positions(y, centreRow)};
}

// Distance from 0 to the nearest point of [lo, hi].
double gap(Span s) { return s.lo > 0 ? s.lo : (s.hi < 0 ? -s.hi : 0); }

double nearestDistance(const InnerCell& cell) { return std::hypot(gap(cell.u), gap(cell.v)); }

struct Range {
    int first, last;  // empty when last < first
};

// The directions that can reach the cell: those whose θ lies within margin
// of the polar angles of its corners. The angle is measured as the sweep
// measures it, 0 toward increasing rows and a quarter turn toward increasing
// columns; no cell straddles the line u = 0, and cells left of it take the
// end of the turn, where their corners on u = 0 stand at 2 pi, not 0. The
// corner at the centre has no angle and is left out: the other three then
// still bound a cell that touches the centre.
Range directionsThatCanReach(const InnerCell& cell)
{
    const bool left = cell.u.hi <= 0;
    double lowest = turn;
    double highest = 0;
    for (const double cu : {cell.u.lo, cell.u.hi}) {
        for (const double cv : {cell.v.lo, cell.v.hi}) {
            if (cu == 0 && cv == 0)
                continue;
            const double phi = std::atan2(cu, cv);
            const double angle = (left ? phi <= 0 : phi < 0) ? phi + turn : phi;
            lowest = std::min(lowest, angle);
            highest = std::max(highest, angle);
        }
    }
    const double step = piApprox * angleScale;
    return Range{std::max(0, static_cast<int>(std::ceil((lowest - margin) / step))),
                 std::min(directionCount - 1, static_cast<int>(std::floor((highest + margin) / step)))};
}

// The radii at which the ray of direction dir lies within margin of the span
// s along one axis, perUnit being its offset per unit of radius there.
Span radiiWithin(Span s, double perUnit)
{
    const Span widened{s.lo - margin, s.hi + margin};
    if (perUnit > 0)
        return Span{widened.lo / perUnit, widened.hi / perUnit};
    if (perUnit < 0)
        return Span{widened.hi / perUnit, widened.lo / perUnit};
    return widened.lo <= 0 && 0 <= widened.hi ? Span{0, HUGE_VAL} : Span{1, 0};
}

// The samples of one direction that can land in the cell: those whose radius
// puts the ray within margin of the cell on both axes.
Range samplesThatCanReach(const InnerCell& cell, Direction dir)
{
    const Span u = radiiWithin(cell.u, dir.sine);
    const Span v = radiiWithin(cell.v, dir.cosine);
    const auto& radius = conicSampleSeries.radius;
    const auto first = std::lower_bound(radius.begin(), radius.end(), std::max(u.lo, v.lo));
    const auto end = std::upper_bound(first, radius.end(), std::min(u.hi, v.hi));
    return Range{static_cast<int>(first - radius.begin()), static_cast<int>(end - radius.begin()) - 1};
}

struct Sample {
    int direction, k;
};

// The last write the sweep makes to the cell: the highest candidate direction
// with a sample in it, and that direction's last such sample.
bool lastSampleIn(const InnerCell& cell, const DirectionTable& directions, Sample& last)
{
    const Range dirs = directionsThatCanReach(cell);
    for (int a = dirs.last; a >= dirs.first; --a) {
        const Direction dir = directions[static_cast<std::size_t>(a)];
        const Range samples = samplesThatCanReach(cell, dir);
        for (int k = samples.last; k >= samples.first; --k) {
            const Cell c = sampleCell(dir, conicSampleSeries.radius[static_cast<std::size_t>(k)]);
            if (c.x == cell.x && c.y == cell.y) {
                last = Sample{a, k};
                return true;
            }
        }
    }
    return false;
}

}  // namespace

bool isInnerCell(int x, int y, double radius)
{
    return nearestDistance(innerCell(x, y)) < radius + margin;
}

void stampInnerCells(ConicTables& tables, const DirectionTable& directions, double radius)
{
    const int span = static_cast<int>(radius) + 1;
    const int cx = static_cast<int>(centreColumn);
    const int cy = static_cast<int>(centreRow);
    for (int y = std::max(0, cy - span); y <= std::min(screenRows - 1, cy + span); ++y) {
        for (int x = std::max(0, cx - span); x <= std::min(screenColumns - 1, cx + span); ++x) {
            if (!isInnerCell(x, y, radius))
                continue;
            Sample last;
            if (!lastSampleIn(innerCell(x, y), directions, last)) {
                // The sweep reaches every cell of the screen, and the ranges
                // hold every sample that can land in one (see the top).
                std::fprintf(stderr, "conic: no sample reaches inner cell (%d, %d)\n", x, y);
                std::abort();
            }
            tables.angle[cellIndex(x, y)] = angleIndexOf(last.direction);
            tables.depth[cellIndex(x, y)] = conicSampleSeries.depth[static_cast<std::size_t>(last.k)];
        }
    }
}

}  // namespace conicarr
