#include "build_tables.h"

#include <conicarr/conic_generator.h>

#include "directions/direction_table.h"
#include "host/float_mode.h"
#include "host/prefault.h"
#include "kernels/kernel_registry.h"

namespace conicarr::detail {

namespace {

// The caller's progress callback, called under the caller's floating-point
// state, its own flags as they were and not the build's.
struct CallersProgress {
    const DirectionDone* progress;
    FloatMode callers;

    void report(int a)
    {
        if (progress->report != nullptr)
            reportUnderCallersMode(callers, *progress, a);
    }
};

}  // namespace

void buildTables(const SweepKernel& kernel, const InnerCellSolver& solver, ConicTables& tables,
                 const DirectionDone& progress)
{
    CallersProgress callers{&progress, enterExactFloatMode()};
    // Fresh tables, a program's zeroed static storage say, are mapped in
    // one call rather than by a page fault for each page the sweep touches.
    prefaultForWriting(&tables, sizeof tables);
    const DirectionTable directions = makeDirectionTable();
    // The last direction is reported once the inner cells, the last word on
    // theirs, are set: when it is, the tables are finished.
    const DirectionDone allButTheLast{[](void* context, int a) {
                                          if (a + 1 < directionCount)
                                              static_cast<CallersProgress*>(context)->report(a);
                                      },
                                      &callers};
    kernel.sweep(tables, directions, allButTheLast);
    stampInnerCells(tables, directions, innerRadius, solver);
    leaveExactFloatMode(callers.callers);
    reportDirection(progress, directionCount - 1);
}

}  // namespace conicarr::detail

namespace conicarr {

void buildConicTables(ConicTables& tables, const DirectionDone& progress)
{
    detail::buildTables(detail::bestSweepKernel(), detail::bestInnerCellSolver(), tables, progress);
}

}  // namespace conicarr
