// The registry of per-thread clean-up procedures.
//
// Units that keep state in thread-local variables register one clean-up procedure
// when they initialise. Every thread the framework starts (timer threads, workers of
// the thread pool) calls RunThreadFinalizeProcs as the last thing before it ends;
// threads of the host never do. When a unit finalises it unregisters its procedure,
// which runs it once for the finalising thread.
#pragma once

using TFinalizeProc = void (*)();

// Puts the procedure at the front of the registry (it runs before the older ones).
// The same procedure may be registered more than once.
void RegisterThreadFinalizeProc(TFinalizeProc AProc);
// Removes the newest entry of the procedure and calls it once on the calling thread.
// Nothing happens when the procedure is not registered.
void UnregisterThreadFinalizeProc(TFinalizeProc AProc);
// Calls every registered procedure on the calling thread, newest first. An exception
// of one procedure is dropped and the next one still runs. A registration made while
// this runs is not seen by this run.
void RunThreadFinalizeProcs();
// The end of the registry: runs the procedures still registered for the calling
// thread and empties it. Called once when the module unloads (and by the unit's own
// finalisation otherwise).
void FinalizeThreadVars();

// Registers a per-thread finalizer for the life of a unit (a static object of the unit);
// its end unregisters the procedure, which runs it once for the thread that ends the unit.
class TThreadFinalizeRegistration {
 public:
  explicit TThreadFinalizeRegistration(TFinalizeProc AProc) : fProc(AProc) { RegisterThreadFinalizeProc(AProc); }
  ~TThreadFinalizeRegistration() { UnregisterThreadFinalizeProc(fProc); }
  TThreadFinalizeRegistration(const TThreadFinalizeRegistration&) = delete;
  TThreadFinalizeRegistration& operator=(const TThreadFinalizeRegistration&) = delete;

 private:
  TFinalizeProc fProc;
};

// A unit's object of the calling thread: made on first use in a thread and freed by
// Release (the unit's per-thread finalizer) or, in a thread that never runs the
// finalizers, when the thread ends. It is held by a plain pointer, so that Release can
// still run after the thread's own objects are destroyed (the process's last finalizers
// run then). ATag keeps apart units that hold objects of the same type.
template <class T, class ATag>
class TThreadObject {
 public:
  // The calling thread's object; AMake (returning a new T) makes it on first use.
  template <class TMake>
  static T& Get(TMake AMake) {
    if (!fObject) {
      (void)&fReleaser;  // this thread's releaser comes into being
      fObject = AMake();
    }
    return *fObject;
  }
  static T& Get() {
    return Get([] { return new T(); });
  }
  static void Release() {
    delete fObject;
    fObject = nullptr;
  }

 private:
  struct TReleaser {
    ~TReleaser() { Release(); }
  };
  static inline thread_local T* fObject = nullptr;
  static inline thread_local TReleaser fReleaser;
};
