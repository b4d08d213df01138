/*
 * Checks that time spans and dates turn into text and back without losing a tick, and that
 * malformed text is refused. Each table of good values is run in both directions, so the writer
 * and the parser must agree on one form. The tables of bad text hold near misses, which keep the
 * parsers from growing lenient.
 */
#include <gtest/gtest.h>

#include <limits>

#include "progress/date_time.h"
#include "progress/time_span.h"

namespace zo {
namespace {

constexpr std::int64_t kSecond = TimeSpan::kTicksPerSecond;
constexpr std::int64_t kDay = TimeSpan::kTicksPerDay;

TEST(TimeSpanText, WritesTheInvariantForm) {
    // The fraction is left out when zero and otherwise has seven digits, one per tick, so half a
    // second gives ".5000000". The minimum's magnitude is one tick more than the maximum's, so
    // negating it in 64 bits would overflow; its row guards that edge in both directions.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "00:00:00"},
        {kSecond, "00:00:01"},
        {1, "00:00:00.0000001"},
        {-1, "-00:00:00.0000001"},
        {kDay + 2 * TimeSpan::kTicksPerHour + 3 * TimeSpan::kTicksPerMinute + 4 * kSecond + kSecond / 2,
         "1.02:03:04.5000000"},
        {-(3 * kDay + 59 * kSecond), "-3.00:00:59"},
        {std::numeric_limits<std::int64_t>::max(), "10675199.02:48:05.4775807"},
        {std::numeric_limits<std::int64_t>::min(), "-10675199.02:48:05.4775808"},
    };
    for (const auto& [ticks, text] : cases) {
        EXPECT_EQ(FormatTimeSpan({ticks}), text) << ticks;
        EXPECT_EQ(ParseTimeSpan(text), TimeSpan{ticks}) << text;
    }
}

TEST(TimeSpanText, ReadsShortFieldsAndRefusesEverythingElse) {
    // Fields may have one digit: 1 hour, 2 minutes and 3 seconds are 3600 + 120 + 3 = 3723
    // seconds.
    EXPECT_EQ(ParseTimeSpan("1:2:3"), TimeSpan{3723 * kSecond});
    // The 245 seconds are the 4 minutes and 5 seconds together, and a short fraction counts from
    // the left, so ".25" is a quarter second.
    EXPECT_EQ(ParseTimeSpan("2.3:04:05.25"),
              TimeSpan{2 * kDay + 3 * TimeSpan::kTicksPerHour + 245 * kSecond + kSecond / 4});
    // The two long values near the end lie one tick beyond each limit: a magnitude ending in
    // 4775808 fits only with a minus sign. The row of 99999999 days overflows the tick count by
    // far.
    for (const char* bad : {"",
                            "-",
                            "00:00",
                            "24:00:00",
                            "00:60:00",
                            "00:00:60",
                            "000:00:00",
                            "1.",
                            "1.24:00:00",
                            "00:00:00.",
                            "00:00:00.12345678",
                            "00:00:00 ",
                            " 00:00:00",
                            "+00:00:00",
                            "00-00-00",
                            "10675199.02:48:05.4775808",
                            "-10675199.02:48:05.4775809",
                            "99999999.00:00:00",
                            "1e3:00:00",
                            "00:00:0x"}) {
        EXPECT_EQ(ParseTimeSpan(bad), std::nullopt) << '"' << bad << '"';
    }
}

TEST(DateTimeText, WritesIsoFormWithFractionAndZone) {
    struct Case {
        std::optional<DateTime> date;
        const char* text;
    };
    using K = DateTimeKind;
    // Unlike a time span, a date drops trailing zeros from its fraction: 2,500,000 ticks give
    // ".25". Offsets are in minutes, so 330 is +05:30 and -210 is -03:30. A local time with offset
    // 0 writes "+00:00" rather than "Z", which lets its kind survive the round trip.
    const Case cases[] = {
        {DateTime{}, "0001-01-01T00:00:00"},
        {DateTime::FromParts(2024, 2, 29, 13, 14, 15), "2024-02-29T13:14:15"},
        {DateTime::FromParts(2024, 2, 29, 13, 14, 15, 2'500'000, K::Utc), "2024-02-29T13:14:15.25Z"},
        {DateTime::FromParts(1999, 12, 31, 23, 59, 59, 1, K::Local, 330), "1999-12-31T23:59:59.0000001+05:30"},
        {DateTime::FromParts(2000, 3, 1, 0, 0, 0, 1'000'000, K::Local, -210), "2000-03-01T00:00:00.1-03:30"},
        {DateTime::FromParts(1970, 1, 1, 0, 0, 0, 0, K::Local, 0), "1970-01-01T00:00:00+00:00"},
        {DateTime{DateTime::kMaxTicks, K::Local, -840}, "9999-12-31T23:59:59.9999999-14:00"},
    };
    for (const Case& c : cases) {
        // FromParts returns nothing for impossible parts, so this must stop the test before the
        // date is dereferenced.
        ASSERT_TRUE(c.date) << c.text;
        EXPECT_EQ(FormatIsoDateTime(*c.date), c.text);
        EXPECT_EQ(ParseIsoDateTime(c.text), c.date) << c.text;
    }
    // Whole days line up with the calendar across leap rules.
    EXPECT_EQ(DateTime::FromParts(1970, 1, 1, 0, 0, 0)->Ticks, 719'162 * kDay);
    // 2000 is divisible by 400 and so is a leap year, with 366 days.
    EXPECT_EQ(DateTime::FromParts(2001, 1, 1, 0, 0, 0)->Ticks - DateTime::FromParts(2000, 1, 1, 0, 0, 0)->Ticks,
              366 * kDay);
    // 1900 is divisible by 100 but not by 400, so it has only 365 days.
    EXPECT_EQ(DateTime::FromParts(1901, 1, 1, 0, 0, 0)->Ticks - DateTime::FromParts(1900, 1, 1, 0, 0, 0)->Ticks,
              365 * kDay);
}

TEST(DateTimeText, RefusesMalformedAndImpossibleDates) {
    // The calendar, the field widths and the zone are each tested: 2023 and 1900 have no 29
    // February, a lower-case "z" is refused, and so is an offset without its colon. An offset of
    // 15 hours is too large, while the 14 hours in the previous test are accepted.
    for (const char* bad : {"",
                            "2023-02-29T00:00:00",
                            "1900-02-29T00:00:00",
                            "0000-01-01T00:00:00",
                            "2020-13-01T00:00:00",
                            "2020-04-31T00:00:00",
                            "2020-01-01T24:00:00",
                            "2020-01-01T00:60:00",
                            "2020-01-01T00:00:60",
                            "2020-01-01 00:00:00",
                            "2020-01-01",
                            "2020-1-01T00:00:00",
                            "2020-01-01T00:00:00.",
                            "2020-01-01T00:00:00.12345678",
                            "2020-01-01T00:00:00z",
                            "2020-01-01T00:00:00+15:00",
                            "2020-01-01T00:00:00+05:60",
                            "2020-01-01T00:00:00+0530",
                            "2020-01-01T00:00:00ZZ",
                            "12020-01-01T00:00:00"}) {
        EXPECT_EQ(ParseIsoDateTime(bad), std::nullopt) << '"' << bad << '"';
    }
    EXPECT_FALSE(DateTime::FromParts(2020, 1, 1, 0, 0, 0, 0, DateTimeKind::Utc, 60))
        << "only local times have an offset";
}

}  // namespace
}  // namespace zo
