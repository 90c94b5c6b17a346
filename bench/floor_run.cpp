// conicarr_floor: the whole run of conicarr with a builder that computes
// nothing but, as buildConicTables does, prefaults the tables and writes
// every page of them: the same system calls and the same memory traffic
// less the sweep. The file it saves holds zeros.
#include <cstring>

#include "conicarr_run.h"
#include "host/prefault.h"

namespace {

void buildNothing(conicarr::ConicTables& tables, const conicarr::DirectionDone& progress)
{
    conicarr::detail::prefaultForWriting(&tables, sizeof tables);
    std::memset(&tables, 0, sizeof tables);
    for (int a = 0; a < 2048; ++a)
        conicarr::reportDirection(progress, a);
}

}  // namespace

int main()
{
    return runConicarr(buildNothing);
}
