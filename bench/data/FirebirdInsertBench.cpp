// Bulk inserts on Firebird's embedded engine through the backend's SQL command
// (TNxFbSQLCommand: ":NAME" parameters bound from an input row buffer) against the same
// work on the client library's C interface with a hand-filled XSQLDA, in the same run:
// each iteration inserts 100,000 rows (a 64-bit integer, a text and a double) in one
// transaction with one prepared statement and commits. Emptying the table between
// iterations is not timed, and its garbage is collected there, by the emptying's own
// count (the engine's garbage collector thread, its default, would still be collecting
// during the next timed iteration and take turns with it on the engine's locks). The
// closing line prints the wrapper's overhead as a time ratio.
// An iteration's time is mostly the engine's: writing its pages costs the calling thread
// kernel time that swings with what the disk is doing meanwhile (on a busy machine one
// run of either side takes anywhere from 0.6 to 1.3 s). So the two sides take turns, in a
// random order, over six repetitions each: a side run whole before the other would meet
// another stretch of the disk's load and carry it in the ratio.
#include <benchmark/benchmark.h>
#include <ibase.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "adopted/firebird/FbSQLSession.h"
#include "base/lib/Core/backend/commands/uRowBuffer.h"
#include "bench/BenchSupport.h"
#include "platform/runtime/OwnedPtr.h"

namespace {

constexpr int kRows = 100000;

const std::vector<String>& Texts() {
  static const std::vector<String> texts = [] {
    std::vector<String> r;
    r.reserve(kRows);
    for (int i = 0; i < kRows; ++i) r.push_back(u"Úhrada faktúry č. " + IntToStr(i) + u" – Žilina");
    return r;
  }();
  return texts;
}

// The engine's folders (configuration, locks, temporary files) and the database, in a
// folder of the benchmark's own; set before the library's first call.
struct TEngine {
  nx_bench::TTempDir fDir{"nx_bench_firebird"};
  TFbDatabase fDb;
  TEngine() {
    namespace fs = std::filesystem;
    const fs::path root = fDir.Path();
    fs::create_directories(root / "lock");
    fs::create_directories(root / "tmp");
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu/firebird/3.0", "/usr/lib/aarch64-linux-gnu/firebird/3.0",
                            "/usr/lib/firebird/3.0"})
      if (fs::exists(fs::path(dir) / "plugins")) {
        for (const char* name : {"plugins", "intl", "firebird.msg"}) fs::create_symlink(fs::path(dir) / name, root / name);
        break;
      }
    FILE* conf = std::fopen((root / "firebird.conf").c_str(), "w");
    if (conf) {
      // Garbage is collected by the reader that meets it (Empty's count).
      std::fputs("Providers = Engine12\nGCPolicy = cooperative\n", conf);
      std::fclose(conf);
    }
    setenv("FIREBIRD", root.c_str(), 1);
    setenv("FIREBIRD_LOCK", (root / "lock").c_str(), 1);
    setenv("FIREBIRD_TMP", (root / "tmp").c_str(), 1);
    TFbConnectParams p;
    p.Database = Utf8ToString((root / "bench.fdb").string());
    fDb.Create(p);
    fDb.ExecSQL(u"CREATE TABLE T (ID BIGINT, NAME VARCHAR(60), AMOUNT DOUBLE PRECISION)");
  }
  ~TEngine() {
    try {
      fDb.Drop();
    } catch (...) {
    }
    fb_shutdown(0, fb_shutrsn_exit_called);
  }
  void Empty() {
    fDb.ExecSQL(u"DELETE FROM T");
    TFbStatement count(&fDb, u"SELECT COUNT(*) FROM T");  // the garbage of the delete is collected here
    count.Execute();
    while (count.Fetch()) {
    }
  }
};

TEngine& Engine() {
  static TEngine engine;
  return engine;
}

