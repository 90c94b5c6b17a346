/*
 * Filters the built kernels and the two inner-cell solvers by what the processor supports, keeping
 * their order and packing those that pass at the front, so that only the first count entries are
 * valid.
 */
#include "internal/kernel_lists.h"

namespace conicarr::detail {

KernelList supportedKernels()
{
    KernelList list{{}, 0};
    for (const SweepKernel* kernel : builtKernels)
        if (kernel->supported())
            list.kernel[list.count++] = kernel;
    return list;
}

SolverList supportedSolvers()
{
    SolverList list{{}, 0};
    for (InnerCellSolver solver : {InnerCellSolver::oneAtATime, InnerCellSolver::fourAtATime})
        if (solverSupported(solver))
            list.solver[list.count++] = solver;
    return list;
}

const char* solverName(InnerCellSolver solver)
{
    return solver == InnerCellSolver::fourAtATime ? "four at a time" : "one at a time";
}

}  // namespace conicarr::detail
