/*
 * Passes each list of built units through supportedUnits, so all three are narrowed to this
 * processor alike.
 */
#include "internal/kernel_lists.h"

namespace conicarr::detail {

KernelList supportedKernels()
{
    return supportedUnits(builtKernels);
}

SolverList supportedSolvers()
{
    return supportedUnits(builtSolvers);
}

DirectionFillList supportedDirectionFills()
{
    return supportedUnits(builtDirectionFills);
}

}  // namespace conicarr::detail