void BM_WrapperInsert(benchmark::State& state) {
  const std::vector<String>& texts = Texts();
  TEngine& e = Engine();
  for (auto _ : state) {
    state.PauseTiming();
    e.Empty();
    state.ResumeTiming();
    TNxFbDBConnection connection(&e.fDb);
    connection.StartTransaction(taReadCommited);
    TIntfPtr<INxSQLCommand> insert(new TNxFbSQLCommand(&e.fDb, u"INSERT INTO T (ID, NAME, AMOUNT) VALUES (:ID, :NAME, :AMOUNT)"));
    TOwnedPtr<TNxInputRowBuffer> params(NxCreate<TNxInputRowBuffer>());
    const Integer id = params->NewInt64Data(u"ID", 0);
    const Integer name = params->NewStrData(u"NAME", String(60, u' '));
    const Integer amount = params->NewFloatData(u"AMOUNT", 0);
    for (int i = 0; i < kRows; ++i) {
      params->SetIntDataN(id, Maybe::Just(Int64(i)));
      params->SetStrDataN(name, Maybe::Just(texts[size_t(i)]));
      params->SetFloatDataN(amount, Maybe::Just(i * 0.01));
      insert->Insert(params.get());
    }
    insert = nullptr;
    connection.Commit();
  }
  state.counters["rows"] = kRows;
}
BENCHMARK(BM_WrapperInsert)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);

void BM_CApiInsert(benchmark::State& state) {
  const std::vector<String>& texts = Texts();
  TEngine& e = Engine();
  for (auto _ : state) {
    state.PauseTiming();
    e.Empty();
    state.ResumeTiming();
    ISC_STATUS_ARRAY status;
    isc_tr_handle tr = 0;
    static char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
    isc_start_transaction(status, &tr, 1, e.fDb.Handle(), unsigned(sizeof(tpb)), tpb);
    isc_stmt_handle stmt = 0;
    isc_dsql_allocate_statement(status, e.fDb.Handle(), &stmt);
    isc_dsql_prepare(status, &tr, &stmt, 0, "INSERT INTO T (ID, NAME, AMOUNT) VALUES (?, ?, ?)", SQL_DIALECT_V6, nullptr);
    XSQLDA* in = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(3)));
    in->version = SQLDA_VERSION1;
    in->sqln = 3;
    isc_dsql_describe_bind(status, &stmt, SQL_DIALECT_V6, in);
    ISC_INT64 idValue = 0;
    char nameValue[2 + 240];
    double amountValue = 0;
    short nulls[3] = {0, 0, 0};
    in->sqlvar[0].sqltype = SQL_INT64 + 1;
    in->sqlvar[0].sqlscale = 0;
    in->sqlvar[0].sqllen = sizeof(idValue);
    in->sqlvar[0].sqldata = reinterpret_cast<char*>(&idValue);
    in->sqlvar[1].sqltype = SQL_VARYING + 1;
    in->sqlvar[1].sqldata = nameValue;
    in->sqlvar[2].sqltype = SQL_DOUBLE + 1;
    in->sqlvar[2].sqllen = sizeof(amountValue);
    in->sqlvar[2].sqldata = reinterpret_cast<char*>(&amountValue);
    for (int v = 0; v < 3; ++v) in->sqlvar[v].sqlind = &nulls[v];
    for (int i = 0; i < kRows; ++i) {
      idValue = i;
      const std::string text = StringToUtf8(texts[size_t(i)]);
      const unsigned short len = static_cast<unsigned short>(text.size());
      std::memcpy(nameValue, &len, 2);
      std::memcpy(nameValue + 2, text.data(), len);
      in->sqlvar[1].sqllen = short(len);
      amountValue = i * 0.01;
      if (isc_dsql_execute(status, &tr, &stmt, SQL_DIALECT_V6, in)) state.SkipWithError("execute failed");
    }
    isc_dsql_free_statement(status, &stmt, DSQL_drop);
    std::free(in);
    isc_commit_transaction(status, &tr);
  }
  state.counters["rows"] = kRows;
}
BENCHMARK(BM_CApiInsert)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);

int Register() {
  nx_bench::AddRatio({"firebird", std::to_string(kRows) + " inserts in one transaction, wrapper / C API (embedded)",
                      nx_bench::TRatioRow::kTime, "BM_WrapperInsert/min_warmup_time:0.500",
                      "BM_CApiInsert/min_warmup_time:0.500", "", 1, "<= 1.1"});
  return 0;
}
const int kRegistered = Register();

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  bool repetitionsGiven = false;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0) repetitionsGiven = true;
  // Before the command line's own arguments, which may say otherwise.
  static char interleaving[] = "--benchmark_enable_random_interleaving=true";
  static char repetitions[] = "--benchmark_repetitions=6";
  args.insert(args.begin() + 1, interleaving);
  if (!repetitionsGiven) args.insert(args.begin() + 2, repetitions);
  return nx_bench::Main(static_cast<int>(args.size()), args.data(), "Firebird");
}
