// The generator: the kernel this processor runs best sweeps every direction
// outside innerRadius, then the inner cells are set to the values the sweep
// leaves there. Together they must equal referenceSweep (reference_sweep.h)
// cell for cell: the sweep's definition, which the tests compare them with.
//
// Only buildConicTables and buildConicTablesWith live in this file, so that a
// program defining its own buildConicTables never pulls it in (see
// conic_generator.h).

#include <conicarr/conic_generator.h>

#include "direction_sweep.h"
#include "prefault.h"

namespace conicarr {

void buildConicTablesWith(const SweepKernel& kernel, ConicTables& tables, const DirectionDone& progress)
{
    // Fresh tables, a program's zeroed static storage say, are mapped in
    // one call rather than by a page fault for each page the sweep touches.
    prefaultForWriting(&tables, sizeof tables);
    const DirectionTable directions = sweepDirections();
    // The last direction is reported once the inner cells, the last word on
    // theirs, are set: when it is, the tables are finished.
    auto allButTheLast = [&progress](int a) {
        if (a + 1 < directionCount)
            reportDirection(progress, a);
    };
    kernel.sweep(tables, directions, reportTo(allButTheLast));
    stampInnerCells(tables, directions, innerRadius, kernel.innerCells);
    reportDirection(progress, directionCount - 1);
}

void buildConicTables(ConicTables& tables, const DirectionDone& progress)
{
    buildConicTablesWith(bestSweepKernel(), tables, progress);
}

}  // namespace conicarr
