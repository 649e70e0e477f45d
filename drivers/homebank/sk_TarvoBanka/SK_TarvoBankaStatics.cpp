// The module's own tables of destructors.
//
// The compiler registers the destructor of every static object of the module (at namespace
// scope or in a function, made at load or on first use) with __cxa_atexit, and that of every
// thread-local object with __cxa_thread_atexit. When the module is closed (dlclose), the C
// library runs the module's registrations after its finalisers, the detach first. At the
// process's end it goes the other way round: exit() first destroys the thread-local objects
// of the thread that ends the process, then every static object registered with it, and only
// then runs the finalisers of the loaded libraries: the module's detach would find the
// objects it uses (logs, contexts, style tables, format settings) destroyed.
//
// The module is therefore linked with --wrap for both registrations. Its static objects'
// destructors come here and wait in a table of the module's own; so do the destructors of the
// thread-local objects of the process's initial thread, whose storage lasts as long as the
// process (other threads' objects go to the C library as before: their storage goes with
// their thread, and the C library keeps the module loaded until they are destroyed). The
// module entry runs both tables once its detach is over (SK_TarvoBanka.cpp): the same order
// whichever way the module goes.
#include "drivers/homebank/sk_TarvoBanka/SK_TarvoBankaStatics.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdlib>

extern "C" int __real___cxa_atexit(void (*AFunction)(void*), void* AArgument, void* ALibrary);
extern "C" int __wrap___cxa_atexit(void (*AFunction)(void*), void* AArgument, void* ALibrary);
extern "C" int __real___cxa_thread_atexit(void (*AFunction)(void*), void* AObject, void* ALibrary);
extern "C" int __wrap___cxa_thread_atexit(void (*AFunction)(void*), void* AObject, void* ALibrary);

namespace {

struct TDestructor {
  void (*Function)(void*);
  void* Argument;
};

// One table: blocks of registrations, the newest block first. Everything here is
// constant-initialised and has no destructor: registrations come while the module's statics
// are being made.
struct TBlock {
  static constexpr int kSize = 128;
  TBlock* Older;
  int Count;
  TDestructor Items[kSize];
};

struct TTable {
  TBlock* Newest;
};

pthread_mutex_t gLock = PTHREAD_MUTEX_INITIALIZER;
TTable gStatics{nullptr};
TTable gInitialThreadLocals{nullptr};

class TLocked {
 public:
  TLocked() { pthread_mutex_lock(&gLock); }
  ~TLocked() { pthread_mutex_unlock(&gLock); }
  TLocked(const TLocked&) = delete;
  TLocked& operator=(const TLocked&) = delete;
};

// False when there is no memory for the registration.
bool Add(TTable& ATable, void (*AFunction)(void*), void* AArgument) {
  TLocked locked;
  if (!ATable.Newest || ATable.Newest->Count == TBlock::kSize) {
    auto* block = static_cast<TBlock*>(std::malloc(sizeof(TBlock)));
    if (!block) return false;
    block->Older = ATable.Newest;
    block->Count = 0;
    ATable.Newest = block;
  }
  ATable.Newest->Items[ATable.Newest->Count++] = TDestructor{AFunction, AArgument};
  return true;
}

// Takes the newest registration out of the table; false when it is empty.
bool TakeNewest(TTable& ATable, TDestructor& ADestructor) {
  TLocked locked;
  while (ATable.Newest && ATable.Newest->Count == 0) {
    TBlock* empty = ATable.Newest;
    ATable.Newest = empty->Older;
    std::free(empty);
  }
  if (!ATable.Newest) return false;
  ADestructor = ATable.Newest->Items[--ATable.Newest->Count];
  return true;
}

// Runs the table's destructors, newest first (the C library's order); a destructor that makes
// another such object has it destroyed too. Answers whether one ran.
bool Run(TTable& ATable) {
  bool ran = false;
  for (TDestructor d{}; TakeNewest(ATable, d); ran = true) d.Function(d.Argument);
  return ran;
}

bool OnInitialThread() { return ::gettid() == ::getpid(); }

}  // namespace

extern "C" int __wrap___cxa_atexit(void (*AFunction)(void*), void* AArgument, void* ALibrary) {
  if (Add(gStatics, AFunction, AArgument)) return 0;
  // Out of memory for the table: the C library keeps this one, as it would without it.
  return __real___cxa_atexit(AFunction, AArgument, ALibrary);
}

extern "C" int __wrap___cxa_thread_atexit(void (*AFunction)(void*), void* AObject, void* ALibrary) {
  if (OnInitialThread() && Add(gInitialThreadLocals, AFunction, AObject)) return 0;
  return __real___cxa_thread_atexit(AFunction, AObject, ALibrary);
}

void RunModuleDestructors() noexcept {
  // Thread-local objects before static ones, as at a thread's end.
  for (bool more = true; more;) {
    more = Run(gInitialThreadLocals);
    more = Run(gStatics) || more;
  }
}
