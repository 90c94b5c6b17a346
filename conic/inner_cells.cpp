// The inner cells, set directly. Near the centre the sweep is densest: the
// samples within innerRadius are half of all samples but reach only a few
// hundred cells. A cell ends with the values of the highest direction that
// has a sample in it, and of that direction's last such sample; both are
// found here by testing only the directions and samples that can reach it.
//
// A sample of direction a at radius r lies, to within 1e-12, at distance r
// from the centre and at polar angle θ(a): so only directions whose θ lies
// in the cell's angular range, and only samples whose r lies between the
// cell's nearest and farthest points, can land in it. Every candidate is
// then tested exactly, with the sweep's own arithmetic.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "direction_sweep.h"

namespace {

constexpr double margin = 1e-9;  // far above the error of a sample's place
constexpr double turn = 2 * std::numbers::pi;

struct Span {
    double lo, hi;
};

// Distance from 0 to the nearest point of [lo, hi].
double gap(Span s) { return s.lo > 0 ? s.lo : (s.hi < 0 ? -s.hi : 0); }
double reach(Span s) { return std::max(std::abs(s.lo), std::abs(s.hi)); }

// The polar angle of (u, v) as the sweep measures it: 0 toward increasing
// rows, a quarter turn toward increasing columns. Cells left of the centre
// take the end of the turn, where u = 0 means 2 pi, not 0.
double polarAngle(double u, double v, bool leftOfCentre)
{
    const double phi = std::atan2(u, v);
    return (leftOfCentre ? phi <= 0 : phi < 0) ? phi + turn : phi;
}

// Samples k with radius in [lo, hi].
struct SampleRange {
    int first, last;
};

SampleRange samplesBetween(double lo, double hi)
{
    const auto& radius = conicSampleSeries.radius;
    const auto first = std::lower_bound(radius.begin(), radius.end(), lo);
    const auto end = std::upper_bound(radius.begin(), radius.end(), hi);
    return SampleRange{static_cast<int>(first - radius.begin()), static_cast<int>(end - radius.begin()) - 1};
}

// The cell at column x, row y holds positions [x, x + 1) x [y, y + 1); u and
// v are those spans less the centre.
void stampInnerCell(ConicTables& tables, const Direction (&directions)[directionCount], int x, int y,
                    Span u, Span v)
{
    const bool left = u.hi <= 0;
    double lowest = turn;
    double highest = 0;
    for (const double cu : {u.lo, u.hi}) {
        for (const double cv : {v.lo, v.hi}) {
            if (cu == 0 && cv == 0)
                continue;  // the centre itself has no angle
            const double phi = polarAngle(cu, cv, left);
            lowest = std::min(lowest, phi);
            highest = std::max(highest, phi);
        }
    }
    const double step = piApprox * angleScale;
    const int top = std::min(directionCount - 1, static_cast<int>(std::floor((highest + margin) / step)) + 1);
    const int bottom = std::max(0, static_cast<int>(std::ceil((lowest - margin) / step)) - 1);
    const SampleRange samples = samplesBetween(std::hypot(gap(u), gap(v)) - margin,
                                               std::hypot(reach(u), reach(v)) + margin);

    for (int a = top; a >= bottom; --a) {
        for (int k = samples.last; k >= samples.first; --k) {
            const Cell c = sampleCell(directions[a], conicSampleSeries.radius[k]);
            if (c.x == x && c.y == y) {
                const std::size_t i = cellIndex(x, y);
                tables.angle[i] = angleIndexOf(a);
                tables.depth[i] = conicSampleSeries.depth[k];
                return;
            }
        }
    }
}

}  // namespace

void stampInnerCells(ConicTables& tables, const Direction (&directions)[directionCount])
{
    const int span = static_cast<int>(innerRadius) + 1;
    for (int y = static_cast<int>(centreRow) - span; y <= static_cast<int>(centreRow) + span; ++y) {
        for (int x = static_cast<int>(centreColumn) - span; x <= static_cast<int>(centreColumn) + span; ++x) {
            const Span u{x - centreColumn, x + 1 - centreColumn};
            const Span v{y - centreRow, y + 1 - centreRow};
            if (std::hypot(gap(u), gap(v)) < innerRadius + margin)
                stampInnerCell(tables, directions, x, y, u, v);
        }
    }
}
