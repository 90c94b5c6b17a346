// Building the conic array: 2048 directions around the screen centre, 1003
// samples along each, the last sample to reach a cell giving its values.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include <conicarr/conic_export.h>
#include <conicarr/conic_tables.h>
#include <conicarr/direction_done.h>

namespace conicarr {

// Fills every cell of both tables, whatever they held before, reporting each
// direction to progress. Returns nothing and cannot fail.
//
// The build allocates nothing: its direction and reciprocal tables, 64 KiB,
// are on the caller's stack, so two threads may build at once, each on its
// own tables. A thread that builds needs buildStackBytes of stack for the
// build, beyond what it uses itself (tests/build_stack_test.cpp measures
// what a build takes and builds in a thread of that size).
//
// The build runs under round-to-nearest with every floating-point exception
// masked and no flush to zero, whatever mode the caller has set, and gives
// the caller's mode back on return and for each progress call.
CONICARR_API void buildConicTables(ConicTables& tables, const DirectionDone& progress = {});
inline constexpr std::size_t buildStackBytes = 96 * 1024;

namespace detail {

// Callables buildConicTables and reportTo take: anything that can be called
// with the direction, other than a DirectionDone itself.
template <typename Report>
inline constexpr bool takesDirection =
    std::is_invocable_v<Report&, int> &&
    !std::is_same_v<std::remove_cv_t<std::remove_reference_t<Report>>, DirectionDone>;

// The type a callable takes the direction as, where it names one (a
// function, or a class with one call operator): the direction is converted
// to it explicitly, so that a callable taking std::size_t, say, meets no
// implicit conversion of the int. A template call operator takes the int.
template <typename Signature>
struct ParameterOf {
    using type = int;
};
template <typename Result, typename Parameter>
struct ParameterOf<std::function<Result(Parameter)>> {
    using type = std::remove_cv_t<std::remove_reference_t<Parameter>>;
};
template <typename Report, typename = void>
struct DirectionType {
    using type = int;
};
template <typename Report>
struct DirectionType<Report, std::void_t<decltype(std::function{std::declval<Report&>()})>> {
    using Named = typename ParameterOf<decltype(std::function{std::declval<Report&>()})>::type;
    using type = std::conditional_t<std::is_arithmetic_v<Named>, Named, int>;
};

template <typename Report>
void callWithDirection(Report& report, int direction)
{
    report(static_cast<typename DirectionType<Report>::type>(direction));
}

}  // namespace detail

// Reports to a callable the caller holds: a lambda, a function object or a
// function pointer in a variable, or a function. The DirectionDone points at
// it, so it is only as good as the callable's own life. A temporary is
// refused, since it would be gone before the DirectionDone is used: pass it
// to buildConicTables itself, which keeps it for the call.
//
// The callable must not throw: its call is noexcept, so an exception ends
// the program through std::terminate (the library has no exceptions to
// carry one through its own frames).
template <typename Report, std::enable_if_t<detail::takesDirection<Report>, int> = 0>
DirectionDone reportTo(Report& report)
{
    if constexpr (std::is_function_v<Report>) {
        // A function lives for the whole program; only its address is held.
        return DirectionDone{[](void* context, int direction) noexcept {
                                 detail::callWithDirection(*reinterpret_cast<Report*>(context), direction);
                             },
                             reinterpret_cast<void*>(&report)};
    } else {
        if constexpr (std::is_pointer_v<Report>) {
            if (report == nullptr)
                return DirectionDone{};
        }
        using Callable = std::remove_const_t<Report>;
        return DirectionDone{[](void* context, int direction) noexcept {
                                 detail::callWithDirection(*static_cast<Report*>(context), direction);
                             },
                             const_cast<Callable*>(std::addressof(report))};
    }
}
template <typename Report, std::enable_if_t<detail::takesDirection<Report>, int> = 0>
DirectionDone reportTo(const Report&& report) = delete;

// buildConicTables reporting to any callable taking the direction (a lambda,
// a function object, a function or a pointer to one), which lives for the
// call however it is written. The callable must not throw (see reportTo).
template <typename Report, std::enable_if_t<detail::takesDirection<Report>, int> = 0>
void buildConicTables(ConicTables& tables, Report&& report)
{
    buildConicTables(tables, reportTo(report));
}

}  // namespace conicarr
