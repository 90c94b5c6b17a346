// The sweep: 2048 directions, and along each the 1003 samples of the sample
// series; a sample on the screen stamps the direction's angle index and its
// own depth index into its cell, and the last write wins.
//
// Every operation is one IEEE 754 operation rounded to nearest, as the table
// values depend on it: the build keeps this code free of contraction, fast
// math and x87 excess precision, and the checks below refuse any build that
// is not.

#include "conic_tables.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "sample_series.h"

#if defined(__FAST_MATH__)
#error "the conic tables need IEEE arithmetic; build this file without fast math"
#endif
static_assert(FLT_EVAL_METHOD == 0,
              "the conic tables need each operation rounded to its own type; "
              "on 32-bit x86 build this file with SSE2 arithmetic");

namespace {

constexpr float angleStepBound = 2048.0f;
constexpr double piApprox = 3.14159265;         // 0x400921FB53C8D4F1, below pi
constexpr double angleScale = 0.0009765625;     // 1/1024, exact
constexpr float angleIndexScale = 0.125f;       // exact
constexpr double centreColumn = 160.0;
constexpr double centreRow = 100.0;

static_assert(std::bit_cast<std::uint64_t>(piApprox) == 0x400921FB53C8D4F1);
static_assert(angleScale * 1024.0 == 1.0);

struct Direction {
    double sine;
    double cosine;
};

struct Cell {
    int x;
    int y;
};

// Product then sum, each rounded to double; truncation toward zero, so a
// position in (-1, 0) still lands in column or row 0.
Cell sampleCell(Direction dir, double radius)
{
    const double column = dir.sine * radius + centreColumn;
    const double row = dir.cosine * radius + centreRow;
    return Cell{static_cast<int>(column), static_cast<int>(row)};
}

bool onScreen(Cell cell)
{
    return cell.x >= 0 && cell.x < screenColumns && cell.y >= 0 && cell.y < screenRows;
}

// Rounding is monotone, so along a ray the column and the row each move away
// from the centre without turning back: the samples on the screen are a
// prefix of the series. Sample 0, at radius 1, is always on it.
int samplesOnScreen(Direction dir)
{
    const auto& radius = conicSampleSeries.radius;
    int on = 1;                     // sample on - 1 is on the screen
    int off = samplesPerDirection;  // sample off is not, or is past the end
    while (on < off) {
        const int mid = on + (off - on) / 2;
        if (onScreen(sampleCell(dir, radius[mid])))
            on = mid + 1;
        else
            off = mid;
    }
    return on;
}

}  // namespace

void buildConicTables(ConicTables& tables, ConsoleStream& console)
{
    const auto& series = conicSampleSeries;
    for (float a = 0.0f; a < angleStepBound; a = a + 1.0f) {
        const double theta = (static_cast<double>(a) * piApprox) * angleScale;
        const Direction dir{std::sin(theta), std::cos(theta)};
        const auto angleIndex = static_cast<std::uint8_t>(a * angleIndexScale);
        const int count = samplesOnScreen(dir);
        for (int k = 0; k < count; ++k) {
            const Cell cell = sampleCell(dir, series.radius[k]);
            const std::size_t i = cellIndex(cell.x, cell.y);
            tables.angle[i] = angleIndex;
            tables.depth[i] = series.depth[k];
        }
        writeText(console, ".");
    }
}
