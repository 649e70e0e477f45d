/*
 * Routes calls from the per-area profilers to a shared data store and decides which of them count.
 * EnterProc() and ExitProc() both end in Record(), which checks the nesting counter and the thread
 * filter, asks the store for a method id and writes the event under it. Start() and Stop() move
 * the counter, and a store has to be set before the first Start(). The lock must be re-entrant,
 * because methods such as FindArea() and SetDataStore() call others that take it again.
 */
#include "nx/profilere/uProfilerACe.h"

#include "nx/profilere/uProfilerDataStore.h"
#include "platform/os/DebugOutput.h"
#include "platform/runtime/IntfCast.h"
#include "platform/os/SystemInfo.h"
#include "platform/os/Threads.h"

#include <algorithm>

namespace {

// Indexed by the slot's number, so the order must follow TNxProfilerAreaSlot: slot 12,
// StoreClosing, gives "STCL". The assertion below compares only the lengths; two swapped codes
// would still compile and record under each other's area.
const char16_t* const cAreaCodes[] = {
    u"BO", u"PA", u"SCR", u"TCP", u"ROL", u"PCH", u"SRV", u"ALA", u"SITE", u"SG", u"E", u"UF", u"STCL", u"RC", u"UC",
    u"FR", u"SH", u"CRP", u"SCM", u"UI", u"AST", u"SM", u"CPNT", u"DT", u"DP", u"DSQL", u"CH", u"WA", u"BND"};
static_assert(std::size(cAreaCodes) == size_t(TNxProfilerAreaSlot::Count));

const char16_t* const SStartStopNesting = u"Profiler: chyba v zanoření Start() a Stop()";
const char16_t* const SThreadsOnlyWhenStopped =
    u"Profiler: Povolená vlákna lze přidávat jenom při zastaveném profilování";
const char16_t* const SDestinationRequired = u"ADestination instance is required.";
const char16_t* const SAreaHelperRequired = u"Area helper instance was not specified.";

class TLockGuard {
 public:
  explicit TLockGuard(TNxProfilerACe* AOwner) : fOwner(AOwner) { fOwner->Lock(); }
  ~TLockGuard() { fOwner->Unlock(); }
  TLockGuard(const TLockGuard&) = delete;
  TLockGuard& operator=(const TLockGuard&) = delete;

 private:
  TNxProfilerACe* fOwner;
};

}  // namespace

const char16_t* ProfilerAreaCode(TNxProfilerAreaSlot ASlot) { return cAreaCodes[size_t(ASlot)]; }

TNxProfilerACe::~TNxProfilerACe() = default;

bool TNxProfilerACe::Init(const TIntfPtr<INxApplicationContext>& aAppContext) {
  if (fInitialized) return false;
  fAppContext = aAppContext;
  DoInit();
  fInitialized = true;
  return true;
}

void TNxProfilerACe::Dispose() {
  DoFinalize();
  fAppContext = nullptr;
}

void TNxProfilerACe::DoInit() {
  SetFrequency(nx_os::PerformanceFrequency);
  fEnabled.store(0);
  TLockGuard lock(this);
  PublishFilter({});
  for (auto& p : fProfilers) p = nullptr;
  fAreaHelpers.clear();
}

void TNxProfilerACe::DoFinalize() {
  SetExceptionProfiler(nullptr);
  // These locals take the references out under the lock and drop them when the method ends, after
  // the lock is left, so releasing a profiler, the store or the window does not happen while it is
  // held.
  std::array<TIntfPtr<INxProfiler>, size_t(TNxProfilerAreaSlot::Count)> profilers;
  TIntfPtr<INxProfilerDataStore> store;
  TIntfPtr<INxProfilerControlForm> form;
  {
    TLockGuard lock(this);
    fEnabled.store(0);
    fAreaHelpers.clear();
    form = std::move(fControlForm);
    profilers.swap(fProfilers);
    store = std::move(fDataStore);
  }
  // Profilers that profiled code still holds forget their controller, so nothing keeps
  // the extension alive through them.
  for (auto& p : profilers)
    if (auto* real = dynamic_cast<TNxProfiler*>(p.get())) real->ReleaseOwner();
}

