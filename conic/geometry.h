// The geometry of the sweep: the directions, where a sample lands and which
// samples are on the screen. Every file that places a sample includes this header, and through
// it the exactness guard, so none of them can be built with arithmetic that
// would change a cell.
#pragma once

#include <array>
#include <cstdint>

#include <conicarr/conic_tables.h>
#include "bit_cast.h"
#include "exact_arithmetic.h"
#include "sample_series.h"

namespace conicarr::detail {

// Direction a is at θ = (a * piApprox) * angleScale radians.
inline constexpr double piApprox = 3.14159265;      // 0x400921FB53C8D4F1, below pi
inline constexpr double angleScale = 0.0009765625;  // 1/1024, exact
static_assert(bitCast<std::uint64_t>(piApprox) == 0x400921FB53C8D4F1);
static_assert(angleScale * 1024.0 == 1.0);
inline constexpr int directionCount = 2048;

inline constexpr double centreColumn = 160.0;
inline constexpr double centreRow = 100.0;

// The angle index of direction a: a * 0.125, truncated, 0 to 255.
inline std::uint8_t angleIndexOf(int a)
{
    constexpr float angleIndexScale = 0.125f;  // exact
    return static_cast<std::uint8_t>(static_cast<float>(a) * angleIndexScale);
}

struct Direction {
    double sine;    // column offset per unit of radius
    double cosine;  // row offset per unit of radius
};
using DirectionTable = std::array<Direction, directionCount>;

struct Cell {
    int x;
    int y;
};

// Product then sum, each rounded to double; truncation toward zero, so a
// position in (-1, 0) still lands in column or row 0.
inline Cell sampleCell(Direction dir, double radius)
{
    const double column = dir.sine * radius + centreColumn;
    const double row = dir.cosine * radius + centreRow;
    return Cell{static_cast<int>(column), static_cast<int>(row)};
}

inline bool onScreen(Cell cell)
{
    return cell.x >= 0 && cell.x < screenColumns && cell.y >= 0 && cell.y < screenRows;
}

// A cell index fits in 16 bits, which lets a vector compare sixteen samples
// at once.
using CellIndex = std::uint16_t;
static_assert(tableCells <= 0xFFFF);

// The cell index of a sample known to be on the screen.
inline CellIndex sampleCellIndex(Direction dir, double radius)
{
    const Cell c = sampleCell(dir, radius);
    return static_cast<CellIndex>(cellIndex(c.x, c.y));
}

// How many samples of the direction land on the screen. They are always a
// prefix of the series.
int samplesOnScreen(Direction dir);

// The same count, walked from near, the count of a neighbouring direction:
// from one direction to the next it changes by one sample at most (872 to
// 993 over the turn; the differential check counts them).
int samplesOnScreenNear(Direction dir, int near);

}  // namespace conicarr::detail
