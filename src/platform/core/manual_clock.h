// A clock that stands still until a test sets or advances it, so countdowns and unlock
// moments can be checked at exact instants. Install it with Clock::Install.
#pragma once

#include "platform/core/clock.h"
#include "platform/text/date_time.h"
#include "platform/text/time_span.h"

namespace sb {

class ManualClock final : public Clock {
  public:
    explicit ManualClock(DateTime start = DateTime()) : now_(start) {}

    std::int64_t UtcNowTicks() const override { return now_.UtcTicks(); }

    void Set(DateTime now) { now_ = now; }
    void Advance(TimeSpan by) { now_ += by; }

  private:
    DateTime now_;
};

}  // namespace sb
