// Tracking of raised exceptions: while it is active, every C++ exception thrown in
// this module (the program, in a test program) is counted by the registered notifiers
// and its call stack is recorded for the thrower's thread. The throw itself is not
// changed: the runtime's own throw routine is called afterwards.
//
// A notifier runs on the throwing thread before the exception leaves. A throw inside a
// notifier (a failing log write) is not notified again: each thread has a re-entry
// guard. Removing a notifier waits until no thread is still running it.
#pragma once

#include "platform/runtime/Interfaces.h"

#include <typeinfo>
#include <vector>

namespace nx_os {

// AExceptObj: the thrown object when it is a TObject, else nil; AExceptAddr: the address
// the exception was thrown from; AOSException: always False here (signals are not
// turned into exceptions).
struct TExceptNotifier {
  void (*Proc)(void* AData, TObject* AExceptObj, void* AExceptAddr, bool AOSException) = nullptr;
  void* Data = nullptr;
  friend bool operator==(const TExceptNotifier& A, const TExceptNotifier& B) {
    return A.Proc == B.Proc && A.Data == B.Data;
  }
};

// Starts the tracking; starts nest. True only for the start that switched it on.
bool StartExceptionTracking();
// Counts a start down; the last one switches the tracking off. False when it was not
// active.
bool StopExceptionTracking();
bool ExceptionTrackingActive();

// At most 16 notifiers; a notifier is registered once. The results tell whether the
// registration changed.
bool AddExceptionNotifier(const TExceptNotifier& ANotifier);
bool RemoveExceptionNotifier(const TExceptNotifier& ANotifier);

// The code addresses of the calling thread's last exception thrown while the tracking
// was active (the thrower first); empty when there was none.
std::vector<void*> LastExceptionStack();

// Called by the throw routine: records the stack and runs the notifiers.
void OnThrow(void* AThrown, std::type_info* AType, void* AExceptAddr);

}  // namespace nx_os
