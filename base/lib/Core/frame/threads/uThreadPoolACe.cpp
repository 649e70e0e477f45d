/*
 * Registers tasks by context, starts them and hands out worker pools that are created on first
 * request. A task enters through AddAndStart, stays in its context's list until Remove, and can be
 * counted or cancelled in between; cancelling leaves it in the list. All of this works on one map
 * guarded by the extension's lock. A null map means not initialised or already shut down, and each
 * public call then does nothing or returns 0 or nil.
 */
#include "base/lib/Core/frame/threads/uThreadPoolACe.h"

#include "base/lib/Core/frame/threads/iThreadPoolConfigACe.h"
#include "nx/zud/containers/iGenericsCollectionsFactory.h"
#include "platform/os/DebugOutput.h"
#include "platform/runtime/IntfCast.h"
#include "platform/runtime/OwnedPtr.h"

#include <vector>

namespace {

const char16_t* const kNoThreadPoolConfig = u"Aplikačný kontext neimplementuje interface INxThreadPoolConfigACe";

String ContextOf(const TIntfPtr<ITask>& ATask) {
  return IntfCast<INxThreadPoolTaskIdentification>(ATask)->GetContextIdentification();
}
String TaskIdentificationOf(const TIntfPtr<ITask>& ATask) {
  return IntfCast<INxThreadPoolTaskIdentification>(ATask)->GetTaskIdentification();
}
TNxThreadPoolType PoolTypeOf(const TIntfPtr<ITask>& ATask) {
  return IntfCast<INxThreadPoolTaskType>(ATask)->GetThreadPoolType();
}
// An empty set stands for no restriction, and the task is then not asked for its pool type at all.
bool TypeMatches(TNxThreadPoolTypes ATypes, const TIntfPtr<ITask>& ATask) {
  return ATypes.Empty() || ATypes.Contains(PoolTypeOf(ATask));
}

}  // namespace

// An exception must not leave a destructor, so a failing ShutDown is reported here instead. After
// a normal DoFinalize the map is already gone and the call returns at once.
TNxThreadPoolACe::~TNxThreadPoolACe() {
  try {
    ShutDown();
  } catch (...) {
    ReportUnraisedFailure(u"TNxThreadPoolACe", std::current_exception());
  }
}

void TNxThreadPoolACe::DoInit() {
  TNxACeWithLogSupport::DoInit();
  // Runs under the context's lock before the service is handed out: taking the
  // extension's lock here would order the two locks against GetThreadPool.
  fThreadData = std::make_unique<std::map<String, TNxThreadData>>();
}

void TNxThreadPoolACe::DoFinalize() {
  ShutDown();
  TNxACeWithLogSupport::DoFinalize();
}

// Call with the lock held and the map present. The returned reference stays valid while other
// contexts are added, because std::map does not move its entries.
TNxThreadPoolACe::TNxThreadData& TNxThreadPoolACe::EnsureContext(const String& AContextIdentification) {
  TNxThreadData& data = (*fThreadData)[AContextIdentification];
  if (!data.Tasks) data.Tasks = CFxCollectionsFactory<TIntfPtr<ITask>>::NewList();
  return data;
}

void TNxThreadPoolACe::AddAndStart(const TIntfPtr<ITask>& ATask) {
  TNxACeLockGuard g(this);
  if (!fThreadData || !ATask) return;
  // The task is registered before it starts, so a Remove that follows quickly finds it in the
  // list.
  EnsureContext(ContextOf(ATask)).Tasks->Add(ATask);
  ATask->Start();
}

void TNxThreadPoolACe::Remove(const TIntfPtr<ITask>& ATask) {
  TNxACeLockGuard g(this);
  if (!fThreadData || !ATask) return;
  // The list is found through the task's present context identification, which must therefore
  // still be the one it had in AddAndStart.
  auto it = fThreadData->find(ContextOf(ATask));
  if (it != fThreadData->end()) it->second.Tasks->Remove(ATask);
}

