#pragma once
/// A date and time of day in 100-nanosecond ticks, with the zone it was given in, and its ISO 8601
/// text form.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zo {

/// Which zone a DateTime's clock reading belongs to.
enum class DateTimeKind : std::uint8_t { Unspecified, Utc, Local };
std::string_view EnumName(DateTimeKind kind);

struct DateTime {
    /// 9999-12-31T23:59:59.9999999, the last representable moment.
    static constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;

    /// Ticks of the clock reading since 0001-01-01T00:00:00 of the proleptic Gregorian calendar,
    /// 0 to kMaxTicks. For Local it is the reading of the zone's own clock.
    std::int64_t Ticks = 0;
    DateTimeKind Kind = DateTimeKind::Unspecified;
    /// For Local: the zone's offset from UTC in minutes, east positive, -840 to 840. Kept as the text
    /// gave it, so that a date read and written again keeps its offset. 0 for the other kinds.
    std::int32_t OffsetMinutes = 0;

    /// The moment of the given calendar fields, or nothing when a field is out of its range (years
    /// 1 to 9999, real days of the month, hours below 24, minutes and seconds below 60, the fraction
    /// below one second, the offset within ±14:00 and 0 unless the kind is Local).
    static std::optional<DateTime> FromParts(int year, int month, int day, int hour, int minute, int second,
                                             std::int64_t fractionTicks = 0,
                                             DateTimeKind kind = DateTimeKind::Unspecified, int offsetMinutes = 0);

    friend bool operator==(const DateTime&, const DateTime&) = default;
};

/// `yyyy-MM-ddTHH:mm:ss`, then `.` and up to seven fraction digits (trailing zeros dropped) when the
/// fraction is not zero, then `Z` for Utc or `+hh:mm` / `-hh:mm` for Local. Ticks outside 0 to
/// kMaxTicks are written as the nearest end of that range.
std::string FormatIsoDateTime(const DateTime& date);

/// Reads the form FormatIsoDateTime writes (a fraction of one to seven digits); the zone designator
/// decides the kind. Returns nothing for any other text or an impossible date.
std::optional<DateTime> ParseIsoDateTime(std::string_view text);

}  // namespace zo
