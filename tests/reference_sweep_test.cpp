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

// The first cell that the solver set although it is not inner, or left
// although it is (0xEE in its depth), or "" when there is none; also fails
// when no cell is inner.
template <typename Inner>
std::string firstUnsetOrStray(const ConicTables& tables, Inner inner)
{
    int count = 0;
    for (int y = 0; y < screenRows; ++y) {
        for (int x = 0; x < screenColumns; ++x) {
            count += inner(x, y);
            if ((tables.depth[cellIndex(x, y)] != 0xEE) != inner(x, y))
                return "cell (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    }
    return count > 0 ? "" : "no inner cell at all";
}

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

// Each solver this processor runs sets exactly the inner cells of the
// radius it is given, each to the reference's values, for radii from the
// cells around the centre alone to ones reaching the screen's top and
// bottom rows.
TEST(InnerCells, MatchTheReferenceSweepForEachInnerRadius)
{
    const DirectionTable directions = sweepDirections();
    for (const InnerCellSolver solver : {InnerCellSolver::oneAtATime, InnerCellSolver::fourAtATime}) {
        if (!runs(solver))
            continue;
        const std::string name = solver == InnerCellSolver::oneAtATime ? "one at a time" : "four at a time";
        for (const double radius : {0.5, 1.0, 1.5, 3.0, 7.25, 12.0, 20.0, 30.0, 45.0, 101.0}) {
            SCOPED_TRACE(name + ", inner radius " + std::to_string(radius));
            static ConicTables tables;
            std::memset(&tables, 0xEE, sizeof tables);  // 0xEE: a depth no cell holds
            stampInnerCells(tables, directions, radius, solver);
            const auto inner = [radius](int x, int y) { return isInnerCell(x, y, radius); };
            EXPECT_EQ(firstUnsetOrStray(tables, inner), "") << "set although not inner, or inner but not set";
            EXPECT_EQ(firstDifference(tables, referenceTables(), inner), "");
        }
    }
}

}  // namespace
