// Bulk inserts through the SQLite wrapper (TSQLite3Database/TSQLite3Statement over the
// library loaded at run time) against the same work on SQLite's C interface linked
// directly, in the same run: each iteration creates a new database file, inserts 100,000
// rows (a 64-bit integer, a text and a double) in one transaction with one prepared
// statement bound, stepped and reset per row, commits and closes. The closing line prints
// the wrapper's overhead as a time ratio.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "adopted/sqlite3/SQLite3DB.h"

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

// A database file of the benchmark's own, removed (with its journal) before each use.
std::string FreshFile(const char* AName) {
  static const nx_bench::TTempDir dir("nx_bench_sqlite");
  const std::filesystem::path& folder = dir.Path();
  std::string file = (folder / AName).string();
  std::filesystem::remove(file);
  std::filesystem::remove(file + "-journal");
  return file;
}

const char16_t kCreate[] = u"CREATE TABLE t (id INTEGER, name TEXT, amount DOUBLE)";
const char16_t kInsert[] = u"INSERT INTO t (id, name, amount) VALUES (?, ?, ?)";

void BM_WrapperInsert(benchmark::State& state) {
  const std::vector<String>& texts = Texts();
  for (auto _ : state) {
    TSQLite3Database db;
    db.SetFileName(Utf8ToString(FreshFile("wrapper.db")));
    db.Open();
    db.SetSynchronous(sqsmOff);
    db.ExecSQL(kCreate);
    db.BeginTransaction(sqttDeferred);
    auto stmt = db.CreateStatement(kInsert);
    for (int i = 0; i < kRows; ++i) {
      stmt->BindInt64(1, i);
      stmt->BindText(2, texts[static_cast<size_t>(i)]);
      stmt->BindDouble(3, i * 0.01);
      stmt->Step();
      stmt->Reset();
    }
    stmt.reset();
    db.CommitTransaction();
    db.Close();
  }
  state.counters["rows"] = kRows;
}
BENCHMARK(BM_WrapperInsert)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);

void BM_CApiInsert(benchmark::State& state) {
  const std::vector<String>& texts = Texts();
  for (auto _ : state) {
    sqlite3* db = nullptr;
    if (sqlite3_open(FreshFile("capi.db").c_str(), &db) != SQLITE_OK) {
      state.SkipWithError("open failed");
      return;
    }
    sqlite3_exec(db, "PRAGMA synchronous = 0", nullptr, nullptr, nullptr);
    sqlite3_stmt* create = nullptr;
    sqlite3_prepare16_v2(db, kCreate, -1, &create, nullptr);
    sqlite3_step(create);
    sqlite3_finalize(create);
    sqlite3_exec(db, "BEGIN DEFERRED TRANSACTION", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t (id, name, amount) VALUES (?, ?, ?)\r\n", -1, &stmt, nullptr);
    for (int i = 0; i < kRows; ++i) {
      const String& text = texts[static_cast<size_t>(i)];
      sqlite3_bind_int64(stmt, 1, i);
      sqlite3_bind_text16(stmt, 2, text.data(), static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
      sqlite3_bind_double(stmt, 3, i * 0.01);
      if (sqlite3_step(stmt) != SQLITE_DONE) state.SkipWithError("step failed");
      sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "COMMIT TRANSACTION", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  state.counters["rows"] = kRows;
}
BENCHMARK(BM_CApiInsert)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);

int Register() {
  nx_bench::AddRatio({"sqlite", std::to_string(kRows) + " inserts in one transaction, wrapper / C API",
                      nx_bench::TRatioRow::kTime, "BM_WrapperInsert/min_warmup_time:0.500",
                      "BM_CApiInsert/min_warmup_time:0.500", "", 1, "<= 1.2"});
  return 0;
}
const int kRegistered = Register();

}  // namespace

NX_BENCH_MAIN("SQLite")
