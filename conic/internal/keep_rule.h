// The traced sweep's skipping rule (traced_sweep.h), one sample at a time:
// the one scalar statement of it, which the differential test and the
// sample counts apply, and the vector units are tested against. Not part
// of the shipped library.
#pragma once

#include "geometry.h"
#include "kernels/work_split.h"

namespace conicarr::detail {

// The samples the rule looks at: a direction and the one after it, with
// how many of each are on the screen (0 for the one after the last).
struct RuleWindow {
    const DirectionTable& directions;
    int a;
    int count;
    int nextCount;
};

inline RuleWindow ruleWindow(const DirectionTable& directions, int a)
{
    const bool hasNext = a + 1 < directionCount;
    return RuleWindow{directions, a, samplesOnScreen(directions[static_cast<std::size_t>(a)]),
                      hasNext ? samplesOnScreen(directions[static_cast<std::size_t>(a) + 1]) : 0};
}

// Whether the vector kernels write sample k (firstSweptSample <= k < count)
// of the direction: not when the next sample of it, or the same or the
// previous sample of the next direction, swept and on the screen, lands in
// its cell, as each of those writes comes later in sweep order.
inline bool ruleKeeps(const RuleWindow& w, int k)
{
    const auto& radius = conicSampleSeries.radius;
    const auto cellOf = [&](int direction, int sample) {
        return sampleCellIndex(w.directions[static_cast<std::size_t>(direction)],
                               radius[static_cast<std::size_t>(sample)]);
    };
    const CellIndex cell = cellOf(w.a, k);
    const auto nextLandsThere = [&](int direction, int sample, int count) {
        return sample >= firstSweptSample && sample < count && cellOf(direction, sample) == cell;
    };
    return !(nextLandsThere(w.a, k + 1, w.count) || nextLandsThere(w.a + 1, k, w.nextCount) ||
             nextLandsThere(w.a + 1, k - 1, w.nextCount));
}

}  // namespace conicarr::detail
