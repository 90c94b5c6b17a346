// The lists of the kernels and inner-cell solvers this processor supports,
// for the tests, the benchmarks and the kernel check, which build with each
// (buildTables, build_tables.h) and compare them. Not part of the shipped
// library.
#pragma once

#include <conicarr/conic_generator.h>
#include <conicarr/conic_tables.h>
#include "build_tables.h"
#include "inner_cells/inner_cells.h"
#include "kernels/kernel_registry.h"

namespace conicarr::detail {

// The kernels this processor supports, the portable one first, the fastest
// last.
struct KernelList {
    const SweepKernel* kernel[builtKernelCount];
    int count;
    const SweepKernel* const* begin() const { return kernel; }
    const SweepKernel* const* end() const { return kernel + count; }
};
KernelList supportedKernels();

// The inner-cell solvers this processor supports, one at a time first.
struct SolverList {
    InnerCellSolver solver[2];
    int count;
    const InnerCellSolver* begin() const { return solver; }
    const InnerCellSolver* end() const { return solver + count; }
};
SolverList supportedSolvers();
const char* solverName(InnerCellSolver solver);

}  // namespace conicarr::detail
