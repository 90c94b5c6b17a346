// The sweep's own sine and cosine against the C library's, on the angles
// the sweep takes and on a million others from 0 to 2 pi: within 1 unit in
// the last place, and near the axes, where the values are about 1e-9 and
// what counts is absolute, within 1e-24.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bit_cast.h"
#include "cpu_features.h"
#include "directions/direction_table.h"
#include "expected_choice.h"
#include "directions/sine_cosine.h"

using namespace conicarr;
using namespace conicarr::detail;

namespace {

// Units in the last place between two doubles of the same sign.
std::int64_t ulpsApart(double a, double b)
{
    if ((a < 0) != (b < 0))
        return a == b ? 0 : INT64_MAX;
    return std::llabs(bitCast<std::int64_t>(a) - bitCast<std::int64_t>(b));
}

struct Worst {
    std::int64_t ulps = 0;
    double absolute = 0;
    double at = 0;
};

void compare(double theta, Worst& worst)
{
    const SineCosine ours = sineCosine(theta);
    for (const auto& [mine, theirs] :
         {std::pair{ours.sine, std::sin(theta)}, std::pair{ours.cosine, std::cos(theta)}}) {
        if (std::fabs(theirs) < 1e-6) {
            worst.absolute = std::max(worst.absolute, std::fabs(mine - theirs));
        } else if (ulpsApart(mine, theirs) > worst.ulps) {
            worst.ulps = ulpsApart(mine, theirs);
            worst.at = theta;
        }
    }
}

TEST(SineCosine, WithinOneUlpOfTheCLibrary)
{
    Worst directions;
    for (int a = 0; a < directionCount; ++a)
        compare((static_cast<double>(static_cast<float>(a)) * piApprox) * angleScale, directions);
    EXPECT_LE(directions.ulps, 1) << "at " << directions.at;
    EXPECT_LE(directions.absolute, 1e-24);

    Worst dense;
    for (int i = 0; i <= 1000000; ++i)
        compare(6.283185307179586 * i / 1000000, dense);
    EXPECT_LE(dense.ulps, 1) << "at " << dense.at;
    EXPECT_LE(dense.absolute, 1e-24);
}

// Each way of filling the direction table holds sineCosine's bits exactly,
// in all 2,048 entries: each fill this processor supports (the compiler's
// answer, so that a probe that finds less fails here), and
// makeDirectionTable, which takes one of them. Every entry starts as a NaN,
// so one left unwritten differs too.
TEST(SineCosine, EveryDirectionTableHoldsItsValuesBitForBit)
{
    EXPECT_EQ(supportedListsDiffer(), "");
    std::vector<DirectionFill> fills{
        {"makeDirectionTable", [] { return true; }, [](DirectionTable& d) { d = makeDirectionTable(); }}};
    for (const DirectionFill* fill : expectedDirectionFills())
        fills.push_back(*fill);
    for (const DirectionFill& f : fills) {
        SCOPED_TRACE(f.name);
        DirectionTable d;
        d.fill(Direction{std::nan(""), std::nan("")});
        f.fill(d);
        int equal = 0;
        int firstUnequal = -1;
        for (int a = 0; a < directionCount; ++a) {
            const SineCosine sc = sineCosine((static_cast<double>(static_cast<float>(a)) * piApprox) * angleScale);
            const Direction got = d[static_cast<std::size_t>(a)];
            if (bitCast<std::uint64_t>(got.sine) == bitCast<std::uint64_t>(sc.sine) &&
                bitCast<std::uint64_t>(got.cosine) == bitCast<std::uint64_t>(sc.cosine))
                ++equal;
            else if (firstUnequal < 0)
                firstUnequal = a;
        }
        EXPECT_EQ(equal, 2048) << "the first that differs: direction " << firstUnequal;
    }
}

// The quarter turns fall just short of the axes, as 3.14159265 < pi.
TEST(SineCosine, KeepTheSignsNearTheAxes)
{
    EXPECT_EQ(bitCast<std::uint64_t>(sineCosine(0.0).sine), 0u);
    EXPECT_EQ(sineCosine(0.0).cosine, 1.0);
    const DirectionTable d = makeDirectionTable();
    EXPECT_GT(d[512].cosine, 1.7e-9);
    EXPECT_GT(d[1024].sine, 3.5e-9);
    EXPECT_LT(d[1536].cosine, -5.3e-9);
}

}  // namespace
