#include "build_tables.h"

#include "directions/direction_table.h"
#include "host/prefault.h"

namespace conicarr::detail {

void buildTables(const SweepKernel& kernel, InnerCellSolver solver, ConicTables& tables, const DirectionDone& progress)
{
    // Fresh tables, a program's zeroed static storage say, are mapped in
    // one call rather than by a page fault for each page the sweep touches.
    prefaultForWriting(&tables, sizeof tables);
    const DirectionTable directions = makeDirectionTable();
    // The last direction is reported once the inner cells, the last word on
    // theirs, are set: when it is, the tables are finished.
    struct AllButTheLast {
        const DirectionDone* progress;
        static void report(void* context, int a)
        {
            if (a + 1 < directionCount)
                reportDirection(*static_cast<const AllButTheLast*>(context)->progress, a);
        }
    } allButTheLast{&progress};
    kernel.sweep(tables, directions, DirectionDone{AllButTheLast::report, &allButTheLast});
    stampInnerCells(tables, directions, innerRadius, solver);
    reportDirection(progress, directionCount - 1);
}

}  // namespace conicarr::detail
