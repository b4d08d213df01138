/*
 * Converts between tick counts and their text form. Formatting splits the magnitude into days,
 * hours, minutes, seconds and a fraction; parsing reads the same parts with a TextScanner, checks
 * their ranges and adds them up again. Both work on an unsigned magnitude and treat the sign
 * apart, because the lowest 64-bit value has no positive counterpart.
 */
#include "progress/time_span.h"

#include <limits>

#include "progress/text_scan.h"

namespace zo {

namespace {
// The whole days that fit in a signed 64-bit tick count: 10675199.
constexpr std::uint64_t kMaxDays =
    static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max() / TimeSpan::kTicksPerDay);
}  // namespace

std::string FormatTimeSpan(TimeSpan span) {
    // The magnitude as unsigned, so that the most negative span has one too.
    const bool negative = span.Ticks < 0;
    // Subtracting from zero in unsigned arithmetic is well defined even for the lowest value,
    // whose magnitude is 2^63.
    const std::uint64_t magnitude =
        negative ? std::uint64_t{0} - static_cast<std::uint64_t>(span.Ticks) : static_cast<std::uint64_t>(span.Ticks);
    const auto perDay = static_cast<std::uint64_t>(TimeSpan::kTicksPerDay);
    const std::uint64_t days = magnitude / perDay;
    std::uint64_t rest = magnitude % perDay;
    // Each remainder feeds the next smaller unit: 900010000000 ticks are 1 day, then 1 hour, then
    // 1 second, written "1.01:00:01".
    const std::uint64_t hours = rest / TimeSpan::kTicksPerHour;
    rest %= TimeSpan::kTicksPerHour;
    const std::uint64_t minutes = rest / TimeSpan::kTicksPerMinute;
    rest %= TimeSpan::kTicksPerMinute;
    const std::uint64_t seconds = rest / TimeSpan::kTicksPerSecond;
    const std::uint64_t fraction = rest % TimeSpan::kTicksPerSecond;

    std::string out;
    if (negative) out += '-';
    if (days != 0) {
        out += std::to_string(days);
        out += '.';
    }
    AppendDigits(out, hours, 2);
    out += ':';
    AppendDigits(out, minutes, 2);
    out += ':';
    AppendDigits(out, seconds, 2);
    if (fraction != 0) {
        out += '.';
        // The leading zeros carry the value: 5000 ticks must be written ".0005000".
        AppendDigits(out, fraction, 7);
    }
    return out;
}

std::optional<TimeSpan> ParseTimeSpan(std::string_view text) {
    TextScanner scan(text);
    const bool negative = scan.Accept('-');

    // "d." is told from "hh:" by the character after the first number.
    std::uint64_t days = 0;
    std::uint64_t hours = 0;
    std::size_t digits = 0;
    std::uint64_t first = 0;
    // Eight digits are enough for the largest day count; whether the number means days or hours is
    // not known yet.
    if (!scan.Number(first, 1, 8, &digits)) return std::nullopt;
    if (scan.Accept('.')) {
        days = first;
        if (!scan.Number(hours, 1, 2)) return std::nullopt;
    } else {
        // Without a day part the number is the hours, so "123:00:00" is refused here.
        if (digits > 2) return std::nullopt;
        hours = first;
    }
    std::uint64_t minutes = 0;
    std::uint64_t seconds = 0;
    if (!scan.Accept(':') || !scan.Number(minutes, 1, 2) || !scan.Accept(':') || !scan.Number(seconds, 1, 2)) {
        return std::nullopt;
    }
    std::uint64_t fraction = 0;
    if (scan.Accept('.') && !scan.Fraction(fraction, 7)) return std::nullopt;
    if (!scan.AtEnd() || hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;

    // More days than that cannot be a 64-bit tick count; with the check the sum below fits the
    // unsigned range and is checked against the signed one.
    if (days > kMaxDays) return std::nullopt;
    const std::uint64_t magnitude = days * TimeSpan::kTicksPerDay + hours * TimeSpan::kTicksPerHour +
                                    minutes * TimeSpan::kTicksPerMinute + seconds * TimeSpan::kTicksPerSecond +
                                    fraction;
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        // The negative side reaches one tick further, so a magnitude of exactly 2^63 is accepted
        // and becomes the lowest 64-bit value.
        if (magnitude > kMax + 1) return std::nullopt;
        return TimeSpan{static_cast<std::int64_t>(std::uint64_t{0} - magnitude)};
    }
    if (magnitude > kMax) return std::nullopt;
    return TimeSpan{static_cast<std::int64_t>(magnitude)};
}

}  // namespace zo
