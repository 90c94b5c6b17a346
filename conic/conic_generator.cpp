// The sweep: 2048 directions, and along each the 1003 samples of the sample
// series; a sample on the screen stamps the direction's angle index and its
// own depth index into its cell, and the last write wins, in the order of
// directions and, within one, of samples.
//
// Each direction is traced before the one before it is stamped, so that the
// stamp can leave out the writes that a later write to the same cell is
// certain to overwrite: that order of the surviving writes is the sweep's,
// and the last write to every cell survives, so the tables are the same.
// The cells within a few pixels of the centre, which half of all samples
// fall in, are not swept but set to the values the sweep would leave there,
// once the last direction is stamped.
//
// Every operation is one IEEE 754 operation rounded to nearest, as the table
// values depend on it: the build keeps this code free of contraction, fast
// math and x87 excess precision, and the checks below refuse any build that
// is not.

#include "conic_tables.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <utility>

#include "direction_sweep.h"

#if defined(__FAST_MATH__)
#error "the conic tables need IEEE arithmetic; build this file without fast math"
#endif
static_assert(FLT_EVAL_METHOD == 0,
              "the conic tables need each operation rounded to its own type; "
              "on 32-bit x86 build this file with SSE2 arithmetic");

namespace {

constexpr float angleStepBound = 2048.0f;
static_assert(angleStepBound == directionCount);

// θ, and so its sine and cosine, depend on the angle step alone.
Direction direction(float a)
{
    const double theta = (static_cast<double>(a) * piApprox) * angleScale;
    return Direction{std::sin(theta), std::cos(theta)};
}

}  // namespace

void buildConicTablesWith(const SweepKernel& kernel, ConicTables& tables, ConsoleStream& console)
{
    Direction directions[directionCount];
    for (float a = 0.0f; a < angleStepBound; a = a + 1.0f)
        directions[static_cast<int>(a)] = direction(a);

    DirectionCells buffers[2];
    DirectionCells* ray = &buffers[0];
    DirectionCells* next = &buffers[1];
    clearDirection(*ray);
    clearDirection(*next);
    kernel.trace(directions[0], *ray);
    for (int step = 0; step < directionCount; ++step) {
        if (step + 1 < directionCount)
            kernel.trace(directions[step + 1], *next);
        else
            clearDirection(*next);
        kernel.stamp(tables, *ray, *next, angleIndexOf(step));
        if (step + 1 == directionCount)
            stampInnerCells(tables, directions);  // the last word on the inner cells
        writeText(console, ".");
        std::swap(ray, next);
    }
}

void buildConicTables(ConicTables& tables, ConsoleStream& console)
{
    buildConicTablesWith(bestSweepKernel(), tables, console);
}
