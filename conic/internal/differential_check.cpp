/*
 * Builds the tables once for each pair of supported kernel and solver and counts the cells that
 * differ from the caller's reference. The on-screen check stands apart: it tests samples one by
 * one and compares the counting functions with what it finds.
 */
#include "internal/differential_check.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "directions/direction_table.h"

namespace conicarr::detail {

namespace {

// One buffer serves every pair in turn, so two calls must not overlap.
ConicTables built;

}  // namespace

int checkEverySupportedPair(const ConicTables& reference, void (*outcome)(const PairOutcome&, void*), void* context)
{
    int failing = 0;
    for (const SweepKernel* kernel : supportedKernels()) {
        for (const InnerCellSolver* solver : supportedSolvers()) {
            // Without this refill, a cell the pair leaves unwritten could still hold the previous
            // pair's right value and pass.
            std::memset(&built, 0xEE, sizeof built);
            buildTables(*kernel, *solver, built);
            PairOutcome result{kernel, solver, 0, -1, -1};
            for (std::size_t i = 0; i < tableCells; ++i) {
                if (built.angle[i] == reference.angle[i] && built.depth[i] == reference.depth[i])
                    continue;
                // Only the first difference sets the position: with 320 columns, cell 643 is x 3,
                // y 2.
                if (result.differing++ == 0) {
                    result.firstX = static_cast<int>(i % screenColumns);
                    result.firstY = static_cast<int>(i / screenColumns);
                }
            }
            failing += result.differing != 0;
            outcome(result, context);
        }
    }
    return failing;
}

OnScreenCounts checkOnScreenCounts()
{
    const DirectionTable directions = makeDirectionTable();
    OnScreenCounts counts{true, -1, 0, samplesPerDirection, 0};
    // Starts from direction 0 itself, so its step is 0 and the change from the last direction back
    // to 0 is not measured.
    int previous = samplesOnScreen(directions[0]);
    for (int a = 0; a < directionCount; ++a) {
        const Direction dir = directions[static_cast<std::size_t>(a)];
        int on = 0;
        bool prefix = true;
        for (int k = 0; k < samplesPerDirection; ++k) {
            const bool here = onScreen(sampleCell(dir, conicSampleSeries.radius[static_cast<std::size_t>(k)]));
            prefix = prefix && (here || k >= on);
            on += here && k == on;
        }
        if (counts.prefixCounted &&
            (!prefix || samplesOnScreen(dir) != on || samplesOnScreenNear(dir, previous) != on)) {
            counts.prefixCounted = false;
            counts.firstWrongDirection = a;
        }
        counts.largestStep = std::max(counts.largestStep, std::abs(on - previous));
        counts.fewest = std::min(counts.fewest, on);
        counts.most = std::max(counts.most, on);
        // The tested count, not samplesOnScreenNear's own answer, starts the next direction, so
        // one wrong answer does not carry on.
        previous = on;
    }
    return counts;
}

}  // namespace conicarr::detail
