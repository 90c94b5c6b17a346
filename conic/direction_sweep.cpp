#include "direction_sweep.h"

#include <algorithm>
#include <iterator>

#include "exact_arithmetic.h"
#include "sine_cosine.h"

namespace conicarr {

DirectionTable sweepDirections()
{
    // The angle step is single precision, θ double, as the sweep defines them.
    DirectionTable directions;
#if CONIC_BUILDS_AVX2
    if (avx2Kernel.runs()) {
        sweepDirectionsAvx2(directions);
        return directions;
    }
#endif
    for (float a = 0.0f; a < 2048.0f; a = a + 1.0f) {
        const SineCosine sc = sineCosine((static_cast<double>(a) * piApprox) * angleScale);
        directions[static_cast<std::size_t>(a)] = Direction{sc.sine, sc.cosine};
    }
    return directions;
}

// Rounding is monotone, so along a ray the column and the row each move away
// from the centre without turning back: the samples on the screen are a
// prefix of the series. Sample 0, at radius 1, is always on it.
int samplesOnScreenNear(Direction dir, int near)
{
    const auto& radius = conicSampleSeries.radius;
    const auto onScreenAt = [&](int k) { return onScreen(sampleCell(dir, radius[static_cast<std::size_t>(k)])); };
    // Between samples near - 2, on the screen, and near + 1, off it, the
    // count is near - 1 plus the two between: counted without a branch on
    // each, as from one direction to the next it moves by one at most.
    if (near >= 2 && near + 1 < samplesPerDirection) {
        const bool from = onScreenAt(near - 2);
        const bool to = onScreenAt(near + 1);
        const int between = onScreenAt(near - 1) + onScreenAt(near);
        if (from && !to)
            return near - 1 + between;
    }
    int on = std::clamp(near, 1, samplesPerDirection);
    while (on < samplesPerDirection && onScreenAt(on))
        ++on;
    while (on > 1 && !onScreenAt(on - 1))
        --on;
    return on;
}

int samplesOnScreen(Direction dir)
{
    // The first sample off the screen, by halves: on is one that is on it,
    // off one that is not, or the end of the series.
    const auto& radius = conicSampleSeries.radius;
    int on = 0;
    int off = samplesPerDirection;
    while (off - on > 1) {
        const int mid = on + (off - on) / 2;
        (onScreen(sampleCell(dir, radius[static_cast<std::size_t>(mid)])) ? on : off) = mid;
    }
    return samplesOnScreenNear(dir, off);
}

namespace {

// Every write, in sweep order: the loop the definition reads as, less the
// bounds test, which the on-screen prefix makes unnecessary.
void sweepPortable(ConicTables& tables, const DirectionTable& directions, const DirectionDone& swept)
{
    const auto& radius = conicSampleSeries.radius;
    const auto& depth = conicSampleSeries.depth;
    int count = samplesOnScreen(directions[0]);
    for (int a = 0; a < directionCount; ++a) {
        const Direction dir = directions[static_cast<std::size_t>(a)];
        const std::uint8_t angle = angleIndexOf(a);
        count = samplesOnScreenNear(dir, count);
        for (int k = firstSweptSample; k < count; ++k) {
            // Both loads before the byte stores, which may alias anything.
            const CellIndex c = sampleCellIndex(dir, radius[static_cast<std::size_t>(k)]);
            const std::uint8_t d = depth[static_cast<std::size_t>(k)];
            tables.angle[c] = angle;
            tables.depth[c] = d;
        }
        reportDirection(swept, a);
    }
}

bool runsAnywhere() { return true; }

// Every kernel of this build, the portable one first, then by speed.
const SweepKernel* const builtKernels[] = {
    &portableKernel,
#if CONIC_BUILDS_SSE41
    &sse41Kernel,
#endif
#if CONIC_BUILDS_AVX2
    &avx2Kernel,
#endif
#if CONIC_BUILDS_NEON
    &neonKernel,
#endif
};
static_assert(std::size(builtKernels) == builtKernelCount);

}  // namespace

const SweepKernel portableKernel{"portable", runsAnywhere, sweepPortable, InnerCellSolver::oneAtATime};

KernelList runnableKernels()
{
    KernelList list{{}, 0};
    for (const SweepKernel* kernel : builtKernels)
        if (kernel->runs())
            list.kernel[list.count++] = kernel;
    return list;
}

const SweepKernel& bestSweepKernel()
{
    const KernelList list = runnableKernels();
    return *list.kernel[list.count - 1];
}

}  // namespace conicarr
