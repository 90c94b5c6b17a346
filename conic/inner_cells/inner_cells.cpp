// The inner cells, set directly. Near the centre the sweep is densest: the
// samples within innerRadius are most of all samples but reach only a few
// thousand cells. A cell ends with the values of the highest direction that
// has a sample in it, and of that direction's last sample there. Both are
// found by testing only the candidates: the directions whose angle lies in
// the cell's angular range and, along each, the samples whose radius puts
// the ray across the cell on both axes. Each candidate is tested exactly,
// with the sweep's own arithmetic, so only the ranges rest on the reasoning
// here.
//
// The angular range. No cell straddles either axis (column 160 starts at
// u = 0, row 100 at v = 0), so each lies in one quadrant, where two of its
// corners are the ends of its range, found by the quadrant alone. Whether
// direction a lies on the inner side of corner p is the sign of a cross
// product: u_p cos - v_p sin = |p| sin(phi_p - theta_a), which needs no
// angle. The highest candidate is found by walking from a rough guess (an
// arctangent, good to 0.011 directions near the centre, where it is a
// table) to where that sign changes, and the candidates are tested
// downward from there until a hit or the other end. In a cell touching the centre the corner there lies
// between the two ends, so the rule holds there too; its range is then a
// quarter turn, and the cross products keep their signs up to a half.
//
// The samples along a direction: its radii within margin of the cell on
// both axes, from products with the reciprocals of its sine and cosine.
// The last sample at or below a radius comes from a table over the
// radius's top bits and one exact comparison.
//
// Under AVX2, four_at_a_time_avx2.cpp takes the first step of this search,
// the highest candidate and the one below it, four cells of a row at a
// time, and leaves the few cells it cannot settle to the search here.
//
// Why the ranges hold every sample that lands in the cell: sample k of a
// direction with sine s and cosine c lies at computed position p, within e
// of the point r_k * (s, c) from the centre, where e is below 3e-14 (the
// rounding of a product and of a sum below 320). p lies in the cell, so that
// point lies within e of it: on each axis within e of the cell's span, and
// at an angle within e / r_k (r_k >= 1), plus the few ulp by which s and c
// may miss θ, of the cell's angular range. margin, 1e-9, covers all of it
// many times over, and the rounding of θ, of the cross products, of the
// reciprocals and of the products with them (2 ulp, below 1e-13 for any
// radius here) is smaller still. A larger margin only adds candidates.

#include "inner_cells/inner_cells.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "inner_cells/inner_search.h"
#include "unit_choice.h"