Integer TNxThreadPoolACe::GetNotCanceledTasksCount(const String& AContextIdentification,
                                                   const String& ATaskIdentification, TNxThreadPoolTypes ATypes) {
  TNxACeLockGuard g(this);
  if (!fThreadData) return 0;
  auto it = fThreadData->find(AContextIdentification);
  if (it == fThreadData->end()) return 0;
  Integer count = 0;
  for (const TIntfPtr<ITask>& task : it->second.Tasks->ToArray()) {
    // Here an empty ATaskIdentification matches only tasks whose own identification is empty,
    // whereas CancelTasks takes it as every task.
    if (!TypeMatches(ATypes, task) || TaskIdentificationOf(task) != ATaskIdentification) continue;
    Integer status = task->GetStatus();
    // Statuses 1, 3, 5 and 6 among the matching tasks give a count of 2.
    if (status != 5 && status != 6) ++count;
  }
  return count;
}

void TNxThreadPoolACe::CancelTasks(TNxThreadData& AData, const String& ATaskIdentification,
                                   TNxThreadPoolTypes ATypes) {
  for (const TIntfPtr<ITask>& task : AData.Tasks->ToArray()) {
    if (!TypeMatches(ATypes, task)) continue;
    if (!ATaskIdentification.empty() && ATaskIdentification != TaskIdentificationOf(task)) continue;
    Integer status = task->GetStatus();
    if (status == 1 || status == 2) task->Cancel();
  }
}

void TNxThreadPoolACe::ClearTasks(const String& AContextIdentification, const String& ATaskdentification,
                                  TNxThreadPoolTypes ATypes) {
  TNxACeLockGuard g(this);
  if (!fThreadData) return;
  // A blank context, including one of spaces only, selects all contexts, and the task
  // identification is then ignored.
  if (Trim(AContextIdentification).empty()) {
    for (auto& [context, data] : *fThreadData) CancelTasks(data, String(), ATypes);
    return;
  }
  auto it = fThreadData->find(AContextIdentification);
  if (it != fThreadData->end()) CancelTasks(it->second, ATaskdentification, ATypes);
}

TThreadPool* TNxThreadPoolACe::GetThreadPool(const String& AContextIdentification, TNxThreadPoolType AType) {
  // The settings are looked up before the extension's lock is taken (a lookup takes the
  // context's lock, which is held while a service initialises).
  auto config = TryGetExtension<INxThreadPoolConfigACe>(GetAppContext());
  TNxACeLockGuard g(this);
  if (!fThreadData) return nullptr;
  TNxThreadData& data = EnsureContext(AContextIdentification);
  auto it = data.ThreadPool.find(AType);
  if (it != data.ThreadPool.end()) return it->second;
  // Missing settings matter only when a pool has to be made; an existing pool was returned above
  // without them.
  if (!config) throw EThreadPool(kNoThreadPoolConfig);
  Integer count = 0;
  if (AType == ptMain)
    count = config->GetThreadMainCount();
  else if (AType == ptExecuting)
    count = config->GetThreadExecutingCount();
  else
    NX_ASSERT(false, u"ThreadPool type not inicialized");
  // The owner frees the pool if one of the setters throws; only a fully sized pool reaches the
  // map.
  TOwnedPtr<TThreadPool> pool(NxCreate<TThreadPool>());
  pool->SetMinWorkerThreads(count);
  // Both bounds get the same number, so a setting of 4 asks for exactly four workers.
  pool->SetMaxWorkerThreads(count);
  return data.ThreadPool[AType] = pool.release();
}

void TNxThreadPoolACe::ShutDown() {
  std::vector<TThreadPool*> pools;
  {
    TNxACeLockGuard g(this);
    if (!fThreadData) return;
    // ClearTasks takes the same lock again, so the lock has to be re-entrant.
    ClearTasks(String(), String(), TNxThreadPoolTypes());
    for (auto& [context, data] : *fThreadData) {
      for (TNxThreadPoolType type : {ptMain, ptExecuting}) {
        auto it = data.ThreadPool.find(type);
        if (it == data.ThreadPool.end() || !it->second) continue;
        pools.push_back(it->second);
        it->second = nullptr;
      }
    }
    // From here on other calls see a shut-down extension. The pools are freed after the lock is
    // released, because joining a worker that waits for this lock, for instance in Remove, would
    // never end.
    fThreadData.reset();
  }
  // Each pool runs what is still queued and joins its threads.
  for (TThreadPool* pool : pools) {
    try {
      TObject::Free(pool);
    } catch (...) {
      // Freeing the other pools goes on.
      ReportUnraisedFailure(u"TNxThreadPoolACe: freeing a thread pool failed", std::current_exception());
    }
  }
}
