// Test helpers: TPinnedClock pins the platform clock and the time zone (TZ) while it lives
// and puts both back afterwards; TPinnedTicks does the same for the tick counter.
#pragma once

#include "platform/runtime/DateUtils.h"
#include "platform/os/Ticks.h"
#include "tests/support/EnvGuard.h"

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

class TPinnedClock {
 public:
  TPinnedClock(TDateTime now, const char* zone) {
    SetNowSource([now] { return now; });
    zone_.emplace("TZ", zone);
    tzset();
  }
  ~TPinnedClock() {
    SetNowSource(nullptr);
    zone_.reset();
    tzset();
  }
  TPinnedClock(const TPinnedClock&) = delete;
  TPinnedClock& operator=(const TPinnedClock&) = delete;

  // Sets TZ; a pinned clock puts back the zone from before it when it goes.
  static void UseZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }

 private:
  std::optional<nx_test::TEnvGuard> zone_;
};

// The tick counter (platform/os/Ticks) reads `Now()` milliseconds while this lives; `Set` and
// `Advance` move it. The system counter is back afterwards.
class TPinnedTicks {
 public:
  explicit TPinnedTicks(UInt64 ANow = 0) : fNow(std::make_shared<std::atomic<UInt64>>(ANow)) {
    SetTickCountSource([now = fNow] { return now->load(); });
  }
  ~TPinnedTicks() { SetTickCountSource(nullptr); }
  TPinnedTicks(const TPinnedTicks&) = delete;
  TPinnedTicks& operator=(const TPinnedTicks&) = delete;

  void Set(UInt64 ANow) { *fNow = ANow; }
  void Advance(UInt64 AMilliseconds) { *fNow += AMilliseconds; }
  UInt64 Now() const { return *fNow; }

 private:
  std::shared_ptr<std::atomic<UInt64>> fNow;
};
