/*
 * Checks calendar time as text and as numbers. Moments are built from plain fields, written to a
 * fixed 19-character form and read back, and the reader must refuse anything that is not exactly
 * that form or not a real date. The arithmetic tests turn moments into seconds since 1970 and
 * back, add seconds and days, compare moments and split differences into components. Except for
 * the last test, which reads the real clock, the inputs are constants.
 */
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/device.h"

namespace {

using engine::formatDateTime;
using engine::LocalDateTime;
using engine::parseDateTime;
using engine::TimeSpan;

LocalDateTime dt(int y, int mo, int d, int h, int mi, int s) { return LocalDateTime{y, mo, d, h, mi, s}; }

// The first and last years matter most: year 1 must be padded to four digits, and 9999 is the
// largest that fits.
TEST(DateTimeText, FormatsWithFixedWidthFields) {
    EXPECT_EQ(formatDateTime(dt(2024, 3, 7, 9, 5, 1)), "2024-03-07 09:05:01");
    EXPECT_EQ(formatDateTime(dt(1, 1, 1, 0, 0, 0)), "0001-01-01 00:00:00");
    EXPECT_EQ(formatDateTime(dt(9999, 12, 31, 23, 59, 59)), "9999-12-31 23:59:59");
}

TEST(DateTimeText, ParsesWhatItFormats) {
    // The leap days are here because a reader with a wrong leap rule would refuse them; 2000 is a
    // leap year since it divides by 400.
    const std::vector<LocalDateTime> cases = {
        dt(2024, 2, 29, 23, 59, 59), dt(2000, 2, 29, 0, 0, 0), dt(1970, 1, 1, 0, 0, 0),
        dt(1, 1, 1, 0, 0, 0),        dt(9999, 12, 31, 23, 59, 59), dt(2023, 11, 30, 12, 30, 45),
    };
    for (const LocalDateTime& t : cases) {
        const std::string text = formatDateTime(t);
        SCOPED_TRACE(text);
        const auto back = parseDateTime(text);
        // Must be an assert: reading an empty optional on the next line would be undefined.
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, t);
    }
}

TEST(DateTimeText, RejectsMalformedOrOutOfRangeText) {
    // Each row breaks one rule: length, padding, separators, digits or field range. The row with
    // an explicit length of 19 keeps its trailing zero byte, so it has the right length and only a
    // digit check can refuse it.
    const std::vector<std::string> cases = {
        "",
        "2024-01-01",
        "2024-01-01 00:00",
        "2024-1-01 00:00:00",
        "2024-01-01  0:00:00",
        " 2024-01-01 00:00:00",
        "2024-01-01 00:00:00 ",
        "2024-01-01T00:00:00",
        "2024/01/01 00:00:00",
        "2024-01-01 00.00.00",
        "+024-01-01 00:00:00",
        "-024-01-01 00:00:00",
        "2024-01-01 00:00:0x",
        "2024-01-01 00:00:-1",
        "0000-01-01 00:00:00",  // no year zero
        "2024-00-10 00:00:00",
        "2024-13-01 00:00:00",
        "2024-01-00 00:00:00",
        "2024-01-32 00:00:00",
        "2024-04-31 00:00:00",
        "2023-02-29 00:00:00",  // not a leap year
        "1900-02-29 00:00:00",  // century, not a leap year
        "2024-01-01 24:00:00",
        "2024-01-01 23:60:00",
        "2024-01-01 23:59:60",
        "01/03/2024 12:00:00",
        "3/1/2024 12:00:00 PM",
        std::string("2024-01-01 00:00:0\0", 19),
        "２０２４-01-01 00:00:00",  // full-width digits
        "not a date at all",
    };
    for (const std::string& text : cases) {
        EXPECT_FALSE(parseDateTime(text).has_value()) << '"' << text << '"';
    }
}

// The count works on the calendar fields alone, so the machine's time zone must not alter it:
// 2000-01-01 is 10957 days * 86400 = 946684800.
TEST(LocalDateTimeArithmetic, EpochSecondsMatchTheCalendar) {
    EXPECT_EQ(dt(1970, 1, 1, 0, 0, 0).secondsSinceEpoch(), 0);
    EXPECT_EQ(dt(2000, 1, 1, 0, 0, 0).secondsSinceEpoch(), 946684800);
    // Before 1970 the day has to be rounded down. Plain division of -1 by 86400 gives day 0, where
    // -1 is needed.
    EXPECT_EQ(dt(1969, 12, 31, 23, 59, 59).secondsSinceEpoch(), -1);
    for (const LocalDateTime& t : {dt(1, 1, 1, 0, 0, 0), dt(1969, 12, 31, 23, 59, 59), dt(2024, 2, 29, 13, 1, 2),
                                   dt(9999, 12, 31, 23, 59, 59)}) {
        EXPECT_EQ(LocalDateTime::fromSecondsSinceEpoch(t.secondsSinceEpoch()), t) << formatDateTime(t);
    }
}

