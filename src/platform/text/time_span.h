// A signed length of time in 100-nanosecond ticks, the unit every moment is counted in.
// Components (hours, minutes, seconds) are truncated toward zero, so a span just under two
// hours reads as 1 h 59 min 59 s; arithmetic saturates instead of overflowing.
#pragma once

#include <compare>
#include <cstdint>
#include <limits>

namespace sb {

class TimeSpan {
  public:
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    static constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
    static constexpr std::int64_t kTicksPerHour = 60 * kTicksPerMinute;
    static constexpr std::int64_t kTicksPerDay = 24 * kTicksPerHour;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(std::int64_t ticks) : ticks_(ticks) {}

    static constexpr TimeSpan FromDays(std::int64_t d) { return Scaled(d, kTicksPerDay); }
    static constexpr TimeSpan FromHours(std::int64_t h) { return Scaled(h, kTicksPerHour); }
    static constexpr TimeSpan FromMinutes(std::int64_t m) { return Scaled(m, kTicksPerMinute); }
    static constexpr TimeSpan FromSeconds(std::int64_t s) { return Scaled(s, kTicksPerSecond); }

    constexpr std::int64_t Ticks() const { return ticks_; }

    // Whole days, and the hour (-23..23), minute and second (-59..59) components; all carry
    // the span's sign.
    constexpr std::int64_t Days() const { return ticks_ / kTicksPerDay; }
    constexpr int Hours() const { return static_cast<int>(ticks_ / kTicksPerHour % 24); }
    constexpr int Minutes() const { return static_cast<int>(ticks_ / kTicksPerMinute % 60); }
    constexpr int Seconds() const { return static_cast<int>(ticks_ / kTicksPerSecond % 60); }

    constexpr double TotalSeconds() const {
        return static_cast<double>(ticks_) / static_cast<double>(kTicksPerSecond);
    }

    friend constexpr TimeSpan operator+(TimeSpan a, TimeSpan b) {
        std::int64_t r = 0;
        if (__builtin_add_overflow(a.ticks_, b.ticks_, &r)) return Saturated(b.ticks_ > 0);
        return TimeSpan(r);
    }
    friend constexpr TimeSpan operator-(TimeSpan a, TimeSpan b) {
        std::int64_t r = 0;
        if (__builtin_sub_overflow(a.ticks_, b.ticks_, &r)) return Saturated(b.ticks_ < 0);
        return TimeSpan(r);
    }
    constexpr TimeSpan operator-() const { return TimeSpan() - *this; }
    constexpr TimeSpan& operator+=(TimeSpan o) { return *this = *this + o; }
    constexpr TimeSpan& operator-=(TimeSpan o) { return *this = *this - o; }

    friend constexpr auto operator<=>(TimeSpan, TimeSpan) = default;

  private:
    static constexpr TimeSpan Saturated(bool up) {
        return TimeSpan(up ? std::numeric_limits<std::int64_t>::max()
                           : std::numeric_limits<std::int64_t>::min());
    }
    static constexpr TimeSpan Scaled(std::int64_t n, std::int64_t unit) {
        std::int64_t r = 0;
        if (__builtin_mul_overflow(n, unit, &r)) return Saturated(n > 0);
        return TimeSpan(r);
    }

    std::int64_t ticks_ = 0;
};

}  // namespace sb
