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

#if CONIC_BUILDS_AVX2
#include <immintrin.h>
#endif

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

// Sets the cell to the values of the sweep's last write there.
void stampCell(ConicTables& tables, const InnerCell& cell, Sample last)
{
    tables.angle[cellIndex(cell.x, cell.y)] = angleIndexOf(last.direction);
    tables.depth[cellIndex(cell.x, cell.y)] = conicSampleSeries.depth[static_cast<std::size_t>(last.k)];
}

void searchCell(ConicTables& tables, const InnerCell& cell, const DirectionTable& directions,
                const DirectionTable& inverses)
{
    Sample last;
    if (!lastSampleIn(cell, directions, inverses, last)) {
        // The sweep reaches every cell of the screen, and the ranges
        // hold every sample that can land in one (see the top).
        std::fprintf(stderr, "conic: no sample reaches inner cell (%d, %d)\n", cell.x, cell.y);
        std::abort();
    }
    stampCell(tables, cell, last);
}

// Inner cells first to last of row y, all on one side of the centre column.
struct CellRun {
    int y;
    Span v;
    int first, last;
};

InnerCell runCell(const CellRun& run, int x)
{
    return InnerCell{x, run.y, positions(x, centreColumn), run.v};
}

#if CONIC_BUILDS_AVX2

#define CONIC_AVX2 __attribute__((target("avx2"), always_inline)) inline
#define CONIC_AVX2_ENTRY __attribute__((target("avx2")))

// Four inner cells of one row at a time, consecutive, on one side of the
// centre column, so in one quadrant: the scalar search's first step for
// all four at once. The highest candidate comes from the lattice table and
// the two cross products that the walk starts with; it settles a cell when
// the last sample of its window lands there, as it does for about four
// cells in five. Every other cell, and every cell beyond the table, gets
// the full search. found has a bit for each cell settled.
struct FourCells {
    __m256d uLo, uHi, vLo, vHi;
    __m128i x, y;
};

// Table reads for four lanes. Zen 2's gathers cost more than four loads,
// so these are loads: a direction is one 16-byte load of its sine and
// cosine, and the four are transposed.
struct FourDirections {
    __m256d sine, cosine;
};
CONIC_AVX2 FourDirections loadDirections(const DirectionTable& d, __m128i a)
{
    const auto at = [&d](int i) { return _mm_loadu_pd(&d[static_cast<std::size_t>(i)].sine); };
    const __m256d even = _mm256_set_m128d(at(_mm_extract_epi32(a, 2)), at(_mm_cvtsi128_si32(a)));
    const __m256d odd = _mm256_set_m128d(at(_mm_extract_epi32(a, 3)), at(_mm_extract_epi32(a, 1)));
    return FourDirections{_mm256_unpacklo_pd(even, odd), _mm256_unpackhi_pd(even, odd)};
}
CONIC_AVX2 __m256d loadFour(const double* table, __m128i i)
{
    return _mm256_setr_pd(table[_mm_cvtsi128_si32(i)], table[_mm_extract_epi32(i, 1)], table[_mm_extract_epi32(i, 2)],
                          table[_mm_extract_epi32(i, 3)]);
}
template <typename T>
CONIC_AVX2 __m128i loadFour(const T* table, __m128i i)
{
    return _mm_setr_epi32(table[_mm_cvtsi128_si32(i)], table[_mm_extract_epi32(i, 1)], table[_mm_extract_epi32(i, 2)],
                          table[_mm_extract_epi32(i, 3)]);
}

// Whether each direction a is not above the corner (u, v), as notAbove.
CONIC_AVX2 __m256d notAboveFour(__m256d u, __m256d v, __m256d slack, const DirectionTable& d, __m128i a)
{
    const FourDirections dir = loadDirections(d, a);
    const __m256d cross = _mm256_sub_pd(_mm256_mul_pd(u, dir.cosine), _mm256_mul_pd(v, dir.sine));
    return _mm256_cmp_pd(cross, slack, _CMP_GE_OQ);
}
// The low 32 bits of each 64-bit lane.
CONIC_AVX2 __m128i low32(__m256i v)
{
    return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
}

// probe's answer for four directions, one a cell: hit and empty as masks.
struct Probe4 {
    __m256d hit, empty;
    __m128i k;
};

