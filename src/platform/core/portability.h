#pragma once
/// The few pieces of the standard library that an older library (the WebAssembly toolchain's)
/// lacks, each the standard one wherever it exists:
/// - `zo::coro`: the coroutine support names (`coroutine_handle`, `suspend_always`);
/// - `zo::FromChars` / `zo::ToChars`: floating-point number conversion with the results and
///   forms of `std::from_chars` / `std::to_chars`;
/// - `zo::kTaskLaunch`: how independent work is started (a thread of its own, or run where its
///   result is asked for on a target without threads);
/// - `zo::BitCast`: `std::bit_cast` (the bits of a value as another type of the same size).
#include <charconv>
#include <future>
#include <system_error>

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
#endif

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace zo {

#if __has_include(<coroutine>)
namespace coro = std;
#else
namespace coro = std::experimental;
#endif

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
/// No threads: deferred work runs inside the `get()` that asks for its result.
inline constexpr std::launch kTaskLaunch = std::launch::deferred;
#else
inline constexpr std::launch kTaskLaunch = std::launch::async;
#endif

namespace portability_detail {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// The length of the longest decimal number at the front of [first, last) in the form that
/// from_chars reads (no leading '+', no white space, no hexadecimal), or 0 if there is none.
inline std::size_t DecimalLength(const char* first, const char* last) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    const char* digits = p;
    while (p != last && IsDigit(*p)) ++p;
    bool any = p != digits;
    if (p != last && *p == '.') {
        const char* fraction = ++p;
        while (p != last && IsDigit(*p)) ++p;
        any = any || p != fraction;
        if (!any) return 0;
    }
    if (!any) return 0;
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* e = p + 1;
        if (e != last && (*e == '+' || *e == '-')) ++e;
        const char* exponent = e;
        while (e != last && IsDigit(*e)) ++e;
        if (e != exponent) p = e;  // a bare "e" is not part of the number
    }
    return static_cast<std::size_t>(p - first);
}

}  // namespace portability_detail

namespace fallback {

/// Reads a finite decimal number as std::from_chars does: on success `value` is the nearest
/// representable number; out of range (overflow, or an underflow to zero) it is left unchanged.
/// "inf" and "nan" are not read (no reader of ours accepts them).
template <class Real>
std::from_chars_result FromChars(const char* first, const char* last, Real& value) {
    static_assert(std::is_floating_point_v<Real>);
    const std::size_t length = portability_detail::DecimalLength(first, last);
    if (length == 0) return {first, std::errc::invalid_argument};
    char buffer[128];
    if (length >= sizeof buffer) return {first, std::errc::result_out_of_range};  // no record needs it
    std::memcpy(buffer, first, length);
    buffer[length] = '\0';
    errno = 0;
    Real read{};
    if constexpr (std::is_same_v<Real, float>)
        read = std::strtof(buffer, nullptr);
    else if constexpr (std::is_same_v<Real, double>)
        read = std::strtod(buffer, nullptr);
    else
        read = std::strtold(buffer, nullptr);
    if (errno == ERANGE && (std::isinf(read) || read == 0)) return {first + length, std::errc::result_out_of_range};
    value = read;
    return {first + length, std::errc()};
}

/// Writes `value` as std::to_chars with std::chars_format::general and `precision` significant
/// digits does ("1e-05", "0.1", "123457").
inline std::to_chars_result ToChars(char* first, char* last, float value, int precision) {
    const auto room = static_cast<std::size_t>(last - first);
    char buffer[64];
    const int written = std::snprintf(buffer, sizeof buffer, "%.*g", precision, static_cast<double>(value));
    if (written < 0 || static_cast<std::size_t>(written) > room) return {last, std::errc::value_too_large};
    std::memcpy(first, buffer, static_cast<std::size_t>(written));
    return {first + written, std::errc()};
}

}  // namespace fallback

#if defined(__cpp_lib_to_chars)

template <class Real>
std::from_chars_result FromChars(const char* first, const char* last, Real& value) {
    return std::from_chars(first, last, value);
}

inline std::to_chars_result ToChars(char* first, char* last, float value, int precision) {
    return std::to_chars(first, last, value, std::chars_format::general, precision);
}

#else

using fallback::FromChars;
using fallback::ToChars;

#endif

/// The bits of `from` as a `To` of the same size, as std::bit_cast (not constexpr here).
template <class To, class From>
To BitCast(const From& from) {
    static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

}  // namespace zo
