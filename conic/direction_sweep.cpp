#include "direction_sweep.h"

#include <algorithm>
#include <cmath>

#include "exact_arithmetic.h"

namespace conicarr {

DirectionTable sweepDirections()
{
    // The angle step is single precision, θ double, as the sweep defines them.
    DirectionTable directions;
    for (float a = 0.0f; a < 2048.0f; a = a + 1.0f) {
        const double theta = (static_cast<double>(a) * piApprox) * angleScale;
        directions[static_cast<std::size_t>(a)] = Direction{std::sin(theta), std::cos(theta)};
    }
    return directions;
}

// Rounding is monotone, so along a ray the column and the row each move away
// from the centre without turning back: the samples on the screen are a
// prefix of the series. Sample 0, at radius 1, is always on it. The ray
// leaves the screen near radius `exit`; the sample count there, from the
// series' growth, is a guess that the exact test then corrects.
int samplesOnScreen(Direction dir)
{
    const auto& radius = conicSampleSeries.radius;
    const auto onScreenAt = [&](int k) { return onScreen(sampleCell(dir, radius[k])); };
    // Columns 0 to 319 hold positions above -1 and below 320; rows likewise.
    const auto limit = [](double perUnit, double ahead, double behind) {
        return perUnit > 0 ? ahead / perUnit : perUnit < 0 ? behind / -perUnit : HUGE_VAL;
    };
    const double exit = std::min(limit(dir.sine, screenColumns - centreColumn, centreColumn + 1),
                                 limit(dir.cosine, screenRows - centreRow, centreRow + 1));
    const double guess = std::log(exit) / std::log(radiusGrowth);
    int on = static_cast<int>(std::clamp(guess, 1.0, double{samplesPerDirection}));
    while (on < samplesPerDirection && onScreenAt(on))
        ++on;
    while (on > 1 && !onScreenAt(on - 1))
        --on;
    return on;
}

namespace {

// Every write, in sweep order: the loop the definition reads as, less the
// bounds test, which the on-screen prefix makes unnecessary.
void sweepPortable(ConicTables& tables, const DirectionTable& directions, const DirectionDone& swept)
{
    const auto& radius = conicSampleSeries.radius;
    const auto& depth = conicSampleSeries.depth;
    for (int a = 0; a < directionCount; ++a) {
        const Direction dir = directions[static_cast<std::size_t>(a)];
        const std::uint8_t angle = angleIndexOf(a);
        const int count = samplesOnScreen(dir);
        for (int k = firstSweptSample; k < count; ++k) {
            const CellIndex c = sampleCellIndex(dir, radius[static_cast<std::size_t>(k)]);
            tables.angle[c] = angle;
            tables.depth[c] = depth[static_cast<std::size_t>(k)];
        }
        reportDirection(swept, a);
    }
}

bool runsAvx2()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return avx2Kernel != nullptr && __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

}  // namespace

const SweepKernel portableKernel{"portable", sweepPortable};

KernelList runnableKernels()
{
    KernelList list{{&portableKernel, nullptr}, 1};
    if (runsAvx2())
        list.kernel[list.count++] = avx2Kernel;
    return list;
}

const SweepKernel& bestSweepKernel()
{
    const KernelList list = runnableKernels();
    return *list.kernel[list.count - 1];
}

}  // namespace conicarr
