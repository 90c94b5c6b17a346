// The progress report of a build: a plain function and its context, called
// with each direction once it is done. conic_generator.h builds the tables
// with it and turns any callable into one.
#pragma once

namespace conicarr {

// Called with each direction, 0 to 2047 in order, once it is done; the
// call for 2047 comes after all the work, when the tables are finished. A
// plain function and its context: the library needs no more of the C++
// runtime than the C library, which keeps a program's start-up short. The
// context is the caller's to keep alive for the call.
struct DirectionDone {
    void (*report)(void* context, int direction) = nullptr;
    void* context = nullptr;
};

inline void reportDirection(const DirectionDone& done, int direction)
{
    if (done.report != nullptr)
        done.report(done.context, direction);
}

}  // namespace conicarr
