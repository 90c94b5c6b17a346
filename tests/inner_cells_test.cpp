// The inner cells' search, step by step: the bounds its ranges rest on,
// measured against the C library's atan2, and the four-at-a-time first
// step, whose every settled cell must be the full search's answer. The
// tables alone cannot show a fault of that step wherever the full search
// behind it would repair it, so the step's own output is checked.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cpu_features.h"
#include "directions/direction_table.h"
#include "expected_choice.h"
#include "inner_cells/inner_search.h"

using namespace conicarr;
using namespace conicarr::detail;
using namespace conicarr::detail::inner;

namespace {

// The arctangent polynomial of quarterAngle, against atan on 200,001 points
// of [0, 1]: within 1.15e-5 rad.
TEST(InnerCellSearch, QuarterAngleIsWithinItsStatedErrorOfAtan)
{
    double worst = 0;
    for (int i = 0; i <= 200000; ++i) {
        const double t = i / 200000.0;
        worst = std::max(worst, std::fabs(quarterAngle(t, 1.0) - std::atan(t)));
        worst = std::max(worst, std::fabs(quarterAngle(1.0, t) - (std::numbers::pi / 2 - std::atan(t))));
    }
    EXPECT_LE(worst, 1.15e-5);
}

// The lattice table the rough angle comes from, against atan2 at every
// lattice point it holds: within 3.4e-5 rad, which is 0.011 directions.
TEST(InnerCellSearch, LatticeAnglesAreWithinTheirStatedErrorOfAtan2)
{
    double worst = 0;
    for (int u = 0; u <= quarterReach; ++u)
        for (int v = 0; v <= quarterReach; ++v)
            if (u != 0 || v != 0)
                worst = std::max(worst, std::fabs(latticeAngles.angle[u][v] * quarterUnit - std::atan2(u, v)));
    EXPECT_LE(worst, 3.4e-5);
}
static_assert(3.4e-5 / step <= 0.0111, "the lattice's error is 0.011 directions at most");

#if CONIC_BUILDS_FOUR_AT_A_TIME
// Every cell the first step settles four at a time holds the direction and
// sample the full search finds, and the step settles nearly all the cells
// it is given: were its walk to the highest candidate left out, or wrong,
// cells would settle wrongly or fall through to the full search.
// Skipped only where the compiler too finds no AVX2.
TEST(InnerCellSearch, FourAtATimeSettlesCellsAsTheFullSearchDoes)
{
    if (!hasCpuFeatures(cpuAvx2)) {
        if (expectedCpuFeatures() & cpuAvx2)
            FAIL() << "the compiler finds AVX2 and POPCNT, the library's probe does not";
        GTEST_SKIP() << "this processor has no AVX2";
    }
    const DirectionTable directions = makeDirectionTable();
    const DirectionTable inverses = inverseDirections(directions);
    int given = 0;
    int settledCount = 0;
    for (int y = 0; y < screenRows; ++y) {
        RowCells sides[2];
        const int count = innerRowCells(innerRadius, y, sides);
        for (int s = 0; s < count; ++s) {
            const RowCells& row = sides[s];
            if (row.first < 1)
                continue;
            bool settled[maxRowCells];
            Sample last[maxRowCells];
            const int end = settleFoursAvx2(row, directions, inverses, settled, last);
            for (int i = 0; i < end - row.first; ++i) {
                ++given;
                if (!settled[i])
                    continue;
                ++settledCount;
                const InnerCell cell = rowCell(row, row.first + i);
                Sample full{};
                ASSERT_TRUE(lastSampleIn(cell, directions, inverses, full));
                EXPECT_EQ(last[i].direction, full.direction) << "cell (" << cell.x << ", " << cell.y << ")";
                EXPECT_EQ(last[i].k, full.k) << "cell (" << cell.x << ", " << cell.y << ")";
            }
        }
    }
    // How many cells the step is given is the search's own affair; of those,
    // it settles all but the few whose highest candidates it cannot tell
    // apart, leaving them to the full search (a failure says how many). A
    // step that settled fewer than 99% would have lost its reach.
    EXPECT_GT(given, 0);
    EXPECT_GE(settledCount * 100, given * 99) << settledCount << " of " << given << " settled";
}
#endif

}  // namespace
