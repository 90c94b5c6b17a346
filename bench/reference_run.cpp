// conicarr_reference: the whole run of conicarr with the straightforward
// sweep as its builder.
#include "conicarr_run.h"
#include "internal/straightforward_sweep.h"

namespace {

void buildStraightforward(conicarr::ConicTables& tables, const conicarr::DirectionDone& progress)
{
    conicarr::detail::straightforwardSweep(tables, progress);
}

}  // namespace

int main()
{
    return runConicarr(buildStraightforward);
}
