// The bits of one trivially copyable value as another type of the same
// size, usable in constant expressions: std::bit_cast where the standard
// library has it, the compiler's builtin (which std::bit_cast is made of)
// where it does not, as in the libc++ of older WebAssembly toolchains.
#pragma once

#include <type_traits>
#include <version>
#if defined(__cpp_lib_bit_cast)
#include <bit>
#endif

namespace conicarr::detail {

template <typename To, typename From>
constexpr To bitCast(const From& from) noexcept
{
    static_assert(sizeof(To) == sizeof(From));
    static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<To>(from);
#else
    return __builtin_bit_cast(To, from);
#endif
}

}  // namespace conicarr::detail
