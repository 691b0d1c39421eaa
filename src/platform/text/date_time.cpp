/*
 * Holds a moment as a count of UTC ticks from 0001-01-01 and converts it to and from calendar
 * fields and a 64-bit binary form. The calendar getters each go through localParts and work out
 * local time afresh, so a changed time zone shows at the next call. FromUtc relies on the date
 * arithmetic here, while FromLocal leaves the zone rules to mktime. FromUtcTicks clamps a count
 * outside the range, whereas FromBinary refuses it.
 */
#include "platform/text/date_time.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <ctime>

#include "platform/core/clock.h"

namespace sb {
namespace {

constexpr std::int64_t kTicksPerSecond = TimeSpan::kTicksPerSecond;
// Seconds from 0001-01-01 to 1970-01-01.
constexpr std::int64_t kUnixEpochSeconds = 62'135'596'800;
constexpr std::uint64_t kLocalKindBit = std::uint64_t{1} << 63;
// One past the largest value of the 62-bit tick field; kTicksCeiling - 1 is the mask for that
// field.
constexpr std::uint64_t kTicksCeiling = std::uint64_t{1} << 62;

constexpr std::array<std::string_view, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};

// Division in C++ rounds toward zero, which would put moments before the epoch in the wrong unit.
// floorDiv(-1, 86400) has quotient 0 and remainder -1, so it returns -1, the day before.
constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

constexpr bool isLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

constexpr int daysInMonth(int y, int m) {
    constexpr std::array<int, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[static_cast<std::size_t>(m - 1)];
}

// The month is checked before daysInMonth is called, which indexes its table with m - 1 and needs
// 1 to 12.
bool validComponents(int year, int month, int day, int hour, int minute, int second) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 &&
           minute <= 59 && second >= 0 && second <= 59;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
constexpr std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as the end of the year before, which puts the leap day last. For
    // 1970-01-01 y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 -
    // 719468 is 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The broken-down UTC time, for the rare case the C library cannot convert a moment.
std::tm utcParts(std::int64_t unixSeconds) {
    std::int64_t days = floorDiv(unixSeconds, 86400);
    std::int64_t secs = unixSeconds - days * 86400;
    // Runs daysFromCivil backwards: the same shift moves day zero to 0000-03-01, and mp counts
    // months from March (0) to February (11). The year gets its 1 back below when m <= 2.
    std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    std::tm tm{};
    tm.tm_year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2)) - 1900;
    tm.tm_mon = static_cast<int>(m) - 1;
    tm.tm_mday = static_cast<int>(d);
    tm.tm_hour = static_cast<int>(secs / 3600);
    tm.tm_min = static_cast<int>(secs / 60 % 60);
    tm.tm_sec = static_cast<int>(secs % 60);
    // The remainder can be as low as -6, and adding 11 keeps the sum positive. Day 0 gives 11 % 7
    // = 4, Thursday; day -1 gives 10 % 7 = 3, Wednesday.
    tm.tm_wday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    return tm;
}

std::tm localParts(std::int64_t utcTicks) {
    // localtime_r need not look at TZ again by itself; tzset makes a changed zone count.
    tzset();
    // Ticks can be negative, so the seconds are rounded down: tick -1 belongs to the second before
    // 0001-01-01, not to its first one.
    const std::int64_t unixSeconds = floorDiv(utcTicks, kTicksPerSecond) - kUnixEpochSeconds;
    const auto t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    if (localtime_r(&t, &tm) == nullptr) return utcParts(unixSeconds);
    return tm;
}

}  // namespace

DateTime DateTime::FromUtcTicks(std::int64_t ticks) {
    return DateTime(std::clamp(ticks, kMinUtcTicks, kMaxUtcTicks));
}

std::optional<DateTime> DateTime::FromUtc(int year, int month, int day, int hour, int minute,
                                          int second) {
    if (!validComponents(year, month, day, hour, minute, second)) return std::nullopt;
    const std::int64_t days =
        daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // Seconds are summed from the Unix epoch, then shifted to year 1: 1970-01-02 00:00:01 gives
    // 86401 before the shift.
    const std::int64_t unixSeconds = days * 86400 + hour * 3600 + minute * 60 + second;
    return DateTime((unixSeconds + kUnixEpochSeconds) * kTicksPerSecond);
}

std::optional<DateTime> DateTime::FromLocal(int year, int month, int day, int hour, int minute,
                                            int second) {
    if (!validComponents(year, month, day, hour, minute, second)) return std::nullopt;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;  // let the zone's rules decide
    tm.tm_wday = -1;   // mktime returns -1 for a valid moment too; this tells failure apart
    const std::time_t t = std::mktime(&tm);
    if (tm.tm_wday == -1) return std::nullopt;
    // The zone offset can move the moment, so the result passes through the clamp in FromUtcTicks.
    return FromUtcTicks((static_cast<std::int64_t>(t) + kUnixEpochSeconds) * kTicksPerSecond);
}

DateTime DateTime::Now() {
    return FromUtcTicks(Clock::Current().UtcNowTicks());
}

int DateTime::Year() const {
    return localParts(ticks_).tm_year + 1900;
}
int DateTime::Month() const {
    return localParts(ticks_).tm_mon + 1;
}
int DateTime::Day() const {
    return localParts(ticks_).tm_mday;
}
int DateTime::Hour() const {
    return localParts(ticks_).tm_hour;
}
int DateTime::Minute() const {
    return localParts(ticks_).tm_min;
}
// Zones that count leap seconds can report a 60th second.
int DateTime::Second() const {
    return std::min(localParts(ticks_).tm_sec, 59);
}
int DateTime::DayOfWeek() const {
    return localParts(ticks_).tm_wday;
}

std::string_view DateTime::DayOfWeekName() const {
    // tm_wday counts from Sunday as 0, the order of kDayNames.
    return kDayNames[static_cast<std::size_t>(DayOfWeek() % 7)];
}

std::int64_t DateTime::ToBinary() const {
    // Every moment in range is above -2^62, so adding 2^62 leaves a count below 2^62 and
    // bit 62 clear.
    std::uint64_t count = static_cast<std::uint64_t>(ticks_);
    if (ticks_ < 0) count += kTicksCeiling;  // wraps round to 2^62 + ticks
    // Bit 63 makes every result negative, so the text form begins with a minus sign. For ticks -1
    // the count is 2^62 - 1 before the bit is set.
    return static_cast<std::int64_t>(count | kLocalKindBit);
}

std::string DateTime::ToBinaryText() const {
    return std::to_string(ToBinary());
}

std::optional<DateTime> DateTime::FromBinary(std::int64_t value) {
    // The mask drops the top two bits, so a value reads the same whether or not the kind bit is
    // set.
    auto ticks = static_cast<std::int64_t>(static_cast<std::uint64_t>(value) & (kTicksCeiling - 1));
    // Counts within one day below 2^62 stand for negative ticks, undoing the wrap in ToBinary:
    // 2^62 - 1 becomes -1 again. Other counts are taken as they are and must pass the range check.
    if (ticks > static_cast<std::int64_t>(kTicksCeiling) - TimeSpan::kTicksPerDay) {
        ticks -= static_cast<std::int64_t>(kTicksCeiling);
    }
    if (ticks < kMinUtcTicks || ticks > kMaxUtcTicks) return std::nullopt;
    return DateTime(ticks);
}

std::optional<DateTime> DateTime::FromBinaryText(std::string_view text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text has to be one number: empty text, a leading space or plus sign, trailing
    // characters as in "12x", and values too large for 64 bits all give nullopt.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return FromBinary(value);
}

}  // namespace sb
