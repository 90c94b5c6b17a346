// The generator: the kernel this processor runs best sweeps every direction
// outside innerRadius, then the inner cells are set, by the solver this
// processor runs best, to the values the sweep leaves there.

#include <conicarr/conic_generator.h>

#include "build_tables.h"
#include "kernels/kernel_registry.h"

namespace conicarr {

void buildConicTables(ConicTables& tables, const DirectionDone& progress)
{
    detail::buildTables(detail::bestSweepKernel(), detail::bestInnerCellSolver(), tables, progress);
}

}  // namespace conicarr
