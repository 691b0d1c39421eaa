// A moment in absolute time, read and built in the process's local time zone (the C
// library's rules, so TZ is honoured). Unlock moments are stored in the 64-bit "local time"
// encoding that ToBinary and FromBinaryText describe.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text/time_span.h"

namespace sb {

class DateTime {
  public:
    // UTC ticks of 9999-12-31 23:59:59.9999999.
    static constexpr std::int64_t kMaxCalendarTicks = 3'155'378'975'999'999'999;
    // A moment keeps its local date within years 1..9999 in every zone (offsets stay under
    // a day), and the encoding can only hold negative counts down to one day below zero.
    static constexpr std::int64_t kMinUtcTicks = -(TimeSpan::kTicksPerDay - 1);
    static constexpr std::int64_t kMaxUtcTicks = kMaxCalendarTicks + TimeSpan::kTicksPerDay - 1;

    // 0001-01-01 00:00:00 UTC.
    constexpr DateTime() = default;

    // Clamped into [kMinUtcTicks, kMaxUtcTicks].
    static DateTime FromUtcTicks(std::int64_t ticks);
    // Empty when a component is out of range (month 1..12, day within the month, hour 0..23,
    // minute and second 0..59, year 1..9999).
    static std::optional<DateTime> FromUtc(int year, int month, int day, int hour = 0,
                                           int minute = 0, int second = 0);
    // A local time skipped or repeated by a daylight-saving change is resolved the way the
    // C library's mktime resolves it.
    static std::optional<DateTime> FromLocal(int year, int month, int day, int hour = 0,
                                             int minute = 0, int second = 0);
    // The installed Clock's moment.
    static DateTime Now();

    constexpr std::int64_t UtcTicks() const { return ticks_; }

    // Local components, in the time zone in force when they are asked for.
    int Year() const;
    int Month() const;      // 1..12
    int Day() const;        // 1..31
    int Hour() const;       // 0..23
    int Minute() const;     // 0..59
    int Second() const;     // 0..59
    int DayOfWeek() const;  // 0 = Sunday .. 6 = Saturday
    // "Sunday" .. "Saturday".
    std::string_view DayOfWeekName() const;

    // The stored encoding: UTC ticks, plus 2^62 when negative, with bit 63 set to mark a
    // local time; so the number is always negative.
    std::int64_t ToBinary() const;
    std::string ToBinaryText() const;
    // Low 62 bits as UTC ticks; a count within one day below 2^62 is a negative count.
    // Empty when the moment falls outside [kMinUtcTicks, kMaxUtcTicks].
    static std::optional<DateTime> FromBinary(std::int64_t value);
    // Decimal digits with an optional leading "-", nothing else (no spaces, no "+"), within
    // 64 bits; empty otherwise.
    static std::optional<DateTime> FromBinaryText(std::string_view text);

    friend DateTime operator+(DateTime t, TimeSpan s) {
        return FromUtcTicks((TimeSpan(t.ticks_) + s).Ticks());
    }
    friend DateTime operator-(DateTime t, TimeSpan s) {
        return FromUtcTicks((TimeSpan(t.ticks_) - s).Ticks());
    }
    friend TimeSpan operator-(DateTime a, DateTime b) { return TimeSpan(a.ticks_ - b.ticks_); }
    DateTime& operator+=(TimeSpan s) { return *this = *this + s; }
    DateTime& operator-=(TimeSpan s) { return *this = *this - s; }

    friend constexpr auto operator<=>(DateTime, DateTime) = default;

  private:
    constexpr explicit DateTime(std::int64_t ticks) : ticks_(ticks) {}

    std::int64_t ticks_ = 0;
};

}  // namespace sb
