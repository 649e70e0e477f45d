// Test helper: pins the platform clock and the time zone (TZ) while it lives and puts
// both back afterwards.
#pragma once

#include "platform/DateUtils.h"

#include <cstdlib>
#include <ctime>
#include <string>

class TPinnedClock {
 public:
  TPinnedClock(TDateTime now, const char* zone) {
    const char* tz = std::getenv("TZ");
    hadTz_ = tz != nullptr;
    if (tz) oldTz_ = tz;
    SetNowSource([now] { return now; });
    UseZone(zone);
  }
  ~TPinnedClock() {
    SetNowSource(nullptr);
    if (hadTz_) setenv("TZ", oldTz_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  TPinnedClock(const TPinnedClock&) = delete;
  TPinnedClock& operator=(const TPinnedClock&) = delete;

  static void UseZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }

 private:
  bool hadTz_ = false;
  std::string oldTz_;
};
