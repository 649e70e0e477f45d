// The cost of a profiled call: EnterProc and ExitProc on an area's profiler while
// profiling is off (one atomic load) and while it records into the event file, against
// the profiler handed out before there is a data store (an empty virtual call, the floor
// of any profiled call). Rows: nanoseconds per call (an EnterProc or an ExitProc).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "base/lib/Core/frame/context/uAppContext.h"
#include "bench/BenchSupport.h"
#include "nx/profilere/uProfilerACe.h"
#include "nx/profilere/uProfilerDataStore.h"
#include "nx/profilere/uProfilerOutput.h"

namespace {

// A profiler extension with its store, the event file in a folder of its own.
struct TProfiler {
  nx_bench::TTempDir Temp{"nx_profiler_bench"};
  // The event file goes to Temp while the profiler lives.
  struct TTmpDir {
    std::string Old;
    bool Had;
    explicit TTmpDir(const std::filesystem::path& APath) : Had(std::getenv("TMPDIR") != nullptr) {
      if (Had) Old = std::getenv("TMPDIR");
      ::setenv("TMPDIR", APath.c_str(), 1);
    }
    ~TTmpDir() {
      if (Had)
        ::setenv("TMPDIR", Old.c_str(), 1);
      else
        ::unsetenv("TMPDIR");
    }
  } TmpDir{Temp.Path()};
  TIntfPtr<TNxApplicationContext> Context{NxCreate<TNxApplicationContext>()};
  TIntfPtr<INxProfilerACe> ACe;
  TIntfPtr<INxProfilerDataStore> Store;

  TProfiler() {
    IntfCast<INxApplicationContextInternals>(Context)->RegisterExtension(
        INxProfilerACe::IID, TIntfPtr<IInterface>(static_cast<INxProfilerACe*>(NxCreate<TNxProfilerACe>())));
    ACe = GetExtension<INxProfilerACe>(TIntfPtr<INxApplicationContext>(Context));
    Store = TNxProfilerDataStore::New();
    IntfCast<INxProfilerDataStoreInternals>(Store)->Initialize();
    IntfCast<INxProfilerACeController>(ACe)->SetDataStore(Store);
  }
  ~TProfiler() {
    ACe = nullptr;
    Context->Dispose();
    IntfCast<INxDisposable>(Store)->Dispose();
  }
  // Empties the event file (the replay goes to an output that ignores it).
  void Drain() {
    struct TNull : TNxCustomProfilerOutput {
      void ProcessEnterProc(const TIntfPtr<INxProfilerMathodCallData>&, Int64, const TIntfPtr<INxMethodData>&) override {}
      void ProcessExitProc(const TIntfPtr<INxProfilerMathodCallData>&, Int64, const TIntfPtr<INxMethodData>&,
                           Cardinal) override {}
    };
    TIntfPtr<TNull> out(NxCreate<TNull>());
    IntfCast<INxExportStatistics>(ACe)->ExportStatistics(
        TIntfPtr<IInterface>(static_cast<INxProfilerOutputExport*>(out.get())), ogbAreaClassMethod);
  }
};

void Calls(benchmark::State& state, INxProfiler* AProfiler) {
  const String cls = u"TNxCommand", method = u"Execute";
  AProfiler->EnterProc(cls, method, nullptr);  // warm-up
  AProfiler->ExitProc(cls, method, nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    AProfiler->EnterProc(cls, method, nullptr);
    AProfiler->ExitProc(cls, method, nullptr);
  }
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  state.counters["ns_per_call"] = state.iterations() > 0 ? ns / (2.0 * double(state.iterations())) : 0;
}

void BM_ProfilerFloor(benchmark::State& state) {
  TIntfPtr<INxProfiler> dummy(NxCreate<TNxDummyProfiler>(u"BND"));
  Calls(state, dummy.get());
}

void BM_ProfilerOff(benchmark::State& state) {
  TProfiler p;
  TIntfPtr<INxProfiler> profiler = p.ACe->GetBackendProfiler();
  Calls(state, profiler.get());
}

void BM_ProfilerOn(benchmark::State& state) {
  TProfiler p;
  TIntfPtr<INxProfiler> profiler = p.ACe->GetBackendProfiler();
  IntfCast<INxProfilingHandler>(p.ACe)->Start();
  Calls(state, profiler.get());
  IntfCast<INxProfilingHandler>(p.ACe)->Stop();
  p.Drain();
}

BENCHMARK(BM_ProfilerFloor)->MinWarmUpTime(0.1);
BENCHMARK(BM_ProfilerOff)->MinWarmUpTime(0.1);
BENCHMARK(BM_ProfilerOn)->MinWarmUpTime(0.1);

int Register() {
  using nx_bench::TRatioRow;
  nx_bench::AddRatio({"profiler", "call while off (ns per call)", TRatioRow::kValue,
                      "BM_ProfilerOff/min_warmup_time:0.100", "", "ns_per_call", 1, "-"});
  nx_bench::AddRatio({"profiler", "call while recording (ns per call)", TRatioRow::kValue,
                      "BM_ProfilerOn/min_warmup_time:0.100", "", "ns_per_call", 1, "-"});
  nx_bench::AddRatio({"profiler", "call while off / empty virtual call", TRatioRow::kTime,
                      "BM_ProfilerOff/min_warmup_time:0.100", "BM_ProfilerFloor/min_warmup_time:0.100", "", 1,
                      "-"});
  return 0;
}
const int kRegistered = Register();

}  // namespace

NX_BENCH_MAIN("Profiler")
