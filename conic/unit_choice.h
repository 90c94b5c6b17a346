// The choice by processor, one rule for every kind of unit: sweep kernels,
// inner-cell solvers, direction-table fills and renderer paths. Each kind
// keeps a list of the units this build holds, the one every processor runs
// first, then slowest to fastest, and each unit's supported() says whether
// this processor has what it needs. The unit used is the last supported
// entry of its list.
#pragma once

#include <cstddef>

namespace conicarr::detail {

template <typename Unit, std::size_t count>
const Unit& lastSupported(const Unit* const (&units)[count])
{
    static_assert(count >= 1, "a list holds at least the unit every processor runs");
    for (std::size_t i = count - 1; i > 0; --i)
        if (units[i]->supported())
            return *units[i];
    return *units[0];
}

// Every supported unit of a list, in the list's order, for the tests, the
// benchmarks and the checks, which run each. Written apart from
// lastSupported, so that each is a check on the other.
template <typename Unit, std::size_t capacity>
struct SupportedUnits {
    const Unit* unit[capacity];
    int count;
    const Unit* const* begin() const { return unit; }
    const Unit* const* end() const { return unit + count; }
    const Unit* last() const { return unit[count - 1]; }
};

template <typename Unit, std::size_t count>
SupportedUnits<Unit, count> supportedUnits(const Unit* const (&units)[count])
{
    SupportedUnits<Unit, count> list{{}, 0};
    for (const Unit* unit : units)
        if (unit->supported())
            list.unit[list.count++] = unit;
    return list;
}

}  // namespace conicarr::detail
