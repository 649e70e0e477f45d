// A profiler of its own for each test: an application context with the profiler
// extension, a data store whose event file lies in the test's temporary folder, and an
// output that records what a replay delivers. Everything is disposed at the end.
#pragma once

#include "base/lib/Core/frame/context/uAppContext.h"
#include "nx/profilere/uProfilerACe.h"
#include "nx/profilere/uProfilerDataStore.h"
#include "nx/profilere/uProfilerMethods.h"
#include "nx/profilere/uProfilerOutput.h"
#include "platform/runtime/IntfCast.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/TempFolder.h"

#include <string>
#include <vector>

namespace nx_profiler_test {

// Records every replayed event as "enter|exit <thread> <area>.<class>.<method> <counter>".
class TRecordingOutput : public TNxCustomProfilerOutput {
 public:
  void ProcessEnterProc(const TIntfPtr<INxProfilerMathodCallData>& ACallData, Int64 APerfCntr,
                        const TIntfPtr<INxMethodData>& AMD) override {
    Add(u"enter", ACallData, APerfCntr, AMD);
  }
  void ProcessExitProc(const TIntfPtr<INxProfilerMathodCallData>& ACallData, Int64 APerfCntr,
                       const TIntfPtr<INxMethodData>& AMD, Cardinal) override {
    Add(u"exit", ACallData, APerfCntr, AMD);
  }
  void ProcessEnd() override { ++Ends; }

  struct TEvent {
    bool Enter;
    TIntfPtr<INxProfilerMathodCallData> CallData;
    Int64 Counter;
    TIntfPtr<INxMethodData> MD;
  };
  std::vector<String> Lines;
  std::vector<TEvent> Events;
  int Ends = 0;

 private:
  void Add(const String& AKind, const TIntfPtr<INxProfilerMathodCallData>& ACallData, Int64 APerfCntr,
           const TIntfPtr<INxMethodData>& AMD) {
    Events.push_back(TEvent{AKind == u"enter", ACallData, APerfCntr, AMD});
    Lines.push_back(AKind + u" " + UIntToStr(ACallData->GetThreadID()) + u" " + ACallData->GetArea() + u"." +
                    ACallData->GetClass() + u"." + ACallData->GetMethod() + u" " + IntToStr(APerfCntr));
  }
};

// A store whose events stay in a memory stream the test can read.
class TMemoryDataStore : public TNxProfilerDataStore {
 public:
  TMemoryStream* Memory = nullptr;

 protected:
  TStream* CreateStream() override { return Memory = new TMemoryStream(); }
};

inline TIntfPtr<TRecordingOutput> NewRecordingOutput() {
  TIntfPtr<TRecordingOutput> o(NxCreate<TRecordingOutput>());
  o->Init(1000000);
  return o;
}

inline TIntfPtr<IInterface> AsDestination(const TIntfPtr<TRecordingOutput>& AOutput) {
  return TIntfPtr<IInterface>(static_cast<INxProfilerOutputExport*>(AOutput.get()));
}

struct TProfilerFixture {
  nx_test::TTempFolder Temp{"nx_profiler"};
  nx_test::TEnvGuard Env{"TMPDIR", Temp.Root().string()};
  TIntfPtr<TNxApplicationContext> Context{NxCreate<TNxApplicationContext>()};
  TIntfPtr<INxProfilerACe> ACe;
  TIntfPtr<INxProfilerDataStore> Store;

  explicit TProfilerFixture(bool AWithStore = true) {
    IntfCast<INxApplicationContextInternals>(Context)->RegisterExtension(
        INxProfilerACe::IID, TIntfPtr<IInterface>(static_cast<INxProfilerACe*>(NxCreate<TNxProfilerACe>())));
    ACe = GetExtension<INxProfilerACe>(TIntfPtr<INxApplicationContext>(Context));
    if (AWithStore) SetStore();
  }
  void SetStore() {
    Store = TNxProfilerDataStore::New();
    IntfCast<INxProfilerDataStoreInternals>(Store)->Initialize();
    Controller()->SetDataStore(Store);
  }
  ~TProfilerFixture() {
    ACe = nullptr;
    Context->Dispose();
    if (Store) IntfCast<INxDisposable>(Store)->Dispose();
  }
  TIntfPtr<INxProfilerACeController> Controller() { return IntfCast<INxProfilerACeController>(ACe); }
  TIntfPtr<INxProfilingHandler> Handler() { return IntfCast<INxProfilingHandler>(ACe); }
  TNxProfilerACe* Impl() { return dynamic_cast<TNxProfilerACe*>(ACe.get()); }
  TNxProfilerDataStore* StoreImpl() { return dynamic_cast<TNxProfilerDataStore*>(Store.get()); }
  // The files of the temporary folder (the event file is one of them while it exists).
  std::vector<std::string> TempFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Temp.Root())) names.push_back(e.path().filename().string());
    return names;
  }
};

// A statistics output of the fixture's profiler; disposed with the guard.
struct TOutputGuard {
  TIntfPtr<INxProfilerOutput> Output;
  explicit TOutputGuard(TIntfPtr<INxProfilerOutput> AOutput) : Output(std::move(AOutput)) {}
  ~TOutputGuard() {
    if (Output) IntfCast<INxDisposable>(Output)->Dispose();
  }
  TIntfPtr<INxMethodsList> List() const { return IntfCast<INxMethodsList>(Output); }
  TIntfPtr<INxProfilerOutputExportStatistics> Stats() const {
    return IntfCast<INxProfilerOutputExportStatistics>(Output);
  }
  TIntfPtr<IInterface> Destination() const { return TIntfPtr<IInterface>(static_cast<INxProfilerOutput*>(Output.get())); }
};

inline std::string Utf8(const String& AText) { return StringToUtf8(AText); }

}  // namespace nx_profiler_test
