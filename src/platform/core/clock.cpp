/*
 * Converts the system time to ticks and holds one process-wide pointer to the clock in use, which
 * is never null because installing nullptr restores the system clock.
 */
#include "platform/core/clock.h"

#include <chrono>

#include "platform/core/static_state.h"

namespace sb {
namespace {

// Ticks from 0001-01-01 to 1970-01-01, both UTC.
constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;

class SystemClock final : public Clock {
  public:
    std::int64_t UtcNowTicks() const override {
        using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
        auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
        // One second after the start of 1970 adds 10'000'000 ticks to the offset, giving
        // 621'355'968'010'000'000.
        return kUnixEpochTicks + std::chrono::duration_cast<Ticks>(since_epoch).count();
    }
};

SystemClock& systemClock() {
    static SystemClock clock;
    return clock;
}

Clock*& installed() {
    static Clock* clock = &systemClock();
    return clock;
}

[[maybe_unused]] const bool registered = StaticState::Register([] { Clock::Install(nullptr); });

}  // namespace

Clock& Clock::Current() {
    return *installed();
}

void Clock::Install(Clock* clock) {
    installed() = clock ? clock : &systemClock();
}

}  // namespace sb
