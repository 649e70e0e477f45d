// Report expressions: one prepared 10-term condition evaluated on every row of an
// in-memory table of 1,000,000 rows, its names read from the dataset's fields, as a
// grid's row condition is (names in brackets: no report channel is needed). No library does the same job, so the rate itself is
// reported: evaluations per second (counter evals_per_s).
#include <benchmark/benchmark.h>

#include <chrono>

#include "adopted/nal/mt/MtMemDS.h"
#include "base/lib/Core/expressions/rptexpr.h"
#include "bench/BenchSupport.h"
#include "platform/data/DBFields.h"
#include "platform/runtime/OwnedPtr.h"

namespace {

constexpr int kRows = 1000000;

const char16_t* const kCondition =
    u"([A] > 10) and ([B] < 900) and ([C] >= 0) and ([D] <> 7) and ([A] + [B] > 20) and ([C] * 2 < 5000)"
    u" and ([E] <= 1000000) and ([F] = 'row') and ([B] - [A] <> 3) and ([D] < 100)";

TOwnedPtr<TMtMemoryData> MakeTable() {
  TOwnedPtr<TMtMemoryData> t(NxCreate<TMtMemoryData>(nullptr));
  t->SetName(u"T");
  for (const char16_t* n : {u"A", u"B", u"C", u"D", u"E"}) t->FieldDefs().Add(n, ftInteger, 0, false);
  t->FieldDefs().Add(u"F", ftWideString, 8, false);
  t->Open();
  t->SetCapacity(kRows);
  for (int i = 0; i < kRows; ++i) {
    t->Append();
    t->Fields()[0]->SetAsInteger(i % 1000);
    t->Fields()[1]->SetAsInteger((i * 7) % 1000);
    t->Fields()[2]->SetAsInteger(i % 2000);
    t->Fields()[3]->SetAsInteger(i % 97);
    t->Fields()[4]->SetAsInteger(i);
    t->Fields()[5]->SetAsString(i % 3 ? u"row" : u"other");
    t->Post();
  }
  return t;
}

void BM_RptConditionOverRows(benchmark::State& state) {
  static TOwnedPtr<TMtMemoryData> table = MakeTable();
  TRptDataSets list{table.get()};
  TRptEvaluator e;
  e.SetDataSetsList(&list);
  String text = kCondition;
  StripExpressionComments(text);
  e.Prepare(NormalizeExpression(text, u';'));
  double seconds = 0;
  int64_t matched = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (table->First(); !table->Eof(); table->Next()) {
      const TRptEvResult r = e.Value();
      matched += r.Kind == resBool && r.booResult;
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    seconds += s;
    state.SetIterationTime(s);
  }
  benchmark::DoNotOptimize(matched);
  state.counters["evals_per_s"] = seconds > 0 ? double(kRows) * double(state.iterations()) / seconds : 0;
  state.counters["matched"] = double(matched) / double(state.iterations());
}

BENCHMARK(BM_RptConditionOverRows)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

int Register() {
  nx_bench::AddRatio({"report expressions", "10-term condition over 1,000,000 rows: evaluations per second",
                      nx_bench::TRatioRow::kValue, "BM_RptConditionOverRows/iterations:2/manual_time", "",
                      "evals_per_s", 1, "-"});
  return 0;
}
const int kRegistered = Register();

}  // namespace

NX_BENCH_MAIN("Report expressions")
