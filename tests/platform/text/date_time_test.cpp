/*
 * Checks how moments and spans work as counts of 100-nanosecond ticks from the start of year 1 in
 * UTC, and how a moment survives being stored as a 64-bit number or its decimal text. Encoding
 * tests go out through ToBinary or ToBinaryText and come back through FromBinary or
 * FromBinaryText. Several run under chosen time zones, because calendar parts depend on the zone
 * while the instant must not. The rest covers local calendar parts, rejected components,
 * arithmetic that stops at its limits and the replaceable clock.
 */
#include "platform/text/date_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/manual_clock.h"
#include "platform/core/static_state.h"
#include "platform/text/time_span.h"
#include "support/scoped_time_zone.h"

namespace sb {
namespace {

using sb::testing::ScopedTimeZone;

constexpr std::int64_t kHour = TimeSpan::kTicksPerHour;
constexpr std::int64_t kDay = TimeSpan::kTicksPerDay;
constexpr std::uint64_t kLocalBit = std::uint64_t{1} << 63;
// A count below zero is stored as this value minus its size, so tick -1 becomes 2^62 - 1 in the
// low 62 bits.
constexpr std::uint64_t k2To62 = std::uint64_t{1} << 62;

// The stored value of 2026-12-23 10:00:00 UTC, in whatever zone it was written.
constexpr std::int64_t kKnownEncoding = -8584035868854775808;

// value() throws for a date that does not exist, so a mistyped test date fails at once instead of
// giving an empty result.
DateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return DateTime::FromUtc(y, mo, d, h, mi, s).value();
}

// Keeps the 64 bits and changes only the type, so a pattern with bit 63 set comes out negative,
// which is the form FromBinary takes.
std::int64_t bits(std::uint64_t b) {
    return static_cast<std::int64_t>(b);
}

// Year and month are left out because each row stays in December 2026, which the tests write as
// fixed values; a zone that crossed into another month would need them.
struct Zone {
    const char* tz;
    // 2026-12-23 10:00:00 UTC on that zone's clocks.
    int day, hour, minute;
    const char* dayName;
};

// POSIX offsets are the hours to add to reach UTC, so JST-9 runs nine hours ahead and shows 19:00,
// while <-11>11 runs eleven behind and shows 23:00 on the day before.
const std::vector<Zone> kZones = {
    {"UTC0", 23, 10, 0, "Wednesday"},
    {"JST-9", 23, 19, 0, "Wednesday"},
    {"EST5EDT,M3.2.0,M11.1.0", 23, 5, 0, "Wednesday"},
    {"<-11>11", 22, 23, 0, "Tuesday"},
    // Chatham Islands: summer time in December, 13:45 ahead.
    {"<+1245>-12:45<+1345>,M9.5.0/2:45,M4.1.0/3:45", 23, 23, 45, "Wednesday"},
};

TEST(DateTimeEncoding, TheKnownMomentEncodesTheSameInEveryZone) {
    for (const Zone& z : kZones) {
        SCOPED_TRACE(z.tz);
        ScopedTimeZone zone(z.tz);
        const DateTime moment = utc(2026, 12, 23, 10);
        // Adding 2^63 to the expected number leaves 639336168000000000, the UTC tick count of the
        // moment, so the zone's offset has no part in it.
        EXPECT_EQ(moment.ToBinary(), kKnownEncoding);
        EXPECT_EQ(moment.ToBinaryText(), "-8584035868854775808");
        // The same moment built from the zone's own clock reading.
        const auto local = DateTime::FromLocal(2026, 12, z.day, z.hour, z.minute);
        ASSERT_TRUE(local);
        EXPECT_EQ(local->ToBinary(), kKnownEncoding);
    }
}

TEST(DateTimeEncoding, AStoredMomentReadsInTheZoneInForceWhenRead) {
    std::string stored;
    {
        // The writing zone lives in its own block so that it ends before the first reading zone is
        // set, and only the text crosses over.
        ScopedTimeZone writtenIn("JST-9");
        stored = DateTime::FromLocal(2026, 12, 23, 19).value().ToBinaryText();
    }
    for (const Zone& z : kZones) {
        SCOPED_TRACE(z.tz);
        ScopedTimeZone zone(z.tz);
        const auto moment = DateTime::FromBinaryText(stored);
        ASSERT_TRUE(moment);
        EXPECT_EQ(*moment, utc(2026, 12, 23, 10));  // the wait ends at the same instant
        EXPECT_EQ(moment->Year(), 2026);
        EXPECT_EQ(moment->Month(), 12);
        EXPECT_EQ(moment->Day(), z.day);
        EXPECT_EQ(moment->Hour(), z.hour);
        EXPECT_EQ(moment->Minute(), z.minute);
        EXPECT_EQ(moment->Second(), 0);
        EXPECT_EQ(moment->DayOfWeekName(), z.dayName);
    }
}

// The list takes in tick 0, both ends of the range and counts below zero, where the encoding
// changes form.
TEST(DateTimeEncoding, EveryMomentInRangeRoundTrips) {
    ScopedTimeZone zone("JST-9");
    const std::vector<DateTime> moments = {
        DateTime(),
        utc(1970, 1, 1),
        utc(2026, 12, 23, 10),
        utc(2026, 12, 23, 10) + TimeSpan(1'234'567),  // sub-second ticks survive
        utc(9999, 12, 31, 23, 59, 59),
        DateTime::FromUtcTicks(-1),
        DateTime::FromUtcTicks(DateTime::kMinUtcTicks),
        DateTime::FromUtcTicks(DateTime::kMaxUtcTicks),
    };
    for (const DateTime& t : moments) {
        SCOPED_TRACE(t.UtcTicks());
        EXPECT_LT(t.ToBinary(), 0);  // bit 63 marks a local time
        EXPECT_EQ(DateTime::FromBinary(t.ToBinary()), t);
        EXPECT_EQ(DateTime::FromBinaryText(t.ToBinaryText()), t);
    }
}

TEST(DateTimeEncoding, AMomentJustBeforeTheFirstDayIsANegativeCount) {
    ScopedTimeZone zone("JST-9");
    // Midnight of the first day on a clock nine hours ahead is nine hours before tick 0.
    const DateTime first = DateTime::FromLocal(1, 1, 1).value();
    EXPECT_EQ(first.UtcTicks(), -9 * kHour);
    // Nine hours are 324,000,000,000 ticks, so the low bits hold 2^62 minus that number.
    EXPECT_EQ(first.ToBinary(), bits(kLocalBit | (k2To62 - 9 * kHour)));
    const auto back = DateTime::FromBinary(first.ToBinary());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->UtcTicks(), -9 * kHour);
    EXPECT_EQ(back->Year(), 1);
    EXPECT_EQ(back->Hour(), 0);
}

