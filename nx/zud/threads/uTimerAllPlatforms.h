// TNxTimerAllPlatforms: a timer without a window or message loop. It owns one thread
// that waits for the interval and then calls the handler, again and again, until the
// timer is stopped. The interval counts from the end of one handler call to the next
// call and is read once per cycle; it is measured on the tick counter
// (platform/os/Ticks), so tests can drive the timer with a counter of their own.
//
// Creating and waiting for the thread are left to the descendant (TNxTimer). The
// thread's data (interval, handler, the two locks) is shared by the timer and its
// thread, so a thread that outlives a failed wait never touches freed memory.
//
// Stopping wakes the thread at once; the stop waits only for a handler call in
// progress. A handler must not stop its own timer with StopTimer(False) (it would wait
// for its own thread): it calls StopTimer(True).
#pragma once

#include "platform/classes/Classes.h"
#include "platform/os/SyncObjs.h"
#include "platform/os/Ticks.h"

#include <atomic>
#include <memory>

class TNxTimerAllPlatforms : public TObject {
 public:
  explicit TNxTimerAllPlatforms(const String& AName);
  // Stops a started timer (a failed stop is dropped) before the descendant goes.
  void BeforeDestruction() override;

  // Stores the handler and starts the thread; asserts a handler and a timer that is
  // not started.
  void StartTimer(const TNotifyEvent& ATimerProc);
  // Asks the thread to end. AFromOnTimer False: waits for the thread and clears
  // Started. True (called by the handler on the timer's own thread): waits for nothing.
  void StopTimer(bool AFromOnTimer);
  // Detaches the handler; returns when a call in progress has ended, and no call
  // starts afterwards. The thread keeps running until it is stopped.
  void Dispose();

  Cardinal Interval() const;
  void SetInterval(Cardinal AValue);
  bool Started() const { return fStarted; }
  bool Terminated() const;
  Cardinal ThreadID() const { return fThreadID; }
  const String& Name() const { return fName; }

 protected:
  // Makes and starts the thread that runs TimerLoop with LoopParameter().
  virtual void StartThread() = 0;
  // Waits for that thread to end.
  virtual void WaitForThread() = 0;

  // The thread's procedure. Its parameter comes from LoopParameter; the loop owns it.
  static Integer TimerLoop(void* AParameter);
  // A new parameter for TimerLoop; a thread that was never made must be given it back
  // with FreeLoopParameter.
  void* LoopParameter();
  static void FreeLoopParameter(void* AParameter);

  struct TShared {
    std::atomic<bool> fTerminated{false};
    TCriticalSection fTimerLock;  // guards fInterval
    Cardinal fInterval = 1000;
    TCriticalSection fDisposeLock;  // guards fOnTimer and every handler call
    TNotifyEvent fOnTimer;
    TObject* fSender = nullptr;
    TTickWait fWait;  // cancelled by a stop
  };

  String fName;
  std::atomic<bool> fStarted{false};
  Cardinal fThreadID = 0;
  std::shared_ptr<TShared> fShared;
};
