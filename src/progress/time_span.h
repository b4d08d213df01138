#pragma once
/// A signed length of time in 100-nanosecond ticks, and its invariant text form.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zo {

struct TimeSpan {
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    static constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
    static constexpr std::int64_t kTicksPerHour = 60 * kTicksPerMinute;
    static constexpr std::int64_t kTicksPerDay = 24 * kTicksPerHour;

    /// 100-nanosecond ticks; the whole 64-bit range is valid.
    std::int64_t Ticks = 0;

    friend constexpr bool operator==(TimeSpan, TimeSpan) = default;
};

/// `[-][d.]hh:mm:ss[.fffffff]`: the days only when not zero, the seven-digit fraction only when not
/// zero. Zero is "00:00:00".
std::string FormatTimeSpan(TimeSpan span);

/// Reads the form FormatTimeSpan writes. Hours, minutes and seconds take one or two digits (hours
/// below 24, minutes and seconds below 60), the fraction one to seven digits. Returns nothing for any
/// other text and for lengths beyond the 64-bit tick range.
std::optional<TimeSpan> ParseTimeSpan(std::string_view text);

}  // namespace zo
