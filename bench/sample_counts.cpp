// The counts docs/performance.md quotes about the samples: how many land on the screen,
// how many of those fall inside the inner radius and in how many cells, how
// many the kernels sweep, and how many of those the keep rule writes
// (internal/keep_rule.h). Counted from the geometry and the direction
// table, not from a kernel's run.
#include <cstdio>

#include "directions/direction_table.h"
#include "geometry.h"
#include "inner_cells/inner_cells.h"
#include "internal/keep_rule.h"

using namespace conicarr;
using namespace conicarr::detail;

int main()
{
    const DirectionTable directions = makeDirectionTable();
    const auto& radius = conicSampleSeries.radius;
    long onScreen = 0;
    long inner = 0;
    long swept = 0;
    long kept = 0;
    for (int a = 0; a < directionCount; ++a) {
        const RuleWindow window = ruleWindow(directions, a);
        onScreen += window.count;
        for (int i = 0; i < window.count && radius[i] < innerRadius; ++i)
            ++inner;
        for (int i = firstSweptSample; i < window.count; ++i) {
            ++swept;
            kept += ruleKeeps(window, i) ? 1 : 0;
        }
    }
    int innerCells = 0;
    for (int y = 0; y < screenRows; ++y)
        for (int x = 0; x < screenColumns; ++x)
            innerCells += isInnerCell(x, y, innerRadius) ? 1 : 0;
    std::printf("samples on the screen: %ld\n", onScreen);
    std::printf("inside radius %g: %ld (%.1f%%), in %d inner cells\n", innerRadius, inner,
                100.0 * static_cast<double>(inner) / static_cast<double>(onScreen), innerCells);
    std::printf("swept by the kernels, from sample %d: %ld; written under the keep rule: %ld (%.1f%%)\n",
                firstSweptSample, swept, kept, 100.0 * static_cast<double>(kept) / static_cast<double>(swept));
    return 0;
}
