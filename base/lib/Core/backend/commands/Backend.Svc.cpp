/*
 * Runs a command on a backend service borrowed from a pool that is cached per thread. The
 * object-space overload only derives the application context and connection; the main overload
 * acquires the service, executes inside the profiling template and returns the service. Pool and
 * profiler come from the context that first supplied them on a thread, so later calls there reuse
 * them even when passing another context.
 */
#include "base/lib/Core/backend/commands/Backend.Svc.h"

#include "base/lib/Core/model/iBusinessObject.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "nx/zud/runtime/Thread.Vars.h"
#include "platform/runtime/IntfCast.h"

namespace {

// Raw references, so that a thread's end needs no destructor of this module; the
// clean-up procedure releases them.
thread_local IServicePool* tServicePool = nullptr;
thread_local INxProfiler* tBackendProfiler = nullptr;

void FinalizeBackendSvcThread() {
  // The variable is cleared before the release, so a repeated or nested run finds null and cannot
  // release the same reference twice.
  if (IServicePool* pool = std::exchange(tServicePool, nullptr)) pool->_Release();
  if (INxProfiler* profiler = std::exchange(tBackendProfiler, nullptr)) profiler->_Release();
}

struct TBackendSvcUnit {
  TBackendSvcUnit() { RegisterThreadFinalizeProc(FinalizeBackendSvcThread); }
  ~TBackendSvcUnit() { UnregisterThreadFinalizeProc(FinalizeBackendSvcThread); }
} gBackendSvcUnit;

TIntfPtr<IServicePool> ThreadServicePool(const TIntfPtr<INxApplicationContext>& AppContext) {
  if (!tServicePool) {
    TIntfPtr<IServicePool> pool = IntfCast<IServicePool>(AppContext)->ThreadPool();
    NX_ASSERT(pool, u"The application context gives no service pool.");
    // Detach leaves the reference owned by the raw thread variable; FinalizeBackendSvcThread gives
    // it up.
    tServicePool = pool.Detach();
  }
  return TIntfPtr<IServicePool>(tServicePool);
}

TIntfPtr<IService> NewService(const TIntfPtr<INxApplicationContext>& AppContext) {
  TIntfPtr<IInterface> made;
  IntfCast<INxObjectFactory>(AppContext)->CreateByCLSID(made, CLSID_BackendService);
  return IntfCast<IService>(made);
}

}  // namespace

TIntfPtr<INxProfiler> Run::BackendProfiler(const TIntfPtr<INxApplicationContext>& AppContext) {
  if (!tBackendProfiler) {
    if (TIntfPtr<INxProfilerACe> ace = TryGetExtension<INxProfilerACe>(AppContext))
      tBackendProfiler = ace->GetBackendProfiler().Detach();
  }
  return TIntfPtr<INxProfiler>(tBackendProfiler);
}

Run::TConnection Run::ConnectionOf(const TIntfPtr<INxObjectSpace>& AObjectSpace) {
  return Maybe::Just(HostGiven(AObjectSpace->GetConnection())->GetItem());
}

TMsgPtr Run::Cmd(const TIntfPtr<INxApplicationContext>& AppContext, const TConnection& AConnection,
                 const TCmdPtr& ACmd) {
  if (!ACmd) return nullptr;
  TIntfPtr<IServicePool> pool = ThreadServicePool(AppContext);
  TIntfPtr<IService> service = pool->Acquire();
  // A service made here is also handed to pool->Release below, so the pool receives services it
  // did not supply.
  if (!service) service = NewService(AppContext);
  TMsgPtr answer;
  try {
    // The explicit template argument selects the profiling overload, with the command's class name
    // as the label, rather than recursing.
    answer = Cmd<TMsgPtr>(AppContext, ACmd->GetClassName(), [&] { return service->Execute(ACmd, AConnection); });
  } catch (...) {
    pool->Release(service);
    throw;
  }
  pool->Release(service);
  return answer;
}

TMsgPtr Run::Cmd(const TIntfPtr<INxObjectSpace>& AObjectSpace, const TCmdPtr& ACmd) {
  return Cmd(AObjectSpace->GetAppContext(), ConnectionOf(AObjectSpace), ACmd);
}