void TNxProfilerACe::PublishFilter(TThreadFilter AThreads) {
  // The list joins fFilters before its pointer is published, and the release store pairs with the
  // acquire load in ActiveOnThisThread(), so a reader that sees the pointer sees the finished
  // list. Growth of fFilters moves the owning pointers, not the lists.
  fFilters.push_back(std::make_unique<TThreadFilter>(std::move(AThreads)));
  fEnableThreads.store(fFilters.back().get(), std::memory_order_release);
}

TIntfPtr<INxProfiler> TNxProfilerACe::AreaProfiler(TNxProfilerAreaSlot ASlot) {
  TLockGuard lock(this);
  TIntfPtr<INxProfiler>& field = fProfilers[size_t(ASlot)];
  if (!field) {
    const String code = ProfilerAreaCode(ASlot);
    // The kind of profiler is chosen at the first request for a slot and then cached, so it
    // depends on whether a store is set at that moment.
    if (fDataStore)
      field = ProfilerIntf<INxProfiler>(
          NxCreate<TNxProfiler>(code, TIntfPtr<INxProfilerACeController>(static_cast<INxProfilerACeController*>(this))));
    else
      field = ProfilerIntf<INxProfiler>(NxCreate<TNxDummyProfiler>(code));
  }
  return field;
}

TIntfPtr<INxProfilerDataStore> TNxProfilerACe::GetDataStore() {
  TLockGuard lock(this);
  return fDataStore;
}

void TNxProfilerACe::SetDataStore(const TIntfPtr<INxProfilerDataStore>& ADataStore) {
  TLockGuard lock(this);
  NX_ASSERT(fEnabled.load() == 0, SProfilerAssertion);
  // The store goes in first because GetEProfiler() looks at fDataStore when it creates the
  // profiler for its slot.
  fDataStore = ADataStore;
  SetExceptionProfiler(GetEProfiler());
}

Int64 TNxProfilerACe::GetPerformanceCounter() { return nx_os::PerformanceCounter(); }

bool TNxProfilerACe::ActiveOnThisThread(Cardinal& AThreadID) {
  if (fEnabled.load(std::memory_order_relaxed) <= 0) return false;
  const TThreadFilter* filter = fEnableThreads.load(std::memory_order_acquire);
  AThreadID = nx_os::CurrentThreadId();
  // No filter or an empty one lets every thread through; with a list of 7 and 9, thread 8 is
  // refused.
  return !filter || filter->empty() || std::find(filter->begin(), filter->end(), AThreadID) != filter->end();
}

void TNxProfilerACe::Record(bool AEnter, const String& AArea, const String& AClass, const String& AMethod,
                            const TIntfPtr<INxMethodData>& AMD, Int64 APerfCntr) {
  Cardinal thread = 0;
  if (!ActiveOnThisThread(thread)) return;
  // -1 asks for the current counter. It is read before the store is looked up, so waiting for the
  // lock does not shift the time stamp.
  const Int64 counter = APerfCntr == -1 ? GetPerformanceCounter() : APerfCntr;
  try {
    TIntfPtr<INxProfilerDataStore> store = GetDataStore();
    if (!store) return;
    const Cardinal id = store->GetMethodID(AArea, AClass, AMethod, thread);
    store = GetDataStore();
    if (!store) return;
    if (AEnter)
      store->WriteEnterProc(id, thread, counter, AMD);
    else
      store->WriteExitProc(id, thread, counter, AMD);
  } catch (...) {
    ReportUnraisedFailure(u"Profiler: the recording failed and profiling is switched off", std::current_exception());
    SwitchOffAfterFailure();
  }
}

void TNxProfilerACe::SwitchOffAfterFailure() {
  TLockGuard lock(this);
  // The exchange drops all nested levels at once, whatever the depth.
  if (fEnabled.exchange(0) > 0) PublishFilter({});
}

void TNxProfilerACe::EnterProc(const String& AArea, const String& AClass, const String& AMethod,
                               const TIntfPtr<INxMethodData>& AMD, Int64 APerfCntr) {
  Record(true, AArea, AClass, AMethod, AMD, APerfCntr);
}

void TNxProfilerACe::ExitProc(const String& AArea, const String& AClass, const String& AMethod,
                              const TIntfPtr<INxMethodData>& AMD, Int64 APerfCntr) {
  Record(false, AArea, AClass, AMethod, AMD, APerfCntr);
}

