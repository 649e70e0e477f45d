// The in-memory table: loading 1,000,000 rows (an integer key and the row number) and
// sorting them on the key, against std::stable_sort over a vector of the same values.
// Both sides run in each iteration, in alternating order; "ratio" is our summed time
// over the vector's. A second pair times the sort alone on a table in creation order. A
// third compares the table with the least work of its own layout (see BareLoadAndSort).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "adopted/nal/mt/MtMemDS.h"
#include "bench/BenchSupport.h"
#include "platform/classes/Dictionaries.h"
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

// The least work of the table's layout: the same rows kept as the table keeps them, without
// the data set's road to them — each row a block of the table's row object size and a block
// of its values (the table's record size), each from a pool of its own, both zeroed, the key
// and the number written into the values, the rows listed by pointer in the order they came,
// then the list sorted on the key (stable) and the pools freed. A vector of 8-byte rows
// touches 8 MB; this layout touches the table's bytes per row, as the table must.
struct TBareRow {
  Byte* Values;
};

Integer BareLoadAndSort(const std::vector<Integer>& AKeys, size_t ARowSize, size_t AValueSize) {
  nx_detail::TNodePool rowPool, valuePool;
  std::vector<TBareRow*> rows;
  rows.reserve(kRows);
  for (int i = 0; i < kRows; ++i) {
    auto* row = static_cast<TBareRow*>(rowPool.Take(ARowSize));
    std::memset(static_cast<void*>(row), 0, ARowSize);
    row->Values = static_cast<Byte*>(valuePool.Take(AValueSize));
    std::memset(row->Values, 0, AValueSize);
    std::memcpy(row->Values, &AKeys[static_cast<size_t>(i)], sizeof(Integer));
    std::memcpy(row->Values + sizeof(Integer), &i, sizeof(Integer));
    rows.push_back(row);
  }
  // The sort reads each row's key once, into a list of keys and rows it sorts as the vector
  // of 8-byte rows is sorted, and puts the rows back in that order.
  struct TKeyed {
    Integer Key;
    TBareRow* Row;
  };
  std::vector<TKeyed> keyed;
  keyed.reserve(kRows);
  for (TBareRow* r : rows) {
    Integer k;
    std::memcpy(&k, r->Values, sizeof k);
    keyed.push_back({k, r});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const TKeyed& a, const TKeyed& b) { return a.Key < b.Key; });
  for (size_t i = 0; i < keyed.size(); ++i) rows[i] = keyed[i].Row;
  Integer first;
  std::memcpy(&first, rows.front()->Values + sizeof(Integer), sizeof first);
  return first;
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

// Ours against the least work of the table's layout, in alternating order; the layout's
// own cost against the vector of 8-byte rows comes out of the same run.
void BM_MemTableLoadAndSortBare(benchmark::State& state) {
  const std::vector<Integer> keys = Keys();
  size_t valueSize = 0;
  {
    TOwnedPtr<TMtMemoryData> t = LoadTable(std::vector<Integer>(keys.begin(), keys.begin() + 1));
    valueSize = static_cast<size_t>(std::max<Integer>(t->RecordSize(), 1));
  }
  const size_t rowSize = std::max(sizeof(TMemoryRecord), sizeof(TBareRow));
  const Integer first = PeerLoadAndSort(keys);
  if (BareLoadAndSort(keys, rowSize, valueSize) != first || OursLoadAndSort(keys) != first)
    state.SkipWithError("different first row");
  double ours = 0, bare = 0, vec = 0;
  bool oursFirst = true;
  for (auto _ : state) {
    double tOurs = 0, tBare = 0;
    for (int side = 0; side < 2; ++side) {
      if ((side == 0) == oursFirst)
        tOurs = Seconds([&] { benchmark::DoNotOptimize(OursLoadAndSort(keys)); });
      else
        tBare = Seconds([&] { benchmark::DoNotOptimize(BareLoadAndSort(keys, rowSize, valueSize)); });
    }
    const double tVec = Seconds([&] { benchmark::DoNotOptimize(PeerLoadAndSort(keys)); });
    oursFirst = !oursFirst;
    ours += tOurs;
    bare += tBare;
    vec += tVec;
    state.SetIterationTime(tOurs);
  }
  state.counters["bare_s"] = bare;
  state.counters["ours_s"] = ours;
  state.counters["ratio"] = bare > 0 ? ours / bare : 0;
  state.counters["bare_per_std"] = vec > 0 ? bare / vec : 0;
  state.counters["row_bytes"] = static_cast<double>(rowSize + valueSize);
}

BENCHMARK(BM_MemTableLoadAndSort)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemTableSort)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemTableLoadAndSortBare)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

int Register() {
  nx_bench::AddRatio({"in-memory table", "load + sort 1,000,000 rows / std::stable_sort", nx_bench::TRatioRow::kValue,
                      "BM_MemTableLoadAndSort/iterations:2/manual_time", "", "ratio", 1, "<= 8.0"});
  nx_bench::AddRatio({"in-memory table", "sort 1,000,000 rows / std::stable_sort", nx_bench::TRatioRow::kValue,
                      "BM_MemTableSort/iterations:2/manual_time", "", "ratio", 1, "<= 3.0"});
  nx_bench::AddRatio({"in-memory table",
                      "load + sort 1,000,000 rows / the same rows kept bare in the table's layout (least work)",
                      nx_bench::TRatioRow::kValue, "BM_MemTableLoadAndSortBare/iterations:2/manual_time", "", "ratio",
                      1, "-"});
  nx_bench::AddRatio({"in-memory table", "the table's layout kept bare, load + sort / std::stable_sort",
                      nx_bench::TRatioRow::kValue, "BM_MemTableLoadAndSortBare/iterations:2/manual_time", "",
                      "bare_per_std", 1, "-"});
  nx_bench::AddRatio({"in-memory table", "bytes per row in the table's layout (row object and values)",
                      nx_bench::TRatioRow::kValue, "BM_MemTableLoadAndSortBare/iterations:2/manual_time", "",
                      "row_bytes", 1, "-"});
  return 0;
}
const int kRegistered = Register();

}  // namespace

NX_BENCH_MAIN("In-memory table")
