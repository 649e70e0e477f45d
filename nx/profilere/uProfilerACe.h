// TNxProfilerACe: the profiler's application-context extension. It hands out one
// profiler per area, switches profiling on and off (nestable), keeps the thread filter,
// the performance frequency, the registered area helpers and the data store, and passes
// every call event of an active thread to the store.
//
// While profiling is off a call costs one atomic load. The thread filter is an immutable
// list swapped under the lock, so the recording threads read it without a race. A store
// that fails to record switches profiling off (the failure is reported) instead of
// raising into the profiled code.
#pragma once

#include "nx/profilere/iProfilerIntf.h"
#include "nx/zud/runtime/iDisposable.h"
#include "platform/os/SyncObjs.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// The profiler handed out while no data store exists: records nothing.
class TNxDummyProfiler : public TInterfaced<TInterfacedObject, INxProfiler> {
 public:
  explicit TNxDummyProfiler(const String& AArea) : fArea(AArea) {}
  void EnterProc(const String&, const String&, const TIntfPtr<INxMethodData>&) override {}
  void EnterProc(const String&, Integer, const TIntfPtr<INxMethodData>&) override {}
  void ExitProc(const String&, const String&, const TIntfPtr<INxMethodData>&) override {}
  void ExitProc(const String&, Integer, const TIntfPtr<INxMethodData>&) override {}
  bool GetEnabled() override { return false; }
  String GetArea() override { return fArea; }
  TIntfPtr<INxMethodData> NewMethodData(const std::vector<String>&, const std::vector<TNxVarRec>&) override {
    return nullptr;
  }
  TIntfPtr<INxProfilerOwner> GetOwner() override { return nullptr; }

 private:
  String fArea;
};

// The helper made on the fly for an area code nobody registered.
class TNxNullProfilerArea : public TNxProfilerArea {
 public:
  using TNxProfilerArea::TNxProfilerArea;
};

// The areas behind the getters of INxProfilerACe, in the order of the getters.
enum class TNxProfilerAreaSlot : Byte {
  BO, PSA, SCR, TCP, Roll, PCH, SRV, ALA, SITE, SG, E, UF, StoreClosing, RestoreConnection, UpdateConnection,
  Frame, Shell, CRP, SCM, UserInteraction, AutoServerTask, ServiceManager, CPNT, DataSet, DataProtection,
  DynamicSQL, Cache, WebAPI, Backend, Count
};

// The area code recorded by the profiler of a slot ("PA" for the persist actions).
const char16_t* ProfilerAreaCode(TNxProfilerAreaSlot ASlot);

