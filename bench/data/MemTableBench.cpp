// The in-memory table: loading 1,000,000 rows (an integer key and the row number) and
// sorting them on the key, against std::stable_sort over a vector of the same values.
// Both sides run in each iteration, in alternating order; "ratio" is our summed time
// over the vector's. A second pair times the sort alone on a table in creation order. A
// third compares the table with the least work of its own layout (see BareLoadAndSort), a
// fourth with the least work of any data set loaded through the same road (TLeastDataSet).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "adopted/nal/mt/MtMemDS.h"
#include "bench/BenchSupport.h"
#include "platform/classes/Dictionaries.h"
#include "platform/data/DB.h"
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

// The least work of a data set: the same road of the data set for each row (Append, the
// field writes, Post, with their states, buffers and events), but the rows kept as bytes in
// one flat array (per data field a flag and its value), a row's bookmark its place there,
// and nothing else — no row objects, identities, blobs, variants or filters. What a million
// rows through the data set's road cost at the least, whatever keeps them.
class TLeastDataSet : public TDataSet {
 public:
  using TDataSet::TDataSet;

  void SetCapacity(Integer ARows) { fRows.reserve(static_cast<size_t>(ARows) * fWidth); }
  // Sorts the rows on AField's value (stable), as the table's sort does, and goes first.
  void SortOn(TField* AField) {
    const size_t ofs = fOffsets[static_cast<size_t>(AField->FieldNo() - 1)];
    const size_t count = RowCount();
    struct TKeyed {
      Integer Key;
      Integer Row;
    };
    std::vector<TKeyed> keyed(count);
    for (size_t i = 0; i < count; ++i) {
      Integer k;
      std::memcpy(&k, &fRows[i * fWidth + ofs + 1], sizeof k);
      keyed[i] = {k, static_cast<Integer>(i)};
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const TKeyed& a, const TKeyed& b) { return a.Key < b.Key; });
    std::vector<Byte> sorted(fRows.size());
    for (size_t i = 0; i < count; ++i)
      std::memcpy(&sorted[i * fWidth], &fRows[static_cast<size_t>(keyed[i].Row) * fWidth], fWidth);
    fRows.swap(sorted);
    First();
  }

  bool GetFieldData(TField* AField, void* ABuffer) override {
    TRecordBuffer rec = FieldBuffer();
    if (!rec || AField->FieldNo() <= 0) return false;
    const Byte* p = rec + fOffsets[static_cast<size_t>(AField->FieldNo() - 1)];
    if (!p[0]) return false;
    if (ABuffer) std::memcpy(ABuffer, p + 1, static_cast<size_t>(AField->DataSize()));
    return true;
  }
  void SetFieldData(TField* AField, const void* ABuffer) override {
    if (!IsEditMode(State())) DatabaseError(DBConsts::SNotEditing, this);
    TRecordBuffer rec = FieldBuffer();
    if (!rec || AField->FieldNo() <= 0) return;
    AField->Validate(ABuffer);
    Byte* p = rec + fOffsets[static_cast<size_t>(AField->FieldNo() - 1)];
    p[0] = ABuffer ? 1 : 0;
    if (ABuffer) std::memcpy(p + 1, ABuffer, static_cast<size_t>(AField->DataSize()));
    DataEvent(deFieldChange, reinterpret_cast<NativeInt>(AField));
  }

 protected:
  // A buffer: the row's bytes, then its place (4 bytes) and its bookmark flag.
  TRecordBuffer AllocRecordBuffer() override { return new Byte[fWidth + 5](); }
  void FreeRecordBuffer(TRecordBuffer& ABuffer) override {
    delete[] ABuffer;
    ABuffer = nullptr;
  }
  void GetBookmarkData(TRecordBuffer ABuffer, TBookmark& AData) override {
    AData.resize(4);
    std::memcpy(AData.data(), ABuffer + fWidth, 4);
  }
  void SetBookmarkData(TRecordBuffer ABuffer, const TBookmark& AData) override {
    if (AData.size() == 4) std::memcpy(ABuffer + fWidth, AData.data(), 4);
  }
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer ABuffer) override { return TBookmarkFlag(ABuffer[fWidth + 4]); }
  void SetBookmarkFlag(TRecordBuffer ABuffer, TBookmarkFlag AValue) override { ABuffer[fWidth + 4] = Byte(AValue); }
  void InternalInitFieldDefs() override {}
  void InternalOpen() override {
    if (DefaultFields()) CreateFields();
    BindFields(true);
    fOffsets.assign(static_cast<size_t>(FieldDefs().Count()), 0);
    fWidth = 0;
    for (TField* f : Fields())
      if (f->FieldNo() > 0) {
        fOffsets[static_cast<size_t>(f->FieldNo() - 1)] = fWidth;
        fWidth += 1 + static_cast<size_t>(f->DataSize());
      }
    SetBookmarkSize(4);
    fOpen = true;
    fPos = -1;
  }
  void InternalClose() override {
    fOpen = false;
    BindFields(false);
    if (DefaultFields()) DestroyFields();
  }
  bool IsCursorOpen() override { return fOpen; }
  void InternalFirst() override { fPos = -1; }
  void InternalLast() override { fPos = static_cast<Integer>(RowCount()); }
  void InternalGotoBookmark(const TBookmark& ABookmark) override {
    if (ABookmark.size() == 4) std::memcpy(&fPos, ABookmark.data(), 4);
  }
  void InternalSetToRecord(TRecordBuffer ABuffer) override { std::memcpy(&fPos, ABuffer + fWidth, 4); }
  void InternalInitRecord(TRecordBuffer ABuffer) override { std::memset(ABuffer, 0, fWidth); }
  TGetResult GetRecord(TRecordBuffer ABuffer, TGetMode AGetMode, bool ADoCheck) override {
    const Integer count = static_cast<Integer>(RowCount());
    if (AGetMode == gmNext) {
      if (fPos >= count - 1) return fPos = count, grEOF;
      ++fPos;
    } else if (AGetMode == gmPrior) {
      if (fPos <= 0) return fPos = -1, grBOF;
      --fPos;
    } else if (fPos < 0 || fPos >= count) {
      if (ADoCheck) DatabaseError(DBConsts::SNoDataFound, this);
      return grError;
    }
    std::memcpy(ABuffer, &fRows[static_cast<size_t>(fPos) * fWidth], fWidth);
    std::memcpy(ABuffer + fWidth, &fPos, 4);
    ABuffer[fWidth + 4] = Byte(bfCurrent);
    return grOK;
  }
  void InternalAddRecord(TRecordBuffer ABuffer, bool) override { Add(ABuffer); }
  void InternalPost() override {
    if (State() == dsEdit)
      std::memcpy(&fRows[static_cast<size_t>(fPos) * fWidth], ActiveBuffer(), fWidth);
    else
      Add(ActiveBuffer());
  }
  void InternalDelete() override {}
  Integer GetRecordCount() override { return static_cast<Integer>(RowCount()); }

 private:
  // The buffer the fields read and write: the active one while editing or on a row.
  TRecordBuffer FieldBuffer() { return IsEditMode(State()) || !IsEmpty() ? ActiveBuffer() : nullptr; }
  size_t RowCount() const { return fWidth ? fRows.size() / fWidth : 0; }
  // Rows are only appended: the road the load takes.
  void Add(TRecordBuffer ABuffer) {
    fRows.insert(fRows.end(), ABuffer, ABuffer + fWidth);
    fPos = static_cast<Integer>(RowCount()) - 1;
  }

  std::vector<Byte> fRows;
  std::vector<size_t> fOffsets;
  size_t fWidth = 0;
  Integer fPos = -1;
  bool fOpen = false;
};

