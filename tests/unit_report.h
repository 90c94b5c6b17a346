// The units a check's build holds, one a line, and whether the check ran
// each on this processor: "unit run: KIND NAME", or "unit not run: KIND
// NAME, " and why. CI gathers these lines from every host it runs the
// checks on, and names the units that ran on none.
#pragma once

#include <cstddef>
#include <cstdio>

namespace conicarr::detail {

template <typename Unit, std::size_t count>
void reportUnits(const char* kind, const Unit* const (&units)[count])
{
    for (const Unit* unit : units) {
        if (unit->supported())
            std::printf("unit run: %s %s\n", kind, unit->name);
        else
            std::printf("unit not run: %s %s, this processor lacks what it needs\n", kind, unit->name);
    }
}

}  // namespace conicarr::detail
