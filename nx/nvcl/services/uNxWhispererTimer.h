// The pause before an edit asks its roll for suggestions, shared by the roll combo edit and
// the multi-line grid's editor: one timer, restarted with the full delay by every change,
// freed when stopped, and its event run inside the profiler area "ProcessChangeTimer".
//
// A timer stopped from inside its own event is only disabled then; it is freed once the
// event has returned (or by the next start or the destruction).
//
// Main thread only.
#pragma once

#include "nx/zud/runtime/iAppContext.h"
#include "nx/zud/runtime/iProfiler.h"
#include "platform/widgets/kernel/Forms.h"

#include <functional>

namespace nx_nvcl {

// The delay used when the client settings are not available (their own default).
inline constexpr Integer cNxWhispererDefaultDelay = 600;

// The client setting "DelayToShowWhisperer" of the context (milliseconds), the default
// without the client extension; never below 0.
Cardinal WhispererDelay(const TIntfPtr<INxApplicationContext>& AContext);

class TNxWhispererTimer {
 public:
  explicit TNxWhispererTimer(std::function<void()> AOnElapsed);
  ~TNxWhispererTimer();
  TNxWhispererTimer(const TNxWhispererTimer&) = delete;
  TNxWhispererTimer& operator=(const TNxWhispererTimer&) = delete;

  // The running pause is disabled (or a timer made) and runs again for AInterval ms.
  void Start(Cardinal AInterval);
  // Disables and frees the timer.
  void Stop();
  // A pause runs: the timer exists and is enabled.
  bool Pending() const;
  // The timer of the current pause; nil when idle.
  nx_widgets::TTimer* Timer() const { return fTimer; }
  // AWork as the timer's event, between the profiler's EnterProc and ExitProc of AClass
  // (ExitProc also when the work fails). A nil profiler measures nothing.
  void RunProfiled(const TIntfPtr<INxProfiler>& AProfiler, const String& AClass, const std::function<void()>& AWork);

 private:
  std::function<void()> fOnElapsed;
  nx_widgets::TTimer* fTimer = nullptr;
  nx_widgets::TTimer* fRetired = nullptr;
  bool fInEvent = false;
};

}  // namespace nx_nvcl
