/*
 * Converts between calendar fields, a count of 100-nanosecond ticks from 0001-01-01, and ISO 8601
 * text. ParseIsoDateTime checks the layout and leaves most range checks to DateTime::FromParts,
 * which builds the ticks. FormatIsoDateTime goes the other way and clamps where the parser would
 * refuse. The civil-date helpers count days from 1970, so both directions shift by kDaysTo1970.
 */
#include "progress/date_time.h"

#include <algorithm>

#include "progress/text_scan.h"

namespace zo {

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
constexpr int kMaxOffsetMinutes = 14 * 60;
// Days from 0001-01-01 to 1970-01-01, where the civil-date conversions below count from.
constexpr std::int64_t kDaysTo1970 = 719'162;

bool IsLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(std::int64_t year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12, as it indexes the table directly.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date (the era-based method, exact for all years).
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    year -= month <= 2 ? 1 : 0;
    // Integer division truncates towards zero, so negative years are shifted to round down: year
    // -1 gives -400 / 400, era -1.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: 31 for April
    // (m = 1), 61 for May (m = 2).
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 400 years have 146,097 days, and 719,468 days lie between 0000-03-01 and 1970-01-01, so
    // 1970-01-01 itself gives 0.
    return era * 146'097 + dayOfEra - 719'468;
}

struct Civil {
    std::int64_t year;
    int month;
    int day;
};

Civil CivilFromDays(std::int64_t days) {
    days += 719'468;
    const std::int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
    const std::int64_t dayOfEra = days - era * 146'097;
    // Leap days are taken out before dividing by 365. The last day of an era, 146,096, gives
    // 145,999 / 365 = 399; without the final term it would give year 400.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Reverses the month formula above: day 30 gives month 0, so 31 March, and day 31 gives month
    // 1, so 1 April.
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const int month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // January and February go back to the calendar year they fall in.
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

}  // namespace

std::string_view EnumName(DateTimeKind kind) {
    switch (kind) {
        case DateTimeKind::Unspecified:
            return "Unspecified";
        case DateTimeKind::Utc:
            return "Utc";
        case DateTimeKind::Local:
            return "Local";
    }
    return "Unspecified";
}

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                                            std::int64_t fractionTicks, DateTimeKind kind, int offsetMinutes) {
    // The month is tested before DaysInMonth uses it; this order must stay.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
        return std::nullopt;
    }
    // A second of 60 is refused, so leap seconds cannot be represented.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
    if (fractionTicks < 0 || fractionTicks >= kTicksPerSecond) return std::nullopt;
    if (offsetMinutes < -kMaxOffsetMinutes || offsetMinutes > kMaxOffsetMinutes) return std::nullopt;
    // Only local times may carry an offset.
    if (kind != DateTimeKind::Local && offsetMinutes != 0) return std::nullopt;
    const std::int64_t days = DaysFromCivil(year, month, day) + kDaysTo1970;
    const std::int64_t seconds = hour * 3600 + minute * 60 + second;
    // The ticks hold the clock time as given; the offset is stored beside them, not subtracted.
    // The same instant written with two offsets therefore has different Ticks.
    return DateTime{days * kTicksPerDay + seconds * kTicksPerSecond + fractionTicks, kind, offsetMinutes};
}