// Steps over the ends of minutes, months and years in both directions. The same 86400 seconds
// after 28 February lead to the 29th in 2024 and to 1 March in 2023.
TEST(LocalDateTimeArithmetic, AddSecondsCarriesAcrossTheCalendar) {
    struct Case {
        LocalDateTime from;
        long long seconds;
        LocalDateTime to;
    };
    const std::vector<Case> cases = {
        {dt(2023, 12, 31, 23, 59, 59), 1, dt(2024, 1, 1, 0, 0, 0)},
        {dt(2024, 1, 1, 0, 0, 0), -1, dt(2023, 12, 31, 23, 59, 59)},
        {dt(2024, 2, 28, 10, 0, 0), 86400, dt(2024, 2, 29, 10, 0, 0)},
        {dt(2023, 2, 28, 10, 0, 0), 86400, dt(2023, 3, 1, 10, 0, 0)},
        {dt(2024, 1, 31, 12, 0, 0), 86400, dt(2024, 2, 1, 12, 0, 0)},
        {dt(2024, 3, 1, 0, 0, 30), -60, dt(2024, 2, 29, 23, 59, 30)},
        {dt(2024, 5, 5, 5, 5, 5), 0, dt(2024, 5, 5, 5, 5, 5)},
        {dt(2024, 1, 1, 0, 0, 0), 366LL * 86400, dt(2025, 1, 1, 0, 0, 0)},
        // Far beyond the calendar: clamped, never wrapped.
        {dt(2024, 1, 1, 0, 0, 0), LLONG_MAX, dt(9999, 12, 31, 23, 59, 59)},
        {dt(2024, 1, 1, 0, 0, 0), LLONG_MIN, dt(1, 1, 1, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(formatDateTime(c.from) + " + " + std::to_string(c.seconds));
        // For the largest value a plain sum with the start's own seconds would overflow a signed
        // integer, so the limit has to be applied without computing that sum.
        EXPECT_EQ(c.from.addSeconds(c.seconds), c.to);
    }
    EXPECT_EQ(dt(2024, 12, 31, 8, 0, 0).addDays(1), dt(2025, 1, 1, 8, 0, 0));
}

// The pairs have a smaller field on the later side, such as 1 October after 30 September, so
// larger units must decide first.
TEST(LocalDateTimeArithmetic, ComparisonIsChronological) {
    EXPECT_LT(dt(2024, 1, 1, 0, 0, 0), dt(2024, 1, 1, 0, 0, 1));
    EXPECT_LT(dt(2023, 12, 31, 23, 59, 59), dt(2024, 1, 1, 0, 0, 0));
    EXPECT_LT(dt(2024, 2, 9, 23, 0, 0), dt(2024, 2, 10, 1, 0, 0));
    EXPECT_LE(dt(2024, 2, 10, 1, 0, 0), dt(2024, 2, 10, 1, 0, 0));
    EXPECT_GT(dt(2024, 10, 1, 0, 0, 0), dt(2024, 9, 30, 23, 59, 59));
}

// Components are cut towards zero and share the sign of the span: -9010 seconds give 0 days, -2
// hours, -30 minutes and -10 seconds, not -1 day plus a positive rest.
TEST(LocalDateTimeArithmetic, SpanComponentsOfADifference) {
    struct Case {
        LocalDateTime later;
        LocalDateTime earlier;
        long long days;
        int hours, minutes, seconds;
    };
    const LocalDateTime base = dt(2024, 3, 1, 10, 0, 0);
    const std::vector<Case> cases = {
        {base.addSeconds(2 * 3600 + 30 * 60 + 10), base, 0, 2, 30, 10},
        {base, base.addSeconds(2 * 3600 + 30 * 60 + 10), 0, -2, -30, -10},  // clock set back
        {base.addSeconds(26 * 3600 + 59), base, 1, 2, 0, 59},
        {dt(2024, 3, 1, 0, 0, 5), dt(2024, 2, 28, 23, 59, 0), 1, 0, 1, 5},  // over a leap day
        {base, base, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(formatDateTime(c.later) + " - " + formatDateTime(c.earlier));
        // For 26 hours and 59 seconds this yields 1 day, 2 hours, 0 minutes and 59 seconds.
        const TimeSpan ts = c.later - c.earlier;
        EXPECT_EQ(ts.days(), c.days);
        EXPECT_EQ(ts.hours(), c.hours);
        EXPECT_EQ(ts.minutes(), c.minutes);
        EXPECT_EQ(ts.seconds(), c.seconds);
    }
}

TEST(LocalDateTimeArithmetic, RealLocalNowIsAValidMoment) {
    const LocalDateTime now = engine::realLocalNow();
    EXPECT_TRUE(now.isValid());
    // A loose lower bound that assumes the machine's clock is set; it catches a year left as an
    // offset.
    EXPECT_GE(now.year, 2020);
    EXPECT_TRUE(parseDateTime(formatDateTime(now)).has_value());
}

}  // namespace
