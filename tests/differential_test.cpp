// The fast generator against the straightforward sweep, the conic array's
// definition, cell for cell: each kernel and solver this processor supports,
// each kernel alone, and the inner cells for a range of inner radii, not
// only the one in use. A difference is reported as the first cell that
// differs.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "directions/direction_table.h"
#include "internal/differential_check.h"
#include "internal/keep_rule.h"
#include "expected_choice.h"
#include "table_checks.h"

using namespace conicarr;
using namespace conicarr::detail;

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

// The straightforward sweep itself is pinned by the defining CRCs.
TEST(StraightforwardSweep, BuildsTheTablesOfTheirCrc32)
{
    EXPECT_EQ(crc32Of(referenceTables().angle), angleTableCrc);
    EXPECT_EQ(crc32Of(referenceTables().depth), depthTableCrc);
}

// buildConicTables takes the fastest kernel and solver this processor
// supports, by the compiler's own answer, and the probe finds what that
// answer says.
TEST(SweepKernels, TheFastestThisProcessorSupportsIsChosen)
{
    EXPECT_EQ(choiceDiffers(), "");
}

// The differential check the standalone kernel check runs too: every
// supported kernel with every supported solver. Every loop over those
// lists first holds them to the compiler's answer, so that a probe that
// finds less cannot shorten the loop unseen.
TEST(SweepKernels, EachWithEachSolverMatchesTheStraightforwardSweep)
{
    EXPECT_EQ(supportedListsDiffer(), "");
    EXPECT_EQ(&bestSweepKernel(), supportedKernels().last());
    std::vector<std::string> outcomes;
    const int failing = checkEverySupportedPair(
        referenceTables(),
        [](const PairOutcome& o, void* context) {
            static_cast<std::vector<std::string>*>(context)->push_back(
                std::string(o.kernel->name) + ", " + o.solver->name + ": " + std::to_string(o.differing) +
                " cells differ, the first (" + std::to_string(o.firstX) + ", " + std::to_string(o.firstY) + ")");
        },
        &outcomes);
    EXPECT_EQ(failing, 0);
    EXPECT_EQ(outcomes.size(), static_cast<std::size_t>(supportedKernels().count * supportedSolvers().count));
    for (const std::string& o : outcomes)
        EXPECT_NE(o.find(": 0 cells differ"), std::string::npos) << o;
}

// The counts the kernels rest on: the samples on the screen are a prefix
// of the series in every direction, 872 to 993 of them, and the count moves
// by one at most from one direction to the next.
TEST(SweepKernels, OnScreenCountsArePrefixesThatMoveByOne)
{
    const OnScreenCounts counts = checkOnScreenCounts();
    EXPECT_TRUE(counts.prefixCounted) << "direction " << counts.firstWrongDirection;
    EXPECT_EQ(counts.largestStep, 1);
    EXPECT_EQ(counts.fewest, 872);
    EXPECT_EQ(counts.most, 993);
}

// The kernel alone, with no inner cells set after it: every cell outside
// innerRadius already holds its final values.
TEST(SweepKernels, EachMatchesTheStraightforwardSweepOutsideTheInnerCells)
{
    EXPECT_EQ(supportedListsDiffer(), "");
    const DirectionTable directions = makeDirectionTable();
    const KernelList list = supportedKernels();
    for (int i = 0; i < list.count; ++i) {
        const SweepKernel& kernel = *list.unit[i];
        SCOPED_TRACE(kernel.name);
        static ConicTables tables;
        std::memset(&tables, 0xEE, sizeof tables);
        kernel.sweep(tables, directions, {});
        EXPECT_EQ(firstDifference(tables, referenceTables(),
                                  [](int x, int y) { return !isInnerCell(x, y, innerRadius); }),
                  "");
    }
}

// The tables after each direction, as the kernel reports it done, hold the
// writes its rule makes up to then and no others: the portable kernel makes
// every write, a vector kernel leaves out a sample whose cell the next
// sample, or the same or the previous sample of the next direction, lands
// in. The finished tables cannot show the skipping (every skipped write is
// overwritten), so a unit that kept every sample, or skipped one the rule
// keeps, fails here after the direction it went wrong in.
struct WrittenSoFar {
    const SweepKernel* kernel;
    const DirectionTable* directions;
    bool skips;
    ConicTables expected;
    const ConicTables* tables;
    int firstWrong = -1;
};

void applyRuleThrough(WrittenSoFar& w, int a)
{
    const RuleWindow window = ruleWindow(*w.directions, a);
    const Direction dir = (*w.directions)[static_cast<std::size_t>(a)];
    for (int k = firstSweptSample; k < window.count; ++k) {
        if (w.skips && !ruleKeeps(window, k))
            continue;
        const CellIndex cell = sampleCellIndex(dir, conicSampleSeries.radius[static_cast<std::size_t>(k)]);
        w.expected.angle[cell] = angleIndexOf(a);
        w.expected.depth[cell] = conicSampleSeries.depth[static_cast<std::size_t>(k)];
    }
}

TEST(SweepKernels, WriteWhatTheirRuleKeepsDirectionByDirection)
{
    EXPECT_EQ(supportedListsDiffer(), "");
    const DirectionTable directions = makeDirectionTable();
    static ConicTables tables;
    static WrittenSoFar written;
    for (const SweepKernel* kernel : supportedKernels()) {
        SCOPED_TRACE(kernel->name);
        written.kernel = kernel;
        written.directions = &directions;
        written.skips = kernel->writes == SweepKernel::keptWrites;
        written.tables = &tables;
        written.firstWrong = -1;
        std::memset(&tables, 0xEE, sizeof tables);
        std::memset(&written.expected, 0xEE, sizeof written.expected);
        const DirectionDone check{[](void* context, int a) {
                                      auto& w = *static_cast<WrittenSoFar*>(context);
                                      applyRuleThrough(w, a);
                                      if (w.firstWrong < 0 &&
                                          std::memcmp(&w.expected, w.tables, sizeof w.expected) != 0)
                                          w.firstWrong = a;
                                  },
                                  &written};
        kernel->sweep(tables, directions, check);
        EXPECT_EQ(written.firstWrong, -1) << "the tables differ from the rule's after direction " << written.firstWrong;
    }
}

// Each solver this processor supports sets exactly the inner cells of the
// radius it is given, each to the straightforward sweep's values, for radii
// from the cells around the centre alone to ones reaching the screen's top
// and bottom rows.
TEST(InnerCells, MatchTheStraightforwardSweepForEachInnerRadius)
{
    EXPECT_EQ(supportedListsDiffer(), "");
    const DirectionTable directions = makeDirectionTable();
    for (const InnerCellSolver* solver : supportedSolvers()) {
        const std::string name = solver->name;
        for (const double radius : {0.5, 1.0, 1.5, 3.0, 7.25, 12.0, 20.0, 30.0, 45.0, 101.0}) {
            SCOPED_TRACE(name + ", inner radius " + std::to_string(radius));
            static ConicTables tables;
            std::memset(&tables, 0xEE, sizeof tables);  // 0xEE: a depth no cell holds
            stampInnerCells(tables, directions, radius, *solver);
            const auto inner = [radius](int x, int y) { return isInnerCell(x, y, radius); };
            EXPECT_EQ(firstUnsetOrStray(tables, inner), "") << "set although not inner, or inner but not set";
            EXPECT_EQ(firstDifference(tables, referenceTables(), inner), "");
        }
    }
}

}  // namespace