// A million rows through the data set's road: Append, the two field writes, Post.
template <class TSet>
TOwnedPtr<TSet> Load(const std::vector<Integer>& AKeys) {
  TOwnedPtr<TSet> t(NxCreate<TSet>(nullptr));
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

TOwnedPtr<TMtMemoryData> LoadTable(const std::vector<Integer>& AKeys) { return Load<TMtMemoryData>(AKeys); }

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

Integer LeastLoadAndSort(const std::vector<Integer>& AKeys) {
  TOwnedPtr<TLeastDataSet> t = Load<TLeastDataSet>(AKeys);
  t->SortOn(t->FieldByName(u"K"));
  return t->FieldByName(u"ID")->AsInteger();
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

// Ours against a least work, in alternating order, with the vector of 8-byte rows after both
// in each iteration: the seconds of each side, summed over the iterations.
struct TThreeSides {
  double Ours = 0, Least = 0, Vector = 0;
};

template <class FLeast>
TThreeSides OursAgainstLeast(benchmark::State& state, const std::vector<Integer>& AKeys, FLeast&& ALeast) {
  TThreeSides r;
  bool oursFirst = true;
  for (auto _ : state) {
    double tOurs = 0, tLeast = 0;
    for (int side = 0; side < 2; ++side) {
      if ((side == 0) == oursFirst)
        tOurs = Seconds([&] { benchmark::DoNotOptimize(OursLoadAndSort(AKeys)); });
      else
        tLeast = Seconds([&] { benchmark::DoNotOptimize(ALeast()); });
    }
    const double tVec = Seconds([&] { benchmark::DoNotOptimize(PeerLoadAndSort(AKeys)); });
    oursFirst = !oursFirst;
    r.Ours += tOurs;
    r.Least += tLeast;
    r.Vector += tVec;
    state.SetIterationTime(tOurs);
  }
  return r;
}

// Ours against the least work of the table's layout; the layout's own cost against the
// vector comes out of the same run.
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
  const TThreeSides r = OursAgainstLeast(state, keys, [&] { return BareLoadAndSort(keys, rowSize, valueSize); });
  state.counters["bare_s"] = r.Least;
  state.counters["ours_s"] = r.Ours;
  state.counters["ratio"] = r.Least > 0 ? r.Ours / r.Least : 0;
  state.counters["bare_per_std"] = r.Vector > 0 ? r.Least / r.Vector : 0;
  state.counters["row_bytes"] = static_cast<double>(rowSize + valueSize);
}

// Ours against the least work of a data set loaded and sorted through the same road; that
// least work's own cost against the vector comes out of the same run.
void BM_MemTableLoadAndSortLeastDataSet(benchmark::State& state) {
  const std::vector<Integer> keys = Keys();
  const Integer first = PeerLoadAndSort(keys);
  if (LeastLoadAndSort(keys) != first || OursLoadAndSort(keys) != first) state.SkipWithError("different first row");
  const TThreeSides r = OursAgainstLeast(state, keys, [&] { return LeastLoadAndSort(keys); });
  state.counters["least_s"] = r.Least;
  state.counters["ours_s"] = r.Ours;
  state.counters["ratio"] = r.Least > 0 ? r.Ours / r.Least : 0;
  state.counters["least_per_std"] = r.Vector > 0 ? r.Least / r.Vector : 0;
}

BENCHMARK(BM_MemTableLoadAndSort)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemTableSort)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemTableLoadAndSortBare)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemTableLoadAndSortLeastDataSet)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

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
  nx_bench::AddRatio({"in-memory table",
                      "load + sort 1,000,000 rows / the least data set on the same road (least work)",
                      nx_bench::TRatioRow::kValue, "BM_MemTableLoadAndSortLeastDataSet/iterations:2/manual_time", "",
                      "ratio", 1, "<= 1.5"});
  nx_bench::AddRatio({"in-memory table", "the least data set, load + sort / std::stable_sort",
                      nx_bench::TRatioRow::kValue, "BM_MemTableLoadAndSortLeastDataSet/iterations:2/manual_time", "",
                      "least_per_std", 1, "-"});
  return 0;
}
const int kRegistered = Register();

}  // namespace

NX_BENCH_MAIN("In-memory table")
