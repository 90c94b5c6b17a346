// The conic array: two 320 x 200 lookup tables of a polar map of the screen
// around its centre. Only integers here, so no compiler flag of a program
// that includes it can change what the tables hold.
#pragma once

#include <cstddef>
#include <cstdint>

namespace conicarr {

inline constexpr int screenColumns = 320;
inline constexpr int screenRows = 200;
inline constexpr std::size_t tableCells = screenColumns * screenRows;  // 64,000

// One byte per cell, row 0 first: column x, row y is at y * 320 + x.
struct ConicTables {
    std::uint8_t angle[tableCells];  // 0..255, 1/256 of a turn per unit
    std::uint8_t depth[tableCells];  // grows with the log of the distance, 0..198
};

inline constexpr std::size_t cellIndex(int x, int y)
{
    return static_cast<std::size_t>(y) * screenColumns + static_cast<std::size_t>(x);
}

}  // namespace conicarr
