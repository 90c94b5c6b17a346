// Building the conic array: 2048 directions around the screen centre, 1003
// samples along each, the last sample to reach a cell giving its values.
#pragma once

#include <type_traits>

#include <conicarr/conic_export.h>
#include <conicarr/conic_tables.h>

namespace conicarr {

// Called with each direction, 0 to 2047 in order, once it is done; the
// call for 2047 comes after all the work, when the tables are finished. A
// plain function and its context: the library needs no more of the C++
// runtime than the C library, which keeps a program's start-up short.
struct DirectionDone {
    void (*report)(void* context, int direction) = nullptr;
    void* context = nullptr;
};

// Reports to any callable taking the direction, a lambda say, that outlives
// the call it is passed to; a temporary passed straight to buildConicTables
// lives exactly that long.
template <typename Report>
DirectionDone reportTo(Report&& report)
{
    using Callable = std::remove_reference_t<Report>;
    return DirectionDone{[](void* context, int direction) { (*static_cast<Callable*>(context))(direction); },
                         const_cast<void*>(static_cast<const volatile void*>(&report))};
}

inline void reportDirection(const DirectionDone& done, int direction)
{
    if (done.report != nullptr)
        done.report(done.context, direction);
}

// Fills every cell of both tables, whatever they held before, reporting each
// direction to progress. Returns nothing and cannot fail.
CONICARR_API void buildConicTables(ConicTables& tables, const DirectionDone& progress = {});

}  // namespace conicarr
