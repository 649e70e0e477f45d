// Elapsed-time tests over the system's millisecond tick counter that stay right when
// the counter wraps around.
#pragma once

#include "platform/runtime/Types.h"

class CFxPerformance {
 public:
  CFxPerformance() = delete;

  static Cardinal GetTickCount();
  static UInt64 GetTickCount64();

  // True while fewer than `of` ticks have passed since `tick` (by the current count).
  static bool isLess(Cardinal tick, Cardinal of);
  static bool isLess(UInt64 tick, UInt64 of);
  // True when fewer than `of` ticks lie between `tick` and `endTick`.
  static bool isLess(UInt64 tick, UInt64 endTick, UInt64 of);

  // Not offered: fails an assertion.
  static bool CheckInterval(Cardinal start, Cardinal interval);

  // Ticks from `start` to `end`; an end below the start means the counter wrapped
  // once: (2^W - 1) - (start - end) in the width W of the arguments.
  static Cardinal Elapsed(Cardinal start, Cardinal end);
  static UInt64 Elapsed(UInt64 start, UInt64 end);
};
