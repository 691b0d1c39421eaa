// Where "now" comes from: the current moment as UTC ticks (100 ns since 0001-01-01 00:00:00
// UTC). The system clock is installed by default; tests install a ManualClock so countdowns
// and unlock moments can be driven without waiting.
#pragma once

#include <cstdint>

namespace sb {

class Clock {
  public:
    virtual ~Clock() = default;

    virtual std::int64_t UtcNowTicks() const = 0;

    // The installed clock; the system clock unless a test installed another.
    static Clock& Current();
    // Installs a clock the caller keeps alive; nullptr puts the system clock back.
    static void Install(Clock* clock);
};

}  // namespace sb
