// A sweep kernel: one way of stamping the directions into the tables. Each
// stamps, for every direction in order, the direction's angle index and
// each sample's depth index into the sample's cell, for the samples from
// firstSweptSample to the edge of the screen, so that the last write to
// each cell is the one the straightforward sweep makes last. It calls swept
// with each direction once it is stamped.
#pragma once

#include <conicarr/conic_tables.h>
#include <conicarr/direction_done.h>
#include "geometry.h"
#include "kernels/work_split.h"

namespace conicarr::detail {

// Every kernel a build holds is listed in builtKernels
// (kernel_registry.cpp), from which buildConicTables takes the fastest the
// processor supports; each is defined at the end of its own file.
struct SweepKernel {
    const char* name;
    // Every write the sweep makes, in order (the portable kernel), or only
    // those the traced sweep's skipping rule keeps (traced_sweep.h).
    enum Writes { everyWrite, keptWrites } writes;
    bool (*supported)();  // whether this processor has what the kernel needs
    void (*sweep)(ConicTables& tables, const DirectionTable& directions, const DirectionDone& swept);
};

}  // namespace conicarr::detail
