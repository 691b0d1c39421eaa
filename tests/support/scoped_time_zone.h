// Runs a test in a given time zone (a TZ value such as "JST-9"), then puts the process's
// zone back. POSIX zone strings need no zone database on the machine.
#pragma once

#include <ctime>
#include <optional>

#include "support/scoped_env.h"

namespace sb::testing {

class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* tz) : env_(std::in_place, "TZ", tz) { tzset(); }
    ~ScopedTimeZone() {
        env_.reset();
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  private:
    std::optional<ScopedEnv> env_;
};

}  // namespace sb::testing
