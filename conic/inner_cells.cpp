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
// angle. The highest candidate is found by walking from a rough guess
// (an arctangent good to 0.011 directions near the centre, where it is a
// table) to where that sign changes, and the candidates are tested downward from there until a hit
// or the other end. In a cell touching the centre the corner there lies
// between the two ends, so the rule holds there too; its range is then a
// quarter turn, and the cross products keep their signs up to a half.
//
// The samples along a direction: its radii within margin of the cell on
// both axes, from products with the reciprocals of its sine and cosine.
// The last sample at or below a radius comes from a table over the
// radius's top bits and one exact comparison.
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

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "direction_sweep.h"
#include "exact_arithmetic.h"

namespace conicarr {

namespace {

constexpr double margin = 1e-9;
constexpr double turn = 2 * std::numbers::pi;
constexpr double step = piApprox * angleScale;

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

// The square of the distance from the centre to the cell's nearest point.
double nearestDistanceSquared(const InnerCell& cell)
{
    return gap(cell.u) * gap(cell.u) + gap(cell.v) * gap(cell.v);
}

// An inner cell's nearest point lies within radius, and margin, of the
// centre: nearestDistanceSquared below this.
double reachSquared(double radius) { return (radius + margin) * (radius + margin); }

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
double slack(Corner p) { return -margin * (std::fabs(p.u) + std::fabs(p.v)); }
bool notAbove(Corner p, double slack, Direction dir) { return p.u * dir.cosine - p.v * dir.sine >= slack; }
bool notBelow(Corner p, double slack, Direction dir) { return p.v * dir.sine - p.u * dir.cosine >= slack; }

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
constexpr int quarterReach = 32;
constexpr double quarterUnit = step / 64;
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
constexpr QuarterAngles latticeAngles = quarterAngles();

// The angle of p from +v toward +u, 0 to 2 pi: from the table within 3.4e-5
// rad, 0.011 directions (compared with atan2 at every lattice point there).
// Only where the walk for the highest candidate starts depends on it; this
// near, the walk takes a step for 14 of the 2,944 cells within 30 px.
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

// lastAtMost(r): the highest sample k with radius[k] <= r, or -1. A radius
// from 1 to 64 falls in one of 1024 buckets an octave, by the top ten bits
// of its mantissa; a bucket is narrower than the series' growth of 0.53%,
// so it holds at most one sample. The table gives the last sample below
// the bucket, and one comparison with the next settles r exactly.
constexpr int bucketBits = 10;
constexpr int octaves = 6;
constexpr std::uint64_t octaveOne = std::uint64_t{1023} << bucketBits;  // the bucket bits of 1.0
static_assert(radiusGrowth > 1.0 + 1.0 / (1 << bucketBits), "a bucket holds at most one sample");

constexpr int bucketOf(double r)
{
    return static_cast<int>((std::bit_cast<std::uint64_t>(r) >> (52 - bucketBits)) - octaveOne);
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
        const double low = std::bit_cast<double>((static_cast<std::uint64_t>(b) + octaveOne) << (52 - bucketBits));
        while (k + 1 < samplesPerDirection && radius[static_cast<std::size_t>(k) + 1] < low)
            ++k;
        table.lastBelow[b] = static_cast<std::int16_t>(k);
    }
    return table;
}
constexpr RadiusBuckets buckets = radiusBuckets();

int lastAtMost(double r)
{
    const auto& radius = conicSampleSeries.radius;
    if (!(r >= 1.0))
        return -1;
    if (r >= double{1 << octaves})
        return static_cast<int>(std::upper_bound(radius.begin(), radius.begin() + samplesPerDirection, r) -
                                radius.begin()) - 1;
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

struct Sample {
    int direction, k;
};

// The last write the sweep makes to the cell: the highest candidate direction
// with a sample in it, and that direction's last such sample.
bool lastSampleIn(const InnerCell& cell, const DirectionTable& directions, const DirectionTable& inverses,
                  Sample& last)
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

}  // namespace

bool isInnerCell(int x, int y, double radius)
{
    return nearestDistanceSquared(innerCell(x, y)) < reachSquared(radius);
}

void stampInnerCells(ConicTables& tables, const DirectionTable& directions, double radius)
{
    DirectionTable inverses;
    for (std::size_t a = 0; a < inverses.size(); ++a)
        inverses[a] = Direction{1.0 / directions[a].sine, 1.0 / directions[a].cosine};
    const int span = static_cast<int>(radius) + 1;
    const int cx = static_cast<int>(centreColumn);
    const int cy = static_cast<int>(centreRow);
    const double reach = reachSquared(radius);
    for (int y = std::max(0, cy - span); y <= std::min(screenRows - 1, cy + span); ++y) {
        const Span v = positions(y, centreRow);
        for (int x = std::max(0, cx - span); x <= std::min(screenColumns - 1, cx + span); ++x) {
            const InnerCell cell{x, y, positions(x, centreColumn), v};
            if (!(nearestDistanceSquared(cell) < reach))  // isInnerCell
                continue;
            Sample last;
            if (!lastSampleIn(cell, directions, inverses, last)) {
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
