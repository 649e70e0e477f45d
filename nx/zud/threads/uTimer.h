// TNxTimer: the timer of TNxTimerAllPlatforms on a thread of the platform
// (nx_os::StartThread), started suspended and then resumed; a stop waits at most
// WaitTimeout milliseconds (default 2500) for the thread to end, and fails an
// assertion "Timer (<name>): TIMEOUT" when it does not (the timer then stays started).
#pragma once

#include "nx/zud/threads/uTimerAllPlatforms.h"

class TNxTimer : public TNxTimerAllPlatforms {
 public:
  explicit TNxTimer(const String& AName);
  // A timer deleted without TObject::Free is still stopped first.
  ~TNxTimer() override;

  Integer WaitTimeout() const { return fWaitTimeout; }
  void SetWaitTimeout(Integer AValue) { fWaitTimeout = AValue; }

 protected:
  void StartThread() override;
  void WaitForThread() override;

 private:
  Integer fWaitTimeout = 2500;
  Integer fHandle = 0;
};