void TNxProfilerACe::Start() {
  TLockGuard lock(this);
  NX_ASSERT(fDataStore, SProfilerAssertion);
  // The stream must exist before the counter rises, since threads may record the moment it is
  // positive.
  IntfCast<INxProfilerDataStoreInternals>(fDataStore)->PrepareStream();
  fEnabled.fetch_add(1);
}

void TNxProfilerACe::Stop() {
  TLockGuard lock(this);
  NX_ASSERT(fEnabled.load() > 0, SStartStopNesting);
  // fetch_sub() returns the old value: after two Start() calls the first Stop() goes from 2 to 1
  // and keeps the filter, the second sees 1 and clears it. Enabled threads therefore have to be
  // added again before the next run.
  if (fEnabled.fetch_sub(1) == 1) PublishFilter({});
}

void TNxProfilerACe::AddEnabledThread(Cardinal AThreadID) {
  TLockGuard lock(this);
  NX_ASSERT(fEnabled.load() == 0, SThreadsOnlyWhenStopped);
  const TThreadFilter* current = fEnableThreads.load(std::memory_order_acquire);
  // Works on a copy, because recording threads may be reading the published list. A thread already
  // listed publishes nothing new.
  TThreadFilter next = current ? *current : TThreadFilter();
  if (std::find(next.begin(), next.end(), AThreadID) != next.end()) return;
  next.push_back(AThreadID);
  PublishFilter(std::move(next));
}

std::vector<Cardinal> TNxProfilerACe::EnabledThreads() {
  const TThreadFilter* current = fEnableThreads.load(std::memory_order_acquire);
  return current ? *current : std::vector<Cardinal>();
}

void TNxProfilerACe::InitOutput(const TIntfPtr<INxProfilerOutput>& AOutput) {
  AOutput->Init(GetFrequency());
  IntfCast<INxAppContext2>(AOutput)->ConnectToAppContext(GetAppContext());
}

void TNxProfilerACe::SetControlFormFactory(TControlFormFactory AFactory) {
  TLockGuard lock(this);
  fControlFormFactory = std::move(AFactory);
}

void TNxProfilerACe::ShowControlForm() {
  TIntfPtr<INxProfilerControlForm> form;
  {
    TLockGuard lock(this);
    if (!fControlForm && fControlFormFactory) {
      fControlForm = fControlFormFactory(GetAppContext());
      if (fControlForm) fControlForm->InitializeForm();
    }
    form = fControlForm;
  }
  // Show() is called after the lock is left, so an open window does not hold up recording threads,
  // which take the lock in GetDataStore().
  if (form) form->Show();
}

void TNxProfilerACe::ExportStatistics(const TIntfPtr<IInterface>& ADestination, TNxOutputGroupBy AGroupBy) {
  NX_ASSERT(ADestination, SDestinationRequired);
  IntfCast<INxExportStatistics>(GetDataStore())->ExportStatistics(ADestination, AGroupBy);
}

TIntfPtr<INxProfilerArea> TNxProfilerACe::FindRegisteredArea(const String& AArea) {
  for (const auto& helper : fAreaHelpers)
    if (helper->GetArea() == AArea) return helper;
  return nullptr;
}

void TNxProfilerACe::RegisterArea(const TIntfPtr<INxProfilerArea>& AInstance) {
  NX_ASSERT(AInstance, SAreaHelperRequired);
  TLockGuard lock(this);
  // A code that FindArea() has already met counts as registered, because it was given a null
  // helper there, so a real helper must be registered before the first lookup of its area.
  NX_ASSERT(!FindRegisteredArea(AInstance->GetArea()), SProfilerAssertion);
  fAreaHelpers.push_back(AInstance);
}

TIntfPtr<INxProfilerArea> TNxProfilerACe::FindArea(const String& AArea) {
  TLockGuard lock(this);
  TIntfPtr<INxProfilerArea> area = FindRegisteredArea(AArea);
  if (!area) {
    area = ProfilerIntf<INxProfilerArea>(NxCreate<TNxNullProfilerArea>(AArea, AArea));
    RegisterArea(area);
  }
  area->Initialize();
  return area;
}

std::vector<TIntfPtr<INxProfilerArea>> TNxProfilerACe::AreaHelpers() {
  TLockGuard lock(this);
  return fAreaHelpers;
}