std::string FormatIsoDateTime(const DateTime& date) {
    // Negative ticks would give negative remainders, which the unsigned casts below would turn
    // into huge numbers.
    const std::int64_t ticks = std::clamp<std::int64_t>(date.Ticks, 0, DateTime::kMaxTicks);
    const Civil civil = CivilFromDays(ticks / kTicksPerDay - kDaysTo1970);
    const std::int64_t timeOfDay = ticks % kTicksPerDay;
    const std::int64_t seconds = timeOfDay / kTicksPerSecond;
    std::uint64_t fraction = static_cast<std::uint64_t>(timeOfDay % kTicksPerSecond);

    std::string out;
    // The longest form takes 33 characters: 19 for date and time, 8 for the fraction and 6 for the
    // offset.
    out.reserve(34);
    AppendDigits(out, static_cast<std::uint64_t>(civil.year), 4);
    out += '-';
    AppendDigits(out, static_cast<std::uint64_t>(civil.month), 2);
    out += '-';
    AppendDigits(out, static_cast<std::uint64_t>(civil.day), 2);
    out += 'T';
    AppendDigits(out, static_cast<std::uint64_t>(seconds / 3600), 2);
    out += ':';
    AppendDigits(out, static_cast<std::uint64_t>(seconds / 60 % 60), 2);
    out += ':';
    AppendDigits(out, static_cast<std::uint64_t>(seconds % 60), 2);
    if (fraction != 0) {
        // Trailing zeros are dropped and the places reduced to match: 5,000,000 ticks become 5 in
        // one place (.5), and 500 become 5 in five places (.00005). The loop ends because the
        // fraction is not zero.
        int places = 7;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --places;
        }
        out += '.';
        AppendDigits(out, fraction, places);
    }
    if (date.Kind == DateTimeKind::Utc) {
        out += 'Z';
    } else if (date.Kind == DateTimeKind::Local) {
        const int offset = std::clamp(date.OffsetMinutes, -kMaxOffsetMinutes, kMaxOffsetMinutes);
        out += offset < 0 ? '-' : '+';
        // The sign is already written, so the digits come from the magnitude: -90 minutes gives
        // -01:30.
        const auto magnitude = static_cast<std::uint64_t>(offset < 0 ? -offset : offset);
        AppendDigits(out, magnitude / 60, 2);
        out += ':';
        AppendDigits(out, magnitude % 60, 2);
    }
    return out;
}

std::optional<DateTime> ParseIsoDateTime(std::string_view text) {
    TextScanner scan(text);
    std::uint64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, fraction = 0;
    if (!scan.Number(year, 4, 4) || !scan.Accept('-') || !scan.Number(month, 2, 2) || !scan.Accept('-') ||
        !scan.Number(day, 2, 2) || !scan.Accept('T') || !scan.Number(hour, 2, 2) || !scan.Accept(':') ||
        !scan.Number(minute, 2, 2) || !scan.Accept(':') || !scan.Number(second, 2, 2)) {
        return std::nullopt;
    }
    // A point needs a fraction after it. The result goes to FromParts as ticks.
    if (scan.Accept('.') && !scan.Fraction(fraction, 7)) return std::nullopt;

    DateTimeKind kind = DateTimeKind::Unspecified;
    int offsetMinutes = 0;
    if (scan.Accept('Z')) {
        kind = DateTimeKind::Utc;
    } else if (scan.Peek('+') || scan.Peek('-')) {
        const bool west = scan.Accept('-');
        if (!west) scan.Accept('+');
        std::uint64_t offsetHours = 0, offsetMins = 0;
        // Minutes are checked here because 01:75 would otherwise pass as 135 minutes. Hours are
        // left to FromParts, which refuses offsets beyond 14 hours.
        if (!scan.Number(offsetHours, 2, 2) || !scan.Accept(':') || !scan.Number(offsetMins, 2, 2) || offsetMins > 59) {
            return std::nullopt;
        }
        kind = DateTimeKind::Local;
        offsetMinutes = static_cast<int>(offsetHours * 60 + offsetMins) * (west ? -1 : 1);
    }
    // Anything left after the date makes the whole text invalid.
    if (!scan.AtEnd()) return std::nullopt;
    // The fields have at most four digits, so the casts to int cannot overflow. A well-formed but
    // impossible date such as 2023-02-30 is refused here.
    return DateTime::FromParts(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day),
                               static_cast<int>(hour), static_cast<int>(minute), static_cast<int>(second),
                               static_cast<std::int64_t>(fraction), kind, offsetMinutes);
}

}  // namespace zo
