#include "nx/zud/threads/uTimerAllPlatforms.h"

#include "nx/zud/runtime/Thread.Vars.h"
#include "nx/zud/system/iZUDSystem.h"
#include "platform/runtime/SysUtils.h"

TNxTimerAllPlatforms::TNxTimerAllPlatforms(const String& AName) : fName(AName), fShared(std::make_shared<TShared>()) {
  fShared->fSender = this;
}

void TNxTimerAllPlatforms::BeforeDestruction() {
  if (fStarted) {
    try {
      StopTimer(false);
    } catch (...) {
      // A thread that did not end in time keeps its own share of the timer's data and
      // ends on its own; the owner is going either way.
    }
  }
  TObject::BeforeDestruction();
}

void TNxTimerAllPlatforms::StartTimer(const TNotifyEvent& ATimerProc) {
  if (!ATimerProc) AssertFailed(u"Assertion failure", "uTimerAllPlatforms", 190);
  if (fStarted) AssertFailed(u"Assertion failure", "uTimerAllPlatforms", 191);
  {
    TScopedLock lock(fShared->fDisposeLock);
    fShared->fOnTimer = ATimerProc;
  }
  fShared->fTerminated = false;
  fShared->fWait.Reset();
  // Started before the thread runs: a handler that stops its own timer on the first call
  // must find it started, or its stop would be lost and the timer would go on firing.
  fStarted = true;
  try {
    StartThread();
  } catch (...) {
    fStarted = false;
    throw;
  }
}

void TNxTimerAllPlatforms::StopTimer(bool AFromOnTimer) {
  if (!fStarted) return;
  fShared->fTerminated = true;
  fShared->fWait.Cancel();
  if (!AFromOnTimer) {
    WaitForThread();
    fStarted = false;
  }
}

void TNxTimerAllPlatforms::Dispose() {
  TScopedLock lock(fShared->fDisposeLock);
  fShared->fOnTimer = nullptr;
}

Cardinal TNxTimerAllPlatforms::Interval() const {
  TScopedLock lock(fShared->fTimerLock);
  return fShared->fInterval;
}

void TNxTimerAllPlatforms::SetInterval(Cardinal AValue) {
  TScopedLock lock(fShared->fTimerLock);
  fShared->fInterval = AValue;
}

bool TNxTimerAllPlatforms::Terminated() const { return fShared->fTerminated; }

void* TNxTimerAllPlatforms::LoopParameter() { return new std::shared_ptr<TShared>(fShared); }

void TNxTimerAllPlatforms::FreeLoopParameter(void* AParameter) {
  delete static_cast<std::shared_ptr<TShared>*>(AParameter);
}

Integer TNxTimerAllPlatforms::TimerLoop(void* AParameter) {
  std::shared_ptr<TShared> s = std::move(*static_cast<std::shared_ptr<TShared>*>(AParameter));
  FreeLoopParameter(AParameter);
  try {
    while (!s->fTerminated) {
      Cardinal interval;
      {
        TScopedLock lock(s->fTimerLock);
        interval = s->fInterval;
      }
      s->fWait.WaitUntil(GetTickCount64() + interval);
      if (s->fTerminated) break;
      TScopedLock lock(s->fDisposeLock);
      if (s->fOnTimer) {
        try {
          s->fOnTimer(s->fSender);
        } catch (...) {
          // The handler's failures stay on the timer's thread; the next cycle calls it
          // again.
        }
      }
    }
  } catch (...) {
    // Nothing else in the loop raises; should it, the thread ends as after a stop.
  }
  s.reset();
  RunThreadFinalizeProcs();
  ZUDSystem::ExitThread(0);
}
