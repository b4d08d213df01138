#pragma once
/// Addition that stops at the bounds of the type instead of overflowing.
#include <concepts>
#include <limits>

namespace zo {

/// `a + b`, clamped to the range of T. Lifetime totals use it so that no sum can wrap or reach
/// undefined behaviour, however many games are folded in.
template <std::signed_integral T>
constexpr T SaturatingAdd(T a, T b) {
    T sum{};
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

}  // namespace zo
