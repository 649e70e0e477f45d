// TNxThreadPoolACe: the thread-pool extension of the root context. Per context
// identification (a text the task callers choose) it keeps the registered tasks and up
// to two pools, a main and an executing one, each sized from the thread-pool settings
// (INxThreadPoolConfigACe of its own context). ShutDown cancels what can be cancelled
// and frees every pool, which runs the items still queued and joins its threads.
#pragma once

#include "base/lib/Core/frame/threads/iThreadPoolACe.h"
#include "base/lib/Core/frame/context/uAppContextExt.h"
#include "nx/zud/containers/iGenericsCollections.h"

#include <map>

class TNxThreadPoolACe : public TInterfaced<TNxACeWithLogSupport, INxThreadPoolACe> {
 public:
  struct TNxThreadData {
    TIntfPtr<INxList<TIntfPtr<ITask>>> Tasks;
    std::map<TNxThreadPoolType, TThreadPool*> ThreadPool;
  };

  ~TNxThreadPoolACe() override;

  void Lock() override { TNxACeWithLogSupport::Lock(); }
  void Unlock() override { TNxACeWithLogSupport::Unlock(); }
  void AddAndStart(const TIntfPtr<ITask>& ATask) override;
  void Remove(const TIntfPtr<ITask>& ATask) override;
  Integer GetNotCanceledTasksCount(const String& AContextIdentification, const String& ATaskIdentification,
                                   TNxThreadPoolTypes ATypes) override;
  void ClearTasks(const String& AContextIdentification, const String& ATaskdentification,
                  TNxThreadPoolTypes ATypes) override;
  TThreadPool* GetThreadPool(const String& AContextIdentification, TNxThreadPoolType AType) override;
  void ShutDown() override;

 protected:
  void DoInit() override;
  void DoFinalize() override;

 private:
  TNxThreadData& EnsureContext(const String& AContextIdentification);
  void CancelTasks(TNxThreadData& AData, const String& ATaskIdentification, TNxThreadPoolTypes ATypes);

  std::unique_ptr<std::map<String, TNxThreadData>> fThreadData;
};
