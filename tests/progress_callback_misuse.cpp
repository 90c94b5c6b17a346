// The ways of writing a progress callback that would leave a DirectionDone
// pointing at a callable gone by the time it is called. Each MISUSE must
// fail to compile on reportTo's deleted overload; MISUSE 0, the same code
// with the callable kept, must compile (with -Wall -Wextra -Wpedantic
// -Werror at C++17, the headers' level), so that the failures are the
// misuse's and nothing else's. tests/CMakeLists.txt runs the compiler on
// each.

#include <conicarr/conic_generator.h>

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
    conicarr::buildConicTables(tables, fromLambda);
    conicarr::buildConicTables(tables, fromObject);
    conicarr::buildConicTables(tables, fromPointer);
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
#else
#error "MISUSE is 0 to 5"
#endif
    return 0;
}