// Decoding drops bits 62 and 63, then subtracts 2^62 if the count lies less than a day below it. A
// day has 864,000,000,000 ticks, so 2^62 - 863,999,999,999 reads as -863,999,999,999, while 2^62 -
// 864,000,000,000 stays positive and is refused as too large.
TEST(DateTimeEncoding, DecodingTakesTheLow62BitsAndTheLastDayBelow2To62AsNegative) {
    struct Case {
        const char* name;
        std::uint64_t stored;
        std::optional<std::int64_t> ticks;
    };
    const std::vector<Case> cases = {
        {"zero", kLocalBit, 0},
        {"one tick below 2^62", kLocalBit | (k2To62 - 1), -1},
        {"within a day below 2^62", kLocalBit | (k2To62 - kDay + 1), -(kDay - 1)},
        {"a whole day below 2^62 is not negative, and past year 9999", kLocalBit | (k2To62 - kDay),
         std::nullopt},
        {"bit 62 is not part of the count", kLocalBit | k2To62 | 5, 5},
        {"without the local mark the count still reads", 7, 7},
        {"the last tick in range", kLocalBit | DateTime::kMaxUtcTicks, DateTime::kMaxUtcTicks},
        {"one past it", kLocalBit | (DateTime::kMaxUtcTicks + 1), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto t = DateTime::FromBinary(bits(c.stored));
        // Ends the test if only one side is empty, so c.ticks is never read without a value below.
        ASSERT_EQ(t.has_value(), c.ticks.has_value());
        if (t) {
            EXPECT_EQ(t->UtcTicks(), *c.ticks);
        }
    }
}

TEST(DateTimeEncoding, TextThatIsNotA64BitDecimalNumberIsRejected) {
    for (const char* text :
         {"", "abc", "12x", "x12", " -1", "-1 ", "+5", "--1", "-", "0x10", "1.5", "1e9",
          "9223372036854775808", "-9223372036854775809", "99999999999999999999999"}) {
        EXPECT_FALSE(DateTime::FromBinaryText(text)) << '"' << text << '"';
    }
    // This lies past the last tick of year 9999 but far more than a day below 2^62, so it fits
    // neither as a positive nor as a negative count.
    EXPECT_FALSE(DateTime::FromBinaryText("4000000000000000000")) << "a number, but no moment";
    // The smallest 64-bit number has only bit 63 set: a local mark with a count of 0.
    EXPECT_TRUE(DateTime::FromBinaryText("-9223372036854775808"));
}

TEST(DateTimeLocal, DayNamesFollowTheLocalDate) {
    ScopedTimeZone zone("UTC0");
    const std::vector<const char*> names = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    for (int i = 0; i < 7; ++i) {
        // 20 December 2026 is a Sunday, so i is also the expected day number, with Sunday as 0.
        const DateTime t = utc(2026, 12, 20 + i, 12);
        EXPECT_EQ(t.DayOfWeek(), i);
        EXPECT_EQ(t.DayOfWeekName(), names[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(DateTime().DayOfWeekName(), "Monday");  // 0001-01-01
}

// Noon UTC is four hours ahead of this zone in July and five in January. FromLocal must use the
// offset in force on the given date, or the last check would be an hour out.
TEST(DateTimeLocal, SummerTimeShiftsTheLocalHour) {
    ScopedTimeZone zone("EST5EDT,M3.2.0,M11.1.0");
    EXPECT_EQ(utc(2026, 7, 1, 12).Hour(), 8);
    EXPECT_EQ(utc(2026, 1, 1, 12).Hour(), 7);
    EXPECT_EQ(DateTime::FromLocal(2026, 7, 1, 8).value(), utc(2026, 7, 1, 12));
}

// Parts out of range are refused, not carried over: 29 February 2026 does not become 1 March, and
// second 60 does not start the next minute.
TEST(DateTimeLocal, ComponentsOutOfRangeGiveNoMoment) {
    struct Parts {
        int y, mo, d, h, mi, s;
    };
    const std::vector<Parts> bad = {
        {2026, 2, 29, 0, 0, 0}, {2024, 2, 30, 0, 0, 0}, {2026, 13, 1, 0, 0, 0},
        {2026, 0, 1, 0, 0, 0},  {2026, 4, 31, 0, 0, 0}, {2026, 1, 0, 0, 0, 0},
        {2026, 1, 1, 24, 0, 0}, {2026, 1, 1, 0, 60, 0}, {2026, 1, 1, 0, 0, 60},
        {2026, 1, 1, -1, 0, 0}, {0, 1, 1, 0, 0, 0},     {10000, 1, 1, 0, 0, 0}};
    for (const Parts& p : bad) {
        EXPECT_FALSE(DateTime::FromLocal(p.y, p.mo, p.d, p.h, p.mi, p.s));
        EXPECT_FALSE(DateTime::FromUtc(p.y, p.mo, p.d, p.h, p.mi, p.s));
    }
    EXPECT_TRUE(DateTime::FromUtc(2024, 2, 29));
}

// Each part is what remains after the larger units and keeps the span's sign, so -90 seconds gives
// -1 minute and -30 seconds, not -2 and 30.
TEST(TimeSpan, ComponentsAreTruncatedTowardZero) {
    struct Case {
        TimeSpan span;
        int hours, minutes, seconds;
    };
    const std::vector<Case> cases = {
        {TimeSpan::FromHours(2) - TimeSpan(1), 1, 59, 59},  // shown as 01:59:59
        {TimeSpan::FromHours(25), 1, 0, 0},                 // whole hours modulo 24
        {TimeSpan::FromSeconds(-90), 0, -1, -30},
        {TimeSpan(TimeSpan::kTicksPerSecond - 1), 0, 0, 0},
        {TimeSpan(), 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.span.Ticks());
        EXPECT_EQ(c.span.Hours(), c.hours);
        EXPECT_EQ(c.span.Minutes(), c.minutes);
        EXPECT_EQ(c.span.Seconds(), c.seconds);
    }
    EXPECT_EQ(TimeSpan::FromHours(25).Days(), 1);
    EXPECT_DOUBLE_EQ(TimeSpan(15'000'000).TotalSeconds(), 1.5);
}

TEST(TimeSpan, ArithmeticWithMomentsAndItsLimits) {
    const DateTime finish = utc(2026, 12, 23, 10);
    const DateTime unlock = finish + TimeSpan::FromHours(2);
    EXPECT_EQ(unlock - finish, TimeSpan::FromHours(2));
    EXPECT_EQ(finish - unlock, -TimeSpan::FromHours(2));
    EXPECT_LT(finish, unlock);
    EXPECT_EQ(unlock - TimeSpan::FromHours(2), finish);

    const TimeSpan huge(INT64_MAX);
    EXPECT_EQ((huge + TimeSpan(1)).Ticks(), INT64_MAX);
    // -huge is INT64_MIN + 1, so taking away two more would pass the end by one; the result stops
    // at INT64_MIN instead of wrapping.
    EXPECT_EQ((-huge - TimeSpan(2)).Ticks(), INT64_MIN);
    EXPECT_EQ(TimeSpan::FromDays(INT64_MAX / 1000).Ticks(), INT64_MAX);
    // Moments have a narrower range than spans, so these sums stop at the first or last valid
    // moment.
    EXPECT_EQ((finish + huge).UtcTicks(), DateTime::kMaxUtcTicks);
    EXPECT_EQ((finish - huge).UtcTicks(), DateTime::kMinUtcTicks);
}

TEST(Clock, NowReadsTheInstalledClock) {
    StaticState::ResetAll();
    ManualClock manual(utc(2026, 12, 23, 10));
    Clock::Install(&manual);
    EXPECT_EQ(DateTime::Now(), utc(2026, 12, 23, 10));
    manual.Advance(TimeSpan::FromSeconds(1));
    EXPECT_EQ(DateTime::Now(), utc(2026, 12, 23, 10, 0, 1));
    manual.Set(utc(2027, 1, 1));
    EXPECT_EQ(DateTime::Now(), utc(2027, 1, 1));

    // Also drops the pointer to manual, a local object that dies when this test returns.
    StaticState::ResetAll();  // a fresh process runs on the system clock
    EXPECT_NE(&Clock::Current(), &manual);
    EXPECT_GT(DateTime::Now(), utc(2020, 1, 1));
}

}  // namespace
}  // namespace sb
