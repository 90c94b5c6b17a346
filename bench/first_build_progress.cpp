// The first buildConicTables in a fresh process with a progress callback, as
// conicarr makes it, where what the build does around each of the callback's
// calls shows: tables never touched, caches cold, and a callback that does
// next to nothing. Prints the build's time in microseconds, once.
//   first_build_progress            under the mode a process starts with
//   first_build_progress --upward   the caller rounding upward, so that the
//                                   build changes the mode for its own work
//                                   and back for every call
// Only the public interface, so that bench/compare_builds.sh can build it
// against an older build's library as well.

#include <cfenv>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <conicarr/conic_generator.h>

namespace {

conicarr::ConicTables tables;
int lastDirection = -1;

void noteDirection(void*, int direction)
{
    lastDirection = direction;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool upward = argc == 2 && std::strcmp(argv[1], "--upward") == 0;
    if (argc > 2 || (argc == 2 && !upward)) {
        std::fprintf(stderr, "usage: first_build_progress [--upward]\n");
        return 2;
    }
    if (upward && std::fesetround(FE_UPWARD) != 0) {
        std::fprintf(stderr, "first_build_progress: no upward rounding here\n");
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    conicarr::buildConicTables(tables, conicarr::DirectionDone{noteDirection, nullptr});
    const auto end = std::chrono::steady_clock::now();
    std::fesetround(FE_TONEAREST);
    if (lastDirection != 2047) {
        std::fprintf(stderr, "first_build_progress: the build reported %d last\n", lastDirection);
        return 1;
    }
    std::printf("%.1f\n", std::chrono::duration<double, std::micro>(end - start).count());
    return 0;
}