// It serves the context through the context interfaces of the runtime (it stands below
// the application frame): initialised by the context's first lookup, finalised by
// Dispose.
class TNxProfilerACe
    : public TInterfaced<TInterfacedObject, INxDisposable, INxApplicationContextExtensionInternals,
                         INxApplicationContextExtension, INxProfilerOwner, INxExportStatistics, INxProfilingHandler,
                         INxProfilerACeController, INxProfilerACe> {
 public:
  using TControlFormFactory = std::function<TIntfPtr<INxProfilerControlForm>(const TIntfPtr<INxApplicationContext>&)>;

  TNxProfilerACe() = default;
  ~TNxProfilerACe() override;

  // INxApplicationContextExtension(Internals), INxDisposable
  void Lock() override { fLock.Enter(); }
  void Unlock() override { fLock.Leave(); }
  bool GetInitialized() override { return fInitialized; }
  bool Init(const TIntfPtr<INxApplicationContext>& aAppContext) override;
  void Dispose() override;
  TIntfPtr<INxApplicationContext> GetAppContext() const { return fAppContext; }

  // INxProfilerACe
  TIntfPtr<INxProfiler> GetBOProfiler() override { return AreaProfiler(TNxProfilerAreaSlot::BO); }
  TIntfPtr<INxProfiler> GetPSAProfiler() override { return AreaProfiler(TNxProfilerAreaSlot::PSA); }
  TIntfPtr<INxProfiler> GetSCRProfiler() override { return AreaProfiler(TNxProfilerAreaSlot::SCR); }
  TIntfPtr<INxProfiler> GetTCPProfiler() override { return AreaProfiler(TNxProfilerAreaSlot::TCP); }
  TIntfPtr<INxProfiler> GetRollProfiler() override { return AreaProfiler(TNxProfilerAreaSlot::Roll); }
  TIntfPtr<INxProfiler> GetPCHProfiler() override { return AreaProfiler(TNxProfilerAreaSlot::PCH); }
  TIntfPtr<INxProfiler> GetSRVProfiler() override { return AreaProfiler(TNxProfilerAreaSlot::SRV); }
  TIntfPtr<INxProfiler> GetALAProfiler() override { return AreaProfiler(TNxProfilerAreaSlot::ALA); }
  TIntfPtr<INxProfiler> GetSITEProfiler() override { return AreaProfiler(TNxProfilerAreaSlot::SITE); }
  TIntfPtr<INxProfiler> GetSGProfiler() override { return AreaProfiler(TNxProfilerAreaSlot::SG); }
  TIntfPtr<INxProfiler> GetEProfiler() override { return AreaProfiler(TNxProfilerAreaSlot::E); }
  TIntfPtr<INxProfiler> GetUFProfiler() override { return AreaProfiler(TNxProfilerAreaSlot::UF); }
  TIntfPtr<INxProfiler> GetStoreClosingProfiler() override { return AreaProfiler(TNxProfilerAreaSlot::StoreClosing); }
  TIntfPtr<INxProfiler> GetRestoreConnectionProfiler() override {
    return AreaProfiler(TNxProfilerAreaSlot::RestoreConnection);
  }
  TIntfPtr<INxProfiler> GetUpdateConnectionProfiler() override {
    return AreaProfiler(TNxProfilerAreaSlot::UpdateConnection);
  }
  TIntfPtr<INxProfiler> GetFrameProfiler() override { return AreaProfiler(TNxProfilerAreaSlot::Frame); }
  TIntfPtr<INxProfiler> GetShellProfiler() override { return AreaProfiler(TNxProfilerAreaSlot::Shell); }
  TIntfPtr<INxProfiler> GetCRPProfiler() override { return AreaProfiler(TNxProfilerAreaSlot::CRP); }
  TIntfPtr<INxProfiler> GetSCMProfiler() override { return AreaProfiler(TNxProfilerAreaSlot::SCM); }
  TIntfPtr<INxProfiler> GetUserInteractionProfiler() override {
    return AreaProfiler(TNxProfilerAreaSlot::UserInteraction);
  }
  TIntfPtr<INxProfiler> GetAutoServerTaskProfiler() override {
    return AreaProfiler(TNxProfilerAreaSlot::AutoServerTask);
  }
  TIntfPtr<INxProfiler> GetServiceManagerProfiler() override {
    return AreaProfiler(TNxProfilerAreaSlot::ServiceManager);
  }
  TIntfPtr<INxProfiler> GetCPNTProfiler() override { return AreaProfiler(TNxProfilerAreaSlot::CPNT); }
  TIntfPtr<INxProfiler> GetDataSetProfiler() override { return AreaProfiler(TNxProfilerAreaSlot::DataSet); }
  TIntfPtr<INxProfiler> GetDataProtectionProfiler() override {
    return AreaProfiler(TNxProfilerAreaSlot::DataProtection);
  }
  TIntfPtr<INxProfiler> GetDynamicSQLProfiler() override { return AreaProfiler(TNxProfilerAreaSlot::DynamicSQL); }
  TIntfPtr<INxProfiler> GetCacheProfiler() override { return AreaProfiler(TNxProfilerAreaSlot::Cache); }
  TIntfPtr<INxProfiler> GetWebAPIProfiler() override { return AreaProfiler(TNxProfilerAreaSlot::WebAPI); }
  TIntfPtr<INxProfiler> GetBackendProfiler() override { return AreaProfiler(TNxProfilerAreaSlot::Backend); }

  // INxProfilerACeController
  TIntfPtr<INxProfilerDataStore> GetDataStore() override;
  // Only while stopped ("Assertion failure"); publishes the exception area's profiler.
  void SetDataStore(const TIntfPtr<INxProfilerDataStore>& ADataStore) override;
  bool GetEnabled() override { return fEnabled.load(std::memory_order_relaxed) > 0; }
  void RegisterArea(const TIntfPtr<INxProfilerArea>& AInstance) override;
  TIntfPtr<INxProfilerArea> FindArea(const String& AArea) override;
  Int64 GetFrequency() override { return fFrequency.load(std::memory_order_relaxed); }
  void SetFrequency(Int64 AValue) override { fFrequency.store(AValue, std::memory_order_relaxed); }
  Int64 GetPerformanceCounter() override;
  void EnterProc(const String& AArea, const String& AClass, const String& AMethod, const TIntfPtr<INxMethodData>& AMD,
                 Int64 APerfCntr) override;
  void ExitProc(const String& AArea, const String& AClass, const String& AMethod, const TIntfPtr<INxMethodData>& AMD,
                Int64 APerfCntr) override;

  // INxProfilingHandler
  void Start() override;
  void Stop() override;
  void AddEnabledThread(Cardinal AThreadID) override;
  void InitOutput(const TIntfPtr<INxProfilerOutput>& AOutput) override;
  // Shows the profiling window, made on first use by the window factory; without a
  // factory (no window layer) there is nothing to show.
  void ShowControlForm() override;

  // INxExportStatistics: the data store replays its events into ADestination.
  void ExportStatistics(const TIntfPtr<IInterface>& ADestination, TNxOutputGroupBy AGroupBy) override;

  // The area helpers in registration order.
  std::vector<TIntfPtr<INxProfilerArea>> AreaHelpers();
  // The enabled threads as they are now (empty: every thread).
  std::vector<Cardinal> EnabledThreads();
  // Where the profiling window comes from (the widget layer sets it).
  void SetControlFormFactory(TControlFormFactory AFactory);

 protected:
  void DoInit();
  void DoFinalize();

 private:
  using TThreadFilter = std::vector<Cardinal>;

  TIntfPtr<INxProfiler> AreaProfiler(TNxProfilerAreaSlot ASlot);
  bool ActiveOnThisThread(Cardinal& AThreadID);
  void Record(bool AEnter, const String& AArea, const String& AClass, const String& AMethod,
              const TIntfPtr<INxMethodData>& AMD, Int64 APerfCntr);
  void SwitchOffAfterFailure();
  // Under the lock: the filter becomes AThreads (the old one stays readable until the
  // extension is freed, for threads that may still look at it).
  void PublishFilter(TThreadFilter AThreads);
  TIntfPtr<INxProfilerArea> FindRegisteredArea(const String& AArea);

  std::array<TIntfPtr<INxProfiler>, size_t(TNxProfilerAreaSlot::Count)> fProfilers;
  TIntfPtr<INxProfilerDataStore> fDataStore;
  std::atomic<Integer> fEnabled{0};
  std::atomic<const TThreadFilter*> fEnableThreads{nullptr};
  std::vector<std::unique_ptr<TThreadFilter>> fFilters;
  TIntfPtr<INxProfilerControlForm> fControlForm;
  TControlFormFactory fControlFormFactory;
  std::atomic<Int64> fFrequency{0};
  std::vector<TIntfPtr<INxProfilerArea>> fAreaHelpers;
  TIntfPtr<INxApplicationContext> fAppContext;
  TCriticalSection fLock;
  bool fInitialized = false;
};
