#include "geometry.h"

#include <algorithm>

namespace conicarr::detail {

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

}  // namespace conicarr::detail
