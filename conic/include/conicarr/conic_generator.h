// Building the conic array: 2048 directions around the screen centre, 1003
// samples along each, the last sample to reach a cell giving its values.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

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

// The one parameter of a function type or of a call operator's member
// pointer, where there is one to name.
template <typename Signature>
struct OneParameter {
};
template <typename Result, typename Parameter>
struct OneParameter<Result(Parameter)> {
    using type = Parameter;
};
template <typename Result, typename Parameter>
struct OneParameter<Result(Parameter) noexcept> {
    using type = Parameter;
};
template <typename Result, typename Class, typename Parameter>
struct OneParameter<Result (Class::*)(Parameter)> {
    using type = Parameter;
};
template <typename Result, typename Class, typename Parameter>
struct OneParameter<Result (Class::*)(Parameter) noexcept> {
    using type = Parameter;
};
template <typename Result, typename Class, typename Parameter>
struct OneParameter<Result (Class::*)(Parameter) const> {
    using type = Parameter;
};
template <typename Result, typename Class, typename Parameter>
struct OneParameter<Result (Class::*)(Parameter) const noexcept> {
    using type = Parameter;
};
template <typename Result, typename Class, typename Parameter>
struct OneParameter<Result (Class::*)(Parameter)&> {
    using type = Parameter;
};
template <typename Result, typename Class, typename Parameter>
struct OneParameter<Result (Class::*)(Parameter)& noexcept> {
    using type = Parameter;
};
template <typename Result, typename Class, typename Parameter>
struct OneParameter<Result (Class::*)(Parameter) const&> {
    using type = Parameter;
};
template <typename Result, typename Class, typename Parameter>
struct OneParameter<Result (Class::*)(Parameter) const& noexcept> {
    using type = Parameter;
};

// What a callable is called as: a function's own type, a pointer's
// function, or the member pointer of a class's one call operator. A
// template or overloaded call operator has none, and the class itself
// stands there, naming no parameter.
template <typename Report, typename = void>
struct CallSignature {
    using type = std::remove_pointer_t<Report>;
};
template <typename Report>
struct CallSignature<Report, std::void_t<decltype(&Report::operator())>> {
    using type = decltype(&Report::operator());
};

// The type a callable takes the direction as, where it names one: the
// direction is converted to it explicitly, so that a callable taking
// std::size_t, say, meets no implicit conversion of the int. A template
// call operator takes the int.
template <typename Signature, typename = void>
struct DirectionType {
    using type = int;
};
template <typename Signature>
struct DirectionType<Signature, std::void_t<typename OneParameter<Signature>::type>> {
    using Named = std::remove_cv_t<std::remove_reference_t<typename OneParameter<Signature>::type>>;
    using type = std::conditional_t<std::is_arithmetic_v<Named>, Named, int>;
};

// False for an empty std::function, a null pointer, or any callable that
// tests false; a function always tests true.
template <typename Report>
bool testsFalse(Report& report)
{
    if constexpr (!std::is_function_v<Report> && std::is_constructible_v<bool, Report&>)
        return !static_cast<bool>(report);
    else
        return false;
}

template <typename Report>
void callWithDirection(Report& report, int direction)
{
    using Signature = typename CallSignature<std::remove_cv_t<Report>>::type;
    if (!testsFalse(report))
        report(static_cast<typename DirectionType<Signature>::type>(direction));
}

}  // namespace detail

// Reports to a callable the caller holds: a lambda, a function object or a
// function pointer in a variable, or a function. The DirectionDone points at
// it, so it is only as good as the callable's own life. A temporary is
// refused, since it would be gone before the DirectionDone is used: pass it
// to buildConicTables itself, which keeps it for the call.
//
// The callable is tested before each call, as `if (report)` would test it:
// one that tests false then (an empty std::function, a null pointer, any
// class whose bool says so) is not called, and that direction goes
// unreported.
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
// call however it is written. One that tests false, an empty std::function
// or a null pointer, reports nothing (see reportTo). The callable must not
// throw.
template <typename Report, std::enable_if_t<detail::takesDirection<Report>, int> = 0>
void buildConicTables(ConicTables& tables, Report&& report)
{
    buildConicTables(tables, reportTo(report));
}

}  // namespace conicarr
