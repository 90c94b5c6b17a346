// The ways of writing a progress callback that would leave a DirectionDone
// pointing at a callable gone by the time it is called. Each MISUSE must
// fail to compile on reportTo's deleted overload; MISUSE 0, the same code
// with the callable kept, must compile (with -Wall -Wextra -Wpedantic
// -Werror at C++17, the headers' level), so that the failures are the
// misuse's and nothing else's. tests/CMakeLists.txt runs the compiler on
// each.
//
// An empty std::function, or any callable that tests false, kept in a
// variable compiles like any other and means no progress
// (caller_mistakes_test.cpp runs it); as a temporary it is refused like any
// other.

#include <conicarr/conic_generator.h>

#include <functional>
#include <utility>

namespace {

conicarr::ConicTables tables;
int count = 0;

void countDirection(int)
{
    ++count;
}

struct Counter {
    void operator()(int) const { ++count; }
};

struct SwitchedOff {
    explicit operator bool() const { return false; }
    void operator()(int) const { ++count; }
};

}  // namespace

int main()
{
    [[maybe_unused]] auto lambda = [](int) { ++count; };
#if MISUSE == 0
    const conicarr::DirectionDone fromLambda = conicarr::reportTo(lambda);
    const Counter counter;
    const conicarr::DirectionDone fromObject = conicarr::reportTo(counter);
    void (*pointer)(int) = countDirection;
    const conicarr::DirectionDone fromPointer = conicarr::reportTo(pointer);
    const std::function<void(int)> empty;
    const conicarr::DirectionDone fromEmpty = conicarr::reportTo(empty);
    const SwitchedOff off;
    const conicarr::DirectionDone fromOff = conicarr::reportTo(off);
    conicarr::buildConicTables(tables, fromLambda);
    conicarr::buildConicTables(tables, fromObject);
    conicarr::buildConicTables(tables, fromPointer);
    conicarr::buildConicTables(tables, fromEmpty);
    conicarr::buildConicTables(tables, fromOff);
#elif MISUSE == 1
    // The natural spelling: the lambda dies at the end of the declaration.
    const conicarr::DirectionDone progress = conicarr::reportTo([](int) { ++count; });
    conicarr::buildConicTables(tables, progress);
#elif MISUSE == 2
    const conicarr::DirectionDone progress = conicarr::reportTo(Counter{});
    conicarr::buildConicTables(tables, progress);
#elif MISUSE == 3
    const conicarr::DirectionDone progress = conicarr::reportTo(std::move(lambda));
    conicarr::buildConicTables(tables, progress);
#elif MISUSE == 4
    // The pointer is a temporary too, though the function is not.
    const conicarr::DirectionDone progress = conicarr::reportTo(&countDirection);
    conicarr::buildConicTables(tables, progress);
#elif MISUSE == 5
    auto progress = conicarr::reportTo(static_cast<const decltype(lambda)&&>(lambda));
    conicarr::buildConicTables(tables, progress);
#elif MISUSE == 6
    const conicarr::DirectionDone progress = conicarr::reportTo(std::function<void(int)>());
    conicarr::buildConicTables(tables, progress);
#elif MISUSE == 7
    const conicarr::DirectionDone progress = conicarr::reportTo(SwitchedOff{});
    conicarr::buildConicTables(tables, progress);
#else
#error "MISUSE is 0 to 7"
#endif
    return 0;
}
