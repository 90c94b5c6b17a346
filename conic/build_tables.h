// Building the tables: the direction table, a sweep kernel for every
// direction outside innerRadius, then the inner cells. buildConicTables
// builds with the fastest direction fill, kernel and solver the processor
// supports (bestDirectionFill, bestSweepKernel, bestInnerCellSolver: each
// the last supported unit of its list, unit_choice.h); the tests and
// benchmarks build with each (internal/kernel_lists.h). Whatever the kernel
// and the solver, the tables equal the straightforward sweep's cell for
// cell.
#pragma once

#include <conicarr/conic_tables.h>
#include <conicarr/direction_done.h>
#include "inner_cells/inner_cells.h"
#include "kernels/sweep_kernel.h"

namespace conicarr::detail {

void buildTables(const SweepKernel& kernel, const InnerCellSolver& solver, ConicTables& tables,
                 const DirectionDone& progress = {});

}  // namespace conicarr::detail
