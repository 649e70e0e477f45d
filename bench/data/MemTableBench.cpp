// The in-memory table: loading 1,000,000 rows (an integer key and the row number) and
// sorting them on the key, against std::stable_sort over a vector of the same values.
// Both sides run in each iteration, in alternating order; "ratio" is our summed time
// over the vector's. A second pair times the sort alone on a table in creation order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "adopted/nal/mt/MtMemDS.h"
#include "bench/BenchSupport.h"
#include "platform/runtime/OwnedPtr.h"

namespace {

constexpr int kRows = 1000000;

struct TRow {
  Integer Key;
  Integer Id;
};

std::vector<Integer> Keys() {
  std::vector<Integer> r(kRows);
  for (int i = 0; i < kRows; ++i) r[static_cast<size_t>(i)] = Integer((i * 2654435761u) % 100003u);  // ties on purpose
  return r;
}

TOwnedPtr<TMtMemoryData> LoadTable(const std::vector<Integer>& AKeys) {
  TOwnedPtr<TMtMemoryData> t(NxCreate<TMtMemoryData>(nullptr));
  t->FieldDefs().Add(u"K", ftInteger);
  t->FieldDefs().Add(u"ID", ftInteger);
  t->Open();
  t->SetCapacity(kRows);
  TField* key = t->FieldByName(u"K");
  TField* id = t->FieldByName(u"ID");
  for (int i = 0; i < kRows; ++i) {
    t->Append();
    key->SetAsInteger(AKeys[static_cast<size_t>(i)]);
    id->SetAsInteger(i);
    t->Post();
  }
  return t;
}

Integer OursLoadAndSort(const std::vector<Integer>& AKeys) {
  TOwnedPtr<TMtMemoryData> t = LoadTable(AKeys);
  t->SortOnFields(u"K", false, false);
  t->First();
  return t->FieldByName(u"ID")->AsInteger();
}

Integer PeerLoadAndSort(const std::vector<Integer>& AKeys) {
  std::vector<TRow> rows;
  rows.reserve(kRows);
  for (int i = 0; i < kRows; ++i) rows.push_back({AKeys[static_cast<size_t>(i)], i});
  std::stable_sort(rows.begin(), rows.end(), [](const TRow& a, const TRow& b) { return a.Key < b.Key; });
  return rows.front().Id;
}

// The thread's CPU seconds of the work.
template <class F>
double Seconds(F&& AWork) {
  const double t0 = nx_bench::ThreadCpuSeconds();
  AWork();
  return nx_bench::ThreadCpuSeconds() - t0;
}

void BM_MemTableLoadAndSort(benchmark::State& state) {
  const std::vector<Integer> keys = Keys();
  Integer first = 0;
  benchmark::DoNotOptimize(first = PeerLoadAndSort(keys));
  // Warm-up of our side too, so that neither side pays the first touch of its memory.
  if (OursLoadAndSort(keys) != first) state.SkipWithError("different first row");
  double ours = 0, theirs = 0;
  bool oursFirst = true;
  for (auto _ : state) {
    double tOurs = 0, tPeer = 0;
    for (int side = 0; side < 2; ++side) {
      if ((side == 0) == oursFirst) {
        tOurs = Seconds([&] {
          if (OursLoadAndSort(keys) != first) state.SkipWithError("different first row");
        });
      } else {
        tPeer = Seconds([&] { benchmark::DoNotOptimize(PeerLoadAndSort(keys)); });
      }
    }
    oursFirst = !oursFirst;
    ours += tOurs;
    theirs += tPeer;
    state.SetIterationTime(tOurs);
  }
  state.counters["std_s"] = theirs;
  state.counters["ours_s"] = ours;
  state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}

void BM_MemTableSort(benchmark::State& state) {
  const std::vector<Integer> keys = Keys();
  TOwnedPtr<TMtMemoryData> t = LoadTable(keys);
  std::vector<TRow> base;
  for (int i = 0; i < kRows; ++i) base.push_back({keys[static_cast<size_t>(i)], i});
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    t->SortOnFields(u"", false, false);  // back to creation order, untimed
    const double tOurs = Seconds([&] { t->SortOnFields(u"K", false, false); });
    std::vector<TRow> rows = base;
    const double tPeer = Seconds([&] {
      std::stable_sort(rows.begin(), rows.end(), [](const TRow& a, const TRow& b) { return a.Key < b.Key; });
    });
    benchmark::DoNotOptimize(rows.data());
    ours += tOurs;
    theirs += tPeer;
    state.SetIterationTime(tOurs);
  }
  state.counters["std_s"] = theirs;
  state.counters["ours_s"] = ours;
  state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}

BENCHMARK(BM_MemTableLoadAndSort)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemTableSort)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

int Register() {
  nx_bench::AddRatio({"in-memory table", "load + sort 1,000,000 rows / std::stable_sort", nx_bench::TRatioRow::kValue,
                      "BM_MemTableLoadAndSort/iterations:2/manual_time", "", "ratio", 1, "<= 8.0"});
  nx_bench::AddRatio({"in-memory table", "sort 1,000,000 rows / std::stable_sort", nx_bench::TRatioRow::kValue,
                      "BM_MemTableSort/iterations:2/manual_time", "", "ratio", 1, "<= 3.0"});
  return 0;
}
const int kRegistered = Register();

}  // namespace

NX_BENCH_MAIN("In-memory table")
