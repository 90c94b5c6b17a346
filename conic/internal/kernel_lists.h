// The lists of the kernels, inner-cell solvers and direction-table fills
// this processor supports, for the tests, the benchmarks and the kernel
// check, which build with each (buildTables, build_tables.h) and compare
// them. Not part of the shipped library.
#pragma once

#include <conicarr/conic_generator.h>
#include <conicarr/conic_tables.h>
#include "build_tables.h"
#include "directions/direction_table.h"
#include "inner_cells/inner_cells.h"
#include "kernels/kernel_registry.h"
#include "unit_choice.h"

namespace conicarr::detail {

// Each in its list's order: the unit every processor runs first, the
// fastest last.
using KernelList = SupportedUnits<SweepKernel, builtKernelCount>;
using SolverList = SupportedUnits<InnerCellSolver, builtSolverCount>;
using DirectionFillList = SupportedUnits<DirectionFill, builtDirectionFillCount>;
KernelList supportedKernels();
SolverList supportedSolvers();
DirectionFillList supportedDirectionFills();

}  // namespace conicarr::detail
