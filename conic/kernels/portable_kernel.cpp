// The portable kernel: every write, in sweep order, in plain C++ for any
// target. The loop the definition reads as, less the bounds test, which the
// on-screen prefix makes unnecessary.

#include "kernels/kernel_registry.h"

namespace conicarr::detail {

namespace {

void portableSweep(ConicTables& tables, const DirectionTable& directions, const DirectionDone& swept)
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

bool supportedAnywhere()
{
    return true;
}

}  // namespace

const SweepKernel portableKernel{"portable", SweepKernel::everyWrite, supportedAnywhere, portableSweep};

}  // namespace conicarr::detail
