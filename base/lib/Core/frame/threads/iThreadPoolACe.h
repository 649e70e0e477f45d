// The thread-pool extension's interface and what it needs of the tasks it serves.
// Tasks are implemented outside this module; the extension starts, counts and cancels
// them and gives them the pools of their context.
#pragma once

#include "base/lib/Core/frame/threads/System.Threading.nx.h"
#include "nx/zud/runtime/iAppContext.h"
#include "platform/runtime/Sets.h"

enum TNxThreadPoolType : uint8_t { ptMain = 0, ptExecuting = 1 };
using TNxThreadPoolTypes = TSet<TNxThreadPoolType>;

// A task of the asynchronous task processing. Status 1 and 2 mark tasks that may still
// be cancelled, 5 and 6 tasks that no longer count.
class ITask : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{38CFD0B2-112F-47A7-BD28-B07F94067BBA}");
  virtual void Start() = 0;
  virtual void Cancel() = 0;
  virtual Integer GetStatus() = 0;
};

class INxThreadPoolTaskIdentification : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{8D303FD9-B0C9-4376-9887-B419E1431DAD}");
  virtual String GetContextIdentification() = 0;
  virtual String GetTaskIdentification() = 0;
};

class INxThreadPoolTaskType : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{C206BB18-5414-42EF-AD8C-5EEEF979272E}");
  virtual TNxThreadPoolType GetThreadPoolType() = 0;
};

class INxThreadPoolACe : public virtual INxApplicationContextExtension {
 public:
  NX_INTERFACE_GUID("{DE418562-5833-4D35-A470-36ED3A2D42D2}");
  virtual void AddAndStart(const TIntfPtr<ITask>& ATask) = 0;
  virtual void Remove(const TIntfPtr<ITask>& ATask) = 0;
  virtual Integer GetNotCanceledTasksCount(const String& AContextIdentification, const String& ATaskIdentification,
                                           TNxThreadPoolTypes ATypes) = 0;
  virtual void ClearTasks(const String& AContextIdentification, const String& ATaskdentification,
                          TNxThreadPoolTypes ATypes) = 0;
  // The context's pool of the type, made and sized on first request; nil after ShutDown.
  virtual TThreadPool* GetThreadPool(const String& AContextIdentification, TNxThreadPoolType AType) = 0;
  virtual void ShutDown() = 0;
};
