// What the finished conic array must be, as checks the tests share.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include <conicarr/conic_tables.h>
#include "internal/defining_crcs.h"

namespace conicarr {

using detail::angleTableCrc;
using detail::depthTableCrc;

inline std::uint32_t crc32Of(std::span<const std::uint8_t> bytes)
{
    return detail::crc32Of(bytes.data(), bytes.size());
}

// The tables buildConicTables builds, and those the straightforward sweep
// builds, each built once for the whole test program.
const ConicTables& builtTables();
const ConicTables& referenceTables();

// Empty when the cells that wanted(x, y) picks are equal in both tables;
// otherwise the first that is not, in row order, as "cell (x, y): angle 12
// (reference 13), depth 40 (reference 40)".
template <typename Wanted>
std::string firstDifference(const ConicTables& got, const ConicTables& reference, Wanted wanted)
{
    for (int y = 0; y < screenRows; ++y) {
        for (int x = 0; x < screenColumns; ++x) {
            const std::size_t i = cellIndex(x, y);
            if (!wanted(x, y) || (got.angle[i] == reference.angle[i] && got.depth[i] == reference.depth[i]))
                continue;
            return "cell (" + std::to_string(x) + ", " + std::to_string(y) + "): angle " +
                   std::to_string(got.angle[i]) + " (reference " + std::to_string(reference.angle[i]) + "), depth " +
                   std::to_string(got.depth[i]) + " (reference " + std::to_string(reference.depth[i]) + ")";
        }
    }
    return "";
}

inline std::string firstDifference(const ConicTables& got, const ConicTables& reference)
{
    return firstDifference(got, reference, [](int, int) { return true; });
}

}  // namespace conicarr
