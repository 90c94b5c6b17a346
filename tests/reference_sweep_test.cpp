// The fast generator against the reference sweep, the conic array's
// definition, cell for cell: each kernel this processor runs, and the inner
// cells for a range of inner radii, not only the one in use. A difference
// is reported as the first cell that differs.

#include <gtest/gtest.h>

#include <cstring>

#include "direction_sweep.h"
#include "reference_sweep.h"
#include "table_checks.h"

using namespace conicarr;

namespace {

// The reference itself is pinned by the defining CRCs.
TEST(ReferenceSweep, BuildsTheTablesOfTheirCrc32)
{
    EXPECT_EQ(crc32Of(referenceTables().angle), angleTableCrc);
    EXPECT_EQ(crc32Of(referenceTables().depth), depthTableCrc);
}

TEST(SweepKernels, EachMatchesTheReferenceSweep)
{
    const KernelList list = runnableKernels();
    ASSERT_GE(list.count, 1);
    EXPECT_EQ(&bestSweepKernel(), list.kernel[list.count - 1]);
    for (int i = 0; i < list.count; ++i) {
        const SweepKernel& kernel = *list.kernel[i];
        SCOPED_TRACE(kernel.name);
        static ConicTables tables;
        std::memset(&tables, 0xEE, sizeof tables);
        buildConicTablesWith(kernel, tables, {});
        EXPECT_EQ(firstDifference(tables, referenceTables()), "");
    }
}

// The kernel alone, with no inner cells set after it: every cell outside
// innerRadius already holds its final values.
TEST(SweepKernels, EachMatchesTheReferenceSweepOutsideTheInnerCells)
{
    const DirectionTable directions = sweepDirections();
    const KernelList list = runnableKernels();
    for (int i = 0; i < list.count; ++i) {
        const SweepKernel& kernel = *list.kernel[i];
        SCOPED_TRACE(kernel.name);
        static ConicTables tables;
        std::memset(&tables, 0xEE, sizeof tables);
        kernel.sweep(tables, directions, {});
        EXPECT_EQ(firstDifference(tables, referenceTables(),
                                  [](int x, int y) { return !isInnerCell(x, y, innerRadius); }),
                  "");
    }
}

// The solver sets exactly the inner cells of the radius it is given, each to
// the reference's values, for radii from the cells around the centre alone
// to ones reaching the screen's top and bottom rows.
TEST(InnerCells, MatchTheReferenceSweepForEachInnerRadius)
{
    const DirectionTable directions = sweepDirections();
    for (const double radius : {0.5, 1.0, 1.5, 3.0, 7.25, 12.0, 20.0, 45.0, 101.0}) {
        SCOPED_TRACE("inner radius " + std::to_string(radius));
        static ConicTables tables;
        std::memset(&tables, 0xEE, sizeof tables);  // 0xEE: a depth no cell holds
        stampInnerCells(tables, directions, radius);
        int inner = 0;
        std::string untouched;
        for (int y = 0; y < screenRows; ++y) {
            for (int x = 0; x < screenColumns; ++x) {
                const bool set = tables.depth[cellIndex(x, y)] != 0xEE;
                inner += isInnerCell(x, y, radius);
                if (set != isInnerCell(x, y, radius) && untouched.empty())
                    untouched = "cell (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        }
        EXPECT_GT(inner, 0);
        EXPECT_EQ(untouched, "") << "set although not inner, or inner but not set";
        EXPECT_EQ(firstDifference(tables, referenceTables(),
                                  [radius](int x, int y) { return isInnerCell(x, y, radius); }),
                  "");
    }
}

}  // namespace