CONIC_AVX2 Probe4 probeFour(const FourCells& c, const DirectionTable& directions, const DirectionTable& inverses,
                            __m128i a)
{
    // lastSampleAlong's window, and the last sample at or below its top
    // from the bucket table, for tops from 1 to 64; elsewhere neither hit
    // nor empty is claimed.
    const __m256d m = _mm256_set1_pd(margin);
    const __m256d one = _mm256_set1_pd(1);
    const FourDirections inverse = loadDirections(inverses, a);
    const __m256d ua = _mm256_mul_pd(_mm256_sub_pd(c.uLo, m), inverse.sine);
    const __m256d ub = _mm256_mul_pd(_mm256_add_pd(c.uHi, m), inverse.sine);
    const __m256d va = _mm256_mul_pd(_mm256_sub_pd(c.vLo, m), inverse.cosine);
    const __m256d vb = _mm256_mul_pd(_mm256_add_pd(c.vHi, m), inverse.cosine);
    const __m256d low = _mm256_max_pd(_mm256_min_pd(ua, ub), _mm256_min_pd(va, vb));
    const __m256d high = _mm256_min_pd(_mm256_max_pd(ua, ub), _mm256_max_pd(va, vb));
    const __m256d inBuckets = _mm256_and_pd(_mm256_cmp_pd(high, one, _CMP_GE_OQ),
                                            _mm256_cmp_pd(high, _mm256_set1_pd(1 << octaves), _CMP_LT_OQ));
    const __m256d r = _mm256_min_pd(_mm256_max_pd(high, one), _mm256_set1_pd(1 << octaves));
    const __m128i bucket = _mm_min_epi32(
        _mm_sub_epi32(low32(_mm256_srli_epi64(_mm256_castpd_si256(r), 52 - bucketBits)), _mm_set1_epi32(static_cast<int>(octaveOne))),
        _mm_set1_epi32((octaves << bucketBits) - 1));
    const double* radius = conicSampleSeries.radius.data();
    const __m128i next = _mm_add_epi32(loadFour(buckets.lastBelow, bucket), _mm_set1_epi32(1));
    const __m256d atNext = _mm256_cmp_pd(loadFour(radius, next), r, _CMP_LE_OQ);
    const __m128i k = _mm_sub_epi32(next, _mm256_cvttpd_epi32(_mm256_andnot_pd(atNext, one)));
    const __m256d rk = loadFour(radius, k);
    const __m256d inWindow = _mm256_cmp_pd(rk, low, _CMP_GE_OQ);
    // The sample's cell, in the sweep's arithmetic.
    const FourDirections dir = loadDirections(directions, a);
    const __m128i col = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(dir.sine, rk), _mm256_set1_pd(centreColumn)));
    const __m128i row = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(dir.cosine, rk), _mm256_set1_pd(centreRow)));
    const __m128i lands = _mm_and_si128(_mm_cmpeq_epi32(col, c.x), _mm_cmpeq_epi32(row, c.y));
    const __m256d landsWide = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(lands));
    return Probe4{_mm256_and_pd(inBuckets, _mm256_and_pd(inWindow, landsWide)), _mm256_andnot_pd(inWindow, inBuckets), k};
}

CONIC_AVX2 unsigned settleFour(const FourCells& c, bool right, bool below, const DirectionTable& directions,
                               const DirectionTable& inverses, int* top, int* k)
{
    // The corner at the high end of the range, by the quadrant (angularEnds).
    const __m256d uh = below ? c.uHi : c.uLo;
    const __m256d vh = right ? c.vLo : c.vHi;
    const __m256d signBit = _mm256_set1_pd(-0.0);
    const __m256d au = _mm256_andnot_pd(signBit, uh);
    const __m256d av = _mm256_andnot_pd(signBit, vh);
    const __m256d reach = _mm256_set1_pd(quarterReach);
    const __m256d inTable = _mm256_and_pd(_mm256_cmp_pd(au, reach, _CMP_LE_OQ), _mm256_cmp_pd(av, reach, _CMP_LE_OQ));
    const __m128i cell = _mm_add_epi32(_mm_mullo_epi32(_mm256_cvttpd_epi32(_mm256_min_pd(au, reach)), _mm_set1_epi32(quarterReach + 1)),
                                       _mm256_cvttpd_epi32(_mm256_min_pd(av, reach)));
    const __m128i entry = loadFour(&latticeAngles.angle[0][0], cell);
    // roughAngle, lane by lane.
    __m256d angle = _mm256_mul_pd(_mm256_cvtepi32_pd(entry), _mm256_set1_pd(quarterUnit));
    angle = _mm256_blendv_pd(angle, _mm256_sub_pd(_mm256_set1_pd(std::numbers::pi), angle),
                             _mm256_cmp_pd(vh, _mm256_setzero_pd(), _CMP_LT_OQ));
    if (!right)
        angle = _mm256_sub_pd(_mm256_set1_pd(turn), angle);
    const __m256d guess = _mm256_round_pd(_mm256_mul_pd(angle, _mm256_set1_pd(1 / step)), _MM_FROUND_TO_ZERO);
    // Guesses from 2 keep the direction below the lowest candidate, g - 2,
    // in the table; those near the ends of the turn get the full search.
    const __m256d inRange = _mm256_and_pd(_mm256_cmp_pd(guess, _mm256_set1_pd(2), _CMP_GE_OQ),
                                          _mm256_cmp_pd(guess, _mm256_set1_pd(directionCount - 3), _CMP_LE_OQ));
    const __m128i g = _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(guess, _mm256_set1_pd(2)), _mm256_set1_pd(directionCount - 3)));
    // From the table the guess is within 0.011 directions, so the walk ends
    // one below, at or one above it: two cross products say where.
    const __m256d slack = _mm256_mul_pd(_mm256_set1_pd(-margin), _mm256_add_pd(au, av));
    const __m256d one = _mm256_set1_pd(1);
    const __m256d steps = _mm256_add_pd(_mm256_and_pd(notAboveFour(uh, vh, slack, directions, g), one),
                                        _mm256_and_pd(notAboveFour(uh, vh, slack, directions, _mm_add_epi32(g, _mm_set1_epi32(1))), one));
    const __m128i t = _mm_add_epi32(_mm_sub_epi32(g, _mm_set1_epi32(1)), _mm256_cvttpd_epi32(steps));
    const __m128i below1 = _mm_sub_epi32(t, _mm_set1_epi32(1));
    const Probe4 first = probeFour(c, directions, inverses, t);
    const Probe4 second = probeFour(c, directions, inverses, below1);
    // The highest candidate's last sample, or when its window holds none,
    // the one below's.
    const __m256d sure = _mm256_and_pd(inTable, inRange);
    const __m256d settled = _mm256_and_pd(sure, _mm256_or_pd(first.hit, _mm256_and_pd(first.empty, second.hit)));
    const __m128i useFirst = low32(_mm256_castpd_si256(first.hit));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(top), _mm_blendv_epi8(below1, t, useFirst));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(k), _mm_blendv_epi8(second.k, first.k, useFirst));
    return static_cast<unsigned>(_mm256_movemask_pd(settled));
}

