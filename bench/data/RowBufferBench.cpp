// Row buffers: writing 100,000 rows (an id string, an integer, a double, an Int64) into
// a multi-row buffer, sending it with its structure through the wire writer, loading it
// into another buffer and reading every value back; against a plain memcpy packing of the
// same values into one byte array (each row: the string's length and characters, then the
// three numbers) and unpacking them again. Both sides produce the bytes and give back
// every value; the ratio is our time over the packing's.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "base/lib/Core/backend/commands/iTCPComm.h"
#include "base/lib/Core/backend/commands/uRowBuffer.h"
#include "bench/BenchSupport.h"
#include "platform/runtime/OwnedPtr.h"

namespace {

constexpr int kRows = 100000;

struct TRowValues {
  String fId;
  Integer fQty;
  double fPrice;
  Int64 fBig;
};

std::vector<TRowValues> MakeRows() {
  std::vector<TRowValues> rows;
  for (int i = 0; i < kRows; ++i)
    rows.push_back({u"OBJ" + IntToStr(i), i, i * 0.25, Int64(i) << 20});
  return rows;
}

// Sums the values read back, so that neither side can skip them.
int64_t RunOurs(const std::vector<TRowValues>& ARows) {
  TOwnedPtr<TNxMultiRowsBuffer> out = NxCreateOwned<TNxMultiRowsBuffer>();
  TNxRowBufferStructure* s = out->Structure();
  s->BeginUpdate();
  s->AddNewField()->Init(u"ID", dtString, 10);
  s->AddNewField()->Init(u"QTY", dtInteger, 0);
  s->AddNewField()->Init(u"PRICE", dtFloat, 0);
  s->AddNewField()->Init(u"BIG", dtInt64, 0);
  s->CalculateRecordSize();
  s->EndUpdate();
  out->GuessRowsCount(kRows);
  for (const TRowValues& r : ARows) {
    out->NewRow();
    out->SetStrData(0, r.fId);
    out->SetIntData(1, r.fQty);
    out->SetFloatData(2, r.fPrice);
    out->SetIntData(3, r.fBig);
  }
  TBytes frame;
  TIntfPtr<INxTCPWriter> writer(new TNxWireWriter([&frame](const TBytes& f) { frame = f; }));
  out->NetSaveS(writer);
  writer->Send();
  TOwnedPtr<TNxMultiRowsBuffer> in = NxCreateOwned<TNxMultiRowsBuffer>();
  TIntfPtr<TNxWireReader> reader = TNxWireReader::OverFrame(std::move(frame));
  reader->BeginRead();
  in->NetLoad(TIntfPtr<INxTCPReader>(reader.get()));
  int64_t sum = 0;
  in->Each([&sum](TNxCustomRowBuffer* b) {
    sum += Integer(b->GetStrData(0).size()) + b->GetIntData(1) + int64_t(b->GetFloatData(2)) + b->GetInt64Data(3);
  });
  return sum;
}

int64_t RunPacking(const std::vector<TRowValues>& ARows) {
  TBytes bytes;
  auto put = [&bytes](const void* p, size_t n) {
    const size_t at = bytes.size();
    bytes.resize(at + n);
    std::memcpy(bytes.data() + at, p, n);
  };
  const int32_t count = kRows;
  put(&count, 4);
  for (const TRowValues& r : ARows) {
    const int32_t length = int32_t(r.fId.size() * 2);
    put(&length, 4);
    put(r.fId.data(), size_t(length));
    put(&r.fQty, 4);
    put(&r.fPrice, 8);
    put(&r.fBig, 8);
  }
  int64_t sum = 0;
  size_t at = 0;
  auto take = [&bytes, &at](void* p, size_t n) {
    std::memcpy(p, bytes.data() + at, n);
    at += n;
  };
  int32_t rows = 0;
  take(&rows, 4);
  for (int32_t i = 0; i < rows; ++i) {
    int32_t length = 0;
    take(&length, 4);
    String id(size_t(length / 2), u'\0');
    take(id.data(), size_t(length));
    Integer qty;
    double price;
    Int64 big;
    take(&qty, 4);
    take(&price, 8);
    take(&big, 8);
    sum += Integer(id.size()) + qty + int64_t(price) + big;
  }
  return sum;
}

void BM_RowBufferWriteRead(benchmark::State& state) {
  const std::vector<TRowValues> rows = MakeRows();
  const int64_t expected = RunPacking(rows);
  if (RunOurs(rows) != expected) state.SkipWithError("the two sides read different values");
  double ours = 0, theirs = 0;
  bool oursFirst = true;
  for (auto _ : state) {
    double tOurs = 0, tPack = 0;
    for (int side = 0; side < 2; ++side) {
      const bool runOurs = (side == 0) == oursFirst;
      const double t0 = nx_bench::ThreadCpuSeconds();
      const int64_t sum = runOurs ? RunOurs(rows) : RunPacking(rows);
      const double dt = nx_bench::ThreadCpuSeconds() - t0;
      benchmark::DoNotOptimize(sum);
      (runOurs ? tOurs : tPack) = dt;
    }
    oursFirst = !oursFirst;
    ours += tOurs;
    theirs += tPack;
    state.SetIterationTime(tOurs);
  }
  state.counters["packing_s"] = theirs;
  state.counters["ours_s"] = ours;
  state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
  state.SetItemsProcessed(state.iterations() * int64_t(kRows));
}

BENCHMARK(BM_RowBufferWriteRead)->UseManualTime()->MinWarmUpTime(0.2)->Unit(benchmark::kMillisecond);

int Register() {
  nx_bench::AddRatio({"row buffer", "write + wire + read 100,000 rows / memcpy packing", nx_bench::TRatioRow::kValue,
                      "BM_RowBufferWriteRead/min_warmup_time:0.200/manual_time", "", "ratio", 1, "<= 2.0"});
  return 0;
}
const int kRegistered = Register();

}  // namespace

NX_BENCH_MAIN("Row buffers")
