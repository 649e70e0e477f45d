// Filtering the methods of the profiling data view: 100,000 profiled methods of one
// statistics output, filtered by a case-insensitive regular expression as the filter box
// does it (every entry's display name matched, the passing positions kept, the list's row
// count set), against a plain PCRE2 match loop over the same names with the same options.
// The closing line prints the view's overhead as a time ratio.
#include <benchmark/benchmark.h>

#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/profilerw/uProfilerAreas.h"
#include "bench/BenchSupport.h"
#include "bench/Pcre2Baseline.h"
#include "nx/nvcl/profiler/fProfilingHandlerFrame.h"
#include "nx/nvcl/edits/uNCLComboBox.h"
#include "nx/profilere/uProfilerACe.h"
#include "nx/profilere/uProfilerMethods.h"
#include "nx/profilere/uProfilerOutput.h"
#include "platform/runtime/IntfCast.h"
#include "platform/widgets/kernel/Forms.h"

#include <memory>
#include <vector>

namespace {

constexpr int kMethods = 100000;
constexpr char16_t kFilter[] = u"[.]Save$";

// A profiler extension with the areas and one statistics output of kMethods methods.
struct TProfilerViewBenchData {
  TIntfPtr<TNxApplicationContext> Context{NxCreate<TNxApplicationContext>()};
  TIntfPtr<INxProfilerACe> ACe;
  TIntfPtr<INxProfilerOutput> Output;
  std::vector<String> Names;

  TProfilerViewBenchData() {
    IntfCast<INxApplicationContextInternals>(Context)->RegisterExtension(
        INxProfilerACe::IID, TIntfPtr<IInterface>(static_cast<INxProfilerACe*>(NxCreate<TNxProfilerACe>())));
    ACe = GetExtension<INxProfilerACe>(TIntfPtr<INxApplicationContext>(Context));
    RegisterProfilerAreas(ACe);
    IntfCast<INxProfilerACeController>(ACe)->SetFrequency(1000000);
    Output = CFxProfilerOutputStatistic::New(IntfCast<INxProfilingHandler>(ACe));
    auto replay = IntfCast<INxProfilerOutputExport>(Output);
    const char16_t* suffixes[] = {u"Save", u"Load", u"Validate", u"Post"};
    Int64 counter = 0;
    for (int i = 0; i < kMethods; ++i) {
      const String method = u"Method" + IntToStr(i) + u"." + suffixes[i % 4];
      auto call = TNxProfilerMathodCallData::New(u"BO", u"Class" + IntToStr(i % 500), method, 1 + i % 3);
      replay->ProcessEnterProc(call, counter += 3, nullptr);
      replay->ProcessExitProc(call, counter += 5, nullptr, 0);
    }
    replay->ProcessEnd();
    auto list = IntfCast<INxMethodsList>(Output);
    for (Integer i = 0; i < list->GetCount(); ++i) Names.push_back(list->GetItem(i)->GetDisplayMethod());
  }
  ~TProfilerViewBenchData() {
    IntfCast<INxDisposable>(Output)->Dispose();
    Output = nullptr;
    ACe = nullptr;
    Context->Dispose();
  }
};

TProfilerViewBenchData& BenchData() {
  static TProfilerViewBenchData data;
  return data;
}

void BM_ProfilerViewFilter(benchmark::State& state) {
  TProfilerViewBenchData& data = BenchData();
  nx_widgets::TApplication app;
  nx_widgets::TForm host(nullptr);
  host.SetBounds(0, 0, 900, 520);
  auto view = std::make_unique<nx_nvcl::TNxProfilingHandlerFrame>(nullptr);
  view->SetDockTo(&host);
  view->Initialize();
  view->SetMethodsList(IntfCast<INxMethodsList>(data.Output));
  view->edMethodStatisticsFilter->SetText(kFilter);
  int rows = 0;
  for (auto _ : state) {
    view->FilterChanged();
    rows = view->lvMethodStatistics->ItemCount();
  }
  state.counters["rows"] = rows;
  view->DisposeData();
}
BENCHMARK(BM_ProfilerViewFilter)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);

// The options the framework's expressions run with (Unicode properties, any newline, no
// empty match) and the filter's case-insensitivity.
void BM_Pcre2NamesLoop(benchmark::State& state) {
  const std::vector<String>& names = BenchData().Names;
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_compile_context_16* cc = pcre2_compile_context_create_16(nullptr);
  pcre2_set_newline_16(cc, PCRE2_NEWLINE_ANY);
  pcre2_code_16* code = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(kFilter), PCRE2_ZERO_TERMINATED,
                                         PCRE2_UCP | PCRE2_CASELESS, &error, &offset, cc);
  pcre2_compile_context_free_16(cc);
  if (!code) {
    state.SkipWithError("compile failed");
    return;
  }
  pcre2_match_data_16* md = pcre2_match_data_create_from_pattern_16(code, nullptr);
  pcre2_match_context_16* mc = nx_bench::NewLimitedMatchContext();
  std::vector<int> visible;
  for (auto _ : state) {
    visible.clear();
    for (size_t i = 0; i < names.size(); ++i)
      if (pcre2_match_16(code, reinterpret_cast<PCRE2_SPTR16>(names[i].data()), names[i].size(), 0, PCRE2_NOTEMPTY,
                         md, mc) >= 0)
        visible.push_back(static_cast<int>(i));
    benchmark::DoNotOptimize(visible.data());
  }
  state.counters["rows"] = static_cast<double>(visible.size());
  pcre2_match_context_free_16(mc);
  pcre2_match_data_free_16(md);
  pcre2_code_free_16(code);
}
BENCHMARK(BM_Pcre2NamesLoop)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);

int Register() {
  nx_bench::AddRatio({"profiler view", "filter 100,000 methods by a regular expression / PCRE2 loop over the names",
                      nx_bench::TRatioRow::kTime, "BM_ProfilerViewFilter/min_warmup_time:0.200",
                      "BM_Pcre2NamesLoop/min_warmup_time:0.200", "", 1, "-"});
  return 0;
}
const int kRegistered = Register();

}  // namespace

NX_BENCH_MAIN("ProfilerView")