// The cells of row y at columns x to x + 3, x from 1 (column 0 is wider).
CONIC_AVX2 FourCells fourCells(const CellRun& run, int x)
{
    const __m256d uLo = _mm256_add_pd(_mm256_set1_pd(x - centreColumn), _mm256_setr_pd(0, 1, 2, 3));
    return FourCells{uLo, _mm256_add_pd(uLo, _mm256_set1_pd(1)), _mm256_set1_pd(run.v.lo), _mm256_set1_pd(run.v.hi),
                     _mm_add_epi32(_mm_set1_epi32(x), _mm_setr_epi32(0, 1, 2, 3)), _mm_set1_epi32(run.y)};
}

// The run's cells four at a time while four remain; returns the first
// column it left.
CONIC_AVX2_ENTRY int stampFours(ConicTables& tables, const CellRun& run, const DirectionTable& directions,
                                const DirectionTable& inverses)
{
    const bool right = run.first >= centreColumn;
    const bool below = run.v.lo >= 0;
    int x = run.first;
    for (; x + 3 <= run.last; x += 4) {
        int top[4];
        int k[4];
        const unsigned settled = settleFour(fourCells(run, x), right, below, directions, inverses, top, k);
        for (int j = 0; j < 4; ++j) {
            const InnerCell cell = runCell(run, x + j);
            if (settled & (1u << j))
                stampCell(tables, cell, Sample{top[j], k[j]});
            else
                searchCell(tables, cell, directions, inverses);
        }
    }
    return x;
}

#endif

// The inner cells of one row, consecutive and all on one side of the centre
// column.
void stampRun(ConicTables& tables, const CellRun& run, bool fourAtOnce, const DirectionTable& directions,
              const DirectionTable& inverses)
{
    int x = run.first;
#if CONIC_BUILDS_AVX2
    if (fourAtOnce && run.first >= 1)
        x = stampFours(tables, run, directions, inverses);
#else
    (void)fourAtOnce;
#endif
    for (; x <= run.last; ++x)
        searchCell(tables, runCell(run, x), directions, inverses);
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
#if CONIC_BUILDS_AVX2
    const bool fourAtOnce = avx2Kernel.runs();
#else
    const bool fourAtOnce = false;
#endif
    const int span = static_cast<int>(radius) + 1;
    const int cx = static_cast<int>(centreColumn);
    const int cy = static_cast<int>(centreRow);
    const double reach = reachSquared(radius);
    const int left = std::max(0, cx - span);
    const int right = std::min(screenColumns - 1, cx + span);
    for (int y = std::max(0, cy - span); y <= std::min(screenRows - 1, cy + span); ++y) {
        // A row's inner cells are consecutive, as the gap to the centre
        // grows on either side of it; they are set left of the centre
        // column, then right of it.
        const Span v = positions(y, centreRow);
        const auto inner = [&](int x) { return nearestDistanceSquared(InnerCell{x, y, positions(x, centreColumn), v}) < reach; };
        int first = left;
        int last = right;
        while (first <= right && !inner(first))
            ++first;
        while (last >= first && !inner(last))
            --last;
        if (first > last)
            continue;
        stampRun(tables, CellRun{y, v, first, std::min(last, cx - 1)}, fourAtOnce, directions, inverses);
        stampRun(tables, CellRun{y, v, std::max(first, cx), last}, fourAtOnce, directions, inverses);
    }
}

}  // namespace conicarr
