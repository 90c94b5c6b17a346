// Building the conic array: 2048 directions around the screen centre, 1003
// samples along each, the last sample to reach a cell giving its values.
//
// The run's stand-ins in bench/ (the straightforward sweep and the program
// that computes nothing) replace buildConicTables at link time: each defines
// it in an object of its own, so the linker never takes conic_generator.o
// from the library. Nothing else may live in that object for this to hold.
#pragma once

#include "conic_tables.h"

// Called with each direction, 0 to 2047 in order, once it is done; the
// call for 2047 comes after all the work, when the tables are finished. A
// plain function and its context: the library needs no more of the C++
// runtime than the C library, which keeps a program's start-up short.
struct DirectionDone {
    void (*report)(void* context, int direction) = nullptr;
    void* context = nullptr;
};

// Reports to a callable, a lambda say, that outlives the call it is passed to.
template <typename Report>
DirectionDone reportTo(Report& report)
{
    return DirectionDone{[](void* context, int direction) { (*static_cast<Report*>(context))(direction); },
                         &report};
}

inline void reportDirection(const DirectionDone& done, int direction)
{
    if (done.report != nullptr)
        done.report(done.context, direction);
}

// Fills every cell of both tables, whatever they held before.
void buildConicTables(ConicTables& tables, const DirectionDone& progress = {});