namespace conicarr::detail {

namespace inner {

namespace {

InnerCell innerCell(int x, int y)
{
    return InnerCell{x, y, positions(x, centreColumn), positions(y, centreRow)};
}

// Distance from 0 to the nearest point of [lo, hi].
double gap(Span s)
{
    return s.lo > 0 ? s.lo : (s.hi < 0 ? -s.hi : 0);
}

// The square of the distance from the centre to the cell's nearest point.
double nearestDistanceSquared(const InnerCell& cell)
{
    return gap(cell.u) * gap(cell.u) + gap(cell.v) * gap(cell.v);
}

// An inner cell's nearest point lies within radius, and margin, of the
// centre: nearestDistanceSquared below this.
double reachSquared(double radius)
{
    return (radius + margin) * (radius + margin);
}

struct Corner {
    double u, v;
};

// The corners at the two ends of the cell's angular range, by its quadrant.
// The angle runs from +v toward +u, so in the quadrant u >= 0, v >= 0 it
// grows with u and falls with v, and so on round.
struct Ends {
    Corner low, high;
};
Ends angularEnds(const InnerCell& cell)
{
    const bool right = cell.u.lo >= 0;
    const bool below = cell.v.lo >= 0;  // increasing rows
    if (right && below)
        return Ends{{cell.u.lo, cell.v.hi}, {cell.u.hi, cell.v.lo}};
    if (right)
        return Ends{{cell.u.hi, cell.v.hi}, {cell.u.lo, cell.v.lo}};
    if (!below)
        return Ends{{cell.u.hi, cell.v.lo}, {cell.u.lo, cell.v.hi}};
    return Ends{{cell.u.lo, cell.v.lo}, {cell.u.hi, cell.v.hi}};
}

// Whether θ of dir is at most the angle of p plus margin, and at least the
// angle of p less margin, near p's angle: the sign of |p| sin(phi_p - θ),
// against margin |p| or more.
double slack(Corner p)
{
    return -margin * (std::fabs(p.u) + std::fabs(p.v));
}
bool notAbove(Corner p, double slack, Direction dir)
{
    return p.u * dir.cosine - p.v * dir.sine >= slack;
}
bool notBelow(Corner p, double slack, Direction dir)
{
    return p.v * dir.sine - p.u * dir.cosine >= slack;
}

// The angle of p from +v toward +u, 0 to 2 pi: from the table within 3.4e-5
// rad, 0.011 directions (tests/inner_cells_test.cpp compares it with atan2
// at every lattice point there). Only where the walk for the highest
// candidate starts depends on it.
double roughAngle(Corner p, bool left)
{
    const double au = std::fabs(p.u);
    const double av = std::fabs(p.v);
    double angle = au <= quarterReach && av <= quarterReach
                       ? latticeAngles.angle[static_cast<int>(au)][static_cast<int>(av)] * quarterUnit
                       : quarterAngle(au, av);
    if (p.v < 0)
        angle = std::numbers::pi - angle;
    if (left)
        angle = turn - angle;
    return angle;
}

// The highest direction not above the corner's angle plus margin.
int highestNotAbove(Corner p, bool left, const DirectionTable& directions)
{
    const double s = slack(p);
    int a = std::clamp(static_cast<int>(roughAngle(p, left) * (1 / step)), 0, directionCount - 1);
    while (a + 1 < directionCount && notAbove(p, s, directions[static_cast<std::size_t>(a) + 1]))
        ++a;
    while (a >= 0 && !notAbove(p, s, directions[static_cast<std::size_t>(a)]))
        --a;
    return a;
}

// The radii at which the ray lies within margin of the span s along one
// axis, inverse being the reciprocal of its offset per unit of radius there.
// A zero offset (the sine of direction 0) has an infinite reciprocal, and
// the widened span, never 0 at either end, then gives all radii when it
// holds 0 and none when it does not.
Span radiiWithin(Span s, double inverse)
{
    const double a = (s.lo - margin) * inverse;
    const double b = (s.hi + margin) * inverse;
    return Span{std::min(a, b), std::max(a, b)};
}

int lastAtMost(double r)
{
    const auto& radius = conicSampleSeries.radius;
    if (!(r >= 1.0))
        return -1;
    if (r >= double{1 << octaves})
        return static_cast<int>(std::upper_bound(radius.begin(), radius.begin() + samplesPerDirection, r) -
                                radius.begin()) -
               1;
    // r lies in its bucket, above every radius below the bucket, and the
    // one sample the bucket may hold is the only one that can be at most r.
    const int k = buckets.lastBelow[bucketOf(r)];
    return k + (radius[static_cast<std::size_t>(k) + 1] <= r);
}

// The last sample of the direction in the cell, if any: of the samples
// whose radius puts the ray within margin of the cell on both axes, tested
// from the outermost in.
bool lastSampleAlong(const InnerCell& cell, Direction dir, Direction inverse, int& k)
{
    const Span u = radiiWithin(cell.u, inverse.sine);
    const Span v = radiiWithin(cell.v, inverse.cosine);
    const double low = std::max(u.lo, v.lo);
    const double high = std::min(u.hi, v.hi);
    if (!(low <= high))
        return false;
    const auto& radius = conicSampleSeries.radius;
    for (int j = lastAtMost(high); j >= 0 && radius[static_cast<std::size_t>(j)] >= low; --j) {
        const Cell c = sampleCell(dir, radius[static_cast<std::size_t>(j)]);
        if (c.x == cell.x && c.y == cell.y) {
            k = j;
            return true;
        }
    }
    return false;
}

}  // namespace

bool lastSampleIn(const InnerCell& cell, const DirectionTable& directions, const DirectionTable& inverses, Sample& last)
{
    const auto hit = [&](int a) {
        int k = 0;
        const auto d = static_cast<std::size_t>(a);
        if (!lastSampleAlong(cell, directions[d], inverses[d], k))
            return false;
        last = Sample{a, k};
        return true;
    };
    const Ends ends = angularEnds(cell);
    const bool left = cell.u.hi <= 0;
    const double lowSlack = slack(ends.low);
    for (int a = highestNotAbove(ends.high, left, directions);
         a >= 0 && notBelow(ends.low, lowSlack, directions[static_cast<std::size_t>(a)]); --a)
        if (hit(a))
            return true;
    return false;
}

namespace {

// Sets the cell by the full search. The sweep reaches every cell of the
// screen, and the ranges hold every sample that can land in one (see the
// top), so a sample is always found; were it not, the cell would keep the
// value the kernel's sweep left there.
void searchCell(ConicTables& tables, const InnerCell& cell, const DirectionTable& directions,
                const DirectionTable& inverses)
{
    Sample last{};
    const bool found = lastSampleIn(cell, directions, inverses, last);
    assert(found && "every inner cell is reached by a sample");
    if (found)
        stampCell(tables, cell, last);
}

// The inner cells of one row, consecutive and all on one side of the centre
// column: those the solver's first step settles, then the rest by the full
// search.
void stampRowCells(ConicTables& tables, const RowCells& row, const InnerCellSolver& solver,
                   const DirectionTable& directions, const DirectionTable& inverses)
{
    bool settled[maxRowCells];
    Sample last[maxRowCells];
    int x = solver.settleFirst(row, directions, inverses, settled, last);
    for (int i = 0; i < x - row.first; ++i) {
        const InnerCell cell = rowCell(row, row.first + i);
        if (settled[i])
            stampCell(tables, cell, last[i]);
        else
            searchCell(tables, cell, directions, inverses);
    }
    for (; x <= row.last; ++x)
        searchCell(tables, rowCell(row, x), directions, inverses);
}

}  // namespace

int innerRowCells(double radius, int y, RowCells* sides)
{
    const int span = static_cast<int>(radius) + 1;
    const int cx = static_cast<int>(centreColumn);
    const int cy = static_cast<int>(centreRow);
    if (y < cy - span || y > cy + span)
        return 0;
    const double reach = reachSquared(radius);
    const int left = std::max(0, cx - span);
    const int right = std::min(screenColumns - 1, cx + span);
    // A row's inner cells are consecutive, as the gap to the centre grows
    // on either side of it; they are split at the centre column.
    const RowCells all{y, positions(y, centreRow), left, right};
    const auto isInner = [&](int x) { return nearestDistanceSquared(rowCell(all, x)) < reach; };
    int first = left;
    int last = right;
    while (first <= right && !isInner(first))
        ++first;
    while (last >= first && !isInner(last))
        --last;
    int count = 0;
    if (first <= last && first <= cx - 1)
        sides[count++] = RowCells{y, all.v, first, std::min(last, cx - 1)};
    if (first <= last && last >= cx)
        sides[count++] = RowCells{y, all.v, std::max(first, cx), last};
    return count;
}

}  // namespace inner

bool isInnerCell(int x, int y, double radius)
{
    using namespace inner;
    return nearestDistanceSquared(innerCell(x, y)) < reachSquared(radius);
}

const InnerCellSolver oneAtATimeSolver{"one at a time", [] { return true; },
                                       [](const inner::RowCells& row, const DirectionTable&, const DirectionTable&,
                                          bool*, inner::Sample*) { return row.first; }};

const InnerCellSolver* const builtSolvers[builtSolverCount] = {
    &oneAtATimeSolver,
#if CONIC_BUILDS_FOUR_AT_A_TIME
    &fourAtATimeSolver,
#endif
};

const InnerCellSolver& bestInnerCellSolver()
{
    return lastSupported(builtSolvers);
}

namespace inner {

DirectionTable inverseDirections(const DirectionTable& directions)
{
    DirectionTable inverses;
    for (std::size_t a = 0; a < inverses.size(); ++a)
        inverses[a] = Direction{1.0 / directions[a].sine, 1.0 / directions[a].cosine};
    return inverses;
}

}  // namespace inner

void stampInnerCells(ConicTables& tables, const DirectionTable& directions, double radius,
                     const InnerCellSolver& solver)
{
    using namespace inner;
    const DirectionTable inverses = inverseDirections(directions);
    for (int y = 0; y < screenRows; ++y) {
        RowCells sides[2];
        const int count = innerRowCells(radius, y, sides);
        for (int i = 0; i < count; ++i)
            stampRowCells(tables, sides[i], solver, directions, inverses);
    }
}

}  // namespace conicarr::detail
