/*
 * Walks each of 2048 directions outward from the centre and stamps angle and depth bytes, a later
 * sample overwriting an earlier one in its cell.
 */
#include "internal/straightforward_sweep.h"

#include <cmath>
#include <cstdint>

#include "exact_arithmetic.h"

namespace conicarr::detail {

void straightforwardSweep(ConicTables& tables, const DirectionDone& progress)
{
    for (float a = 0.0f; a < 2048.0f; a = a + 1.0f) {
        const double theta = (static_cast<double>(a) * 3.14159265) * 0.0009765625;
        const double sine = std::sin(theta);
        const double cosine = std::cos(theta);
        float r = 1.0f;
        float d = 0.0f;
        while (r < 200.0f) {
            // Truncation is toward zero, so -0.5 becomes column 0 and passes the bounds test.
            const int x = static_cast<int>(sine * static_cast<double>(r) + 160.0);
            const int y = static_cast<int>(cosine * static_cast<double>(r) + 100.0);
            if (x >= 0 && x < screenColumns && y >= 0 && y < screenRows) {
                // Eight directions share a byte: a = 15 gives 1.875, stored as 1.
                tables.angle[cellIndex(x, y)] = static_cast<std::uint8_t>(a * 0.125f);
                tables.depth[cellIndex(x, y)] = static_cast<std::uint8_t>(d);
            }
            d = d + 0.2f;
            // Rounded back to float every step, and the next radius builds on that rounding.
            r = static_cast<float>(static_cast<double>(r) * 1.0053);
        }
        reportDirection(progress, static_cast<int>(a));
    }
}

}  // namespace conicarr::detail
