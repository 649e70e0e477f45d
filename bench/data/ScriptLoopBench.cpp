// The script engine's run speed: a PascalScript loop of 1,000,000 iterations, each of two
// statements (an add-assignment and an if), compiled once and run in the timed loop;
// reported as statements per second. Beside it the same loop in Lua 5.4 (the embedded
// interpreter such systems are compared with: compiled once, run in the timed loop), and
// the same work as a C++ loop over Variants, the floor the interpreter's per-statement
// cost stands on.
#include <lua.hpp>

#include <string>

#include "adopted/script/sx_iilparser.h"
#include "adopted/script/sx_ilibrary.h"
#include "adopted/script/sx_itools.h"
#include "bench/BenchSupport.h"

namespace {

using nx_bench::TRatioRow;

constexpr double kIterations = 1000000;
constexpr double kStatementsPerRun = 2 * kIterations + 2;

const char16_t* const kSource =
    u"var i, sum: Integer;\r\n"
    u"begin\r\n"
    u"  sum := 0;\r\n"
    u"  for i := 1 to 1000000 do begin\r\n"
    u"    sum := sum + i;\r\n"
    u"    if sum > 1000000000 then sum := sum - 1000000000;\r\n"
    u"  end;\r\n"
    u"end.";

void BM_ScriptLoop(benchmark::State& state) {
  sxILParserUnitInitialization();
  RegisterLanguageGrammarFile(u"PascalScript", Utf8ToString(NX_SCRIPT_GRAMMAR_DIR "/PascalScript.xml"));
  TsxScript script;
  RegisterBasicLibrary(&script);
  script.Lines()->SetText(kSource);
  if (!script.Compile()) {
    state.SkipWithError("compile failed");
    return;
  }
  script.Execute();  // warm-up and check
  if (script.GetVariables(u"sum").AsInt64() != 500000500000LL % 1000000000LL) {
    state.SkipWithError("wrong result");
    return;
  }
  for (auto _ : state) script.Execute();
  state.counters["statements_per_s"] =
      benchmark::Counter(kStatementsPerRun * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

const char* const kLuaSource =
    "local sum = 0\n"
    "for i = 1, 1000000 do\n"
    "  sum = sum + i\n"
    "  if sum > 1000000000 then sum = sum - 1000000000 end\n"
    "end\n"
    "return sum\n";

void BM_LuaLoop(benchmark::State& state) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  if (luaL_loadstring(L, kLuaSource) != LUA_OK) {
    state.SkipWithError("compile failed");
    lua_close(L);
    return;
  }
  const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
  auto run = [&] {
    lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
    lua_call(L, 0, 1);
    const lua_Integer r = lua_tointeger(L, -1);
    lua_pop(L, 1);
    return r;
  };
  if (run() != 500000500000LL % 1000000000LL) {  // warm-up and check
    state.SkipWithError("wrong result");
  } else {
    for (auto _ : state) benchmark::DoNotOptimize(run());
    state.counters["statements_per_s"] =
        benchmark::Counter(kStatementsPerRun * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  }
  lua_close(L);
}

void BM_VariantLoop(benchmark::State& state) {
  for (auto _ : state) {
    Variant sum(0);
    for (int i = 1; i <= 1000000; ++i) {
      sum = VarBinaryOp(sum, Variant(i), TVarOp::opAdd);
      if (VarCompareOp(sum, Variant(1000000000), TVarOp::opCmpGT))
        sum = VarBinaryOp(sum, Variant(1000000000), TVarOp::opSubtract);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["statements_per_s"] =
      benchmark::Counter(kStatementsPerRun * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

int Register() {
  benchmark::RegisterBenchmark("Nx/Script/Loop1M", BM_ScriptLoop)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Lua/Loop1M", BM_LuaLoop)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Variant/Loop1M", BM_VariantLoop)->Unit(benchmark::kMillisecond);
  nx_bench::AddRatio({"script", "PascalScript loop of 1,000,000 iterations, statements per second", TRatioRow::kValue,
                      "Nx/Script/Loop1M", "", "statements_per_s", 1, "-"});
  nx_bench::AddRatio({"script", "the same loop / Lua 5.4", TRatioRow::kTime, "Nx/Script/Loop1M", "Lua/Loop1M", "",
                      1, "<= 5.0"});
  nx_bench::AddRatio({"script", "the same loop / C++ over Variants", TRatioRow::kTime, "Nx/Script/Loop1M",
                      "Variant/Loop1M", "", 1, "-"});
  return 0;
}
const int kRegistered = Register();

}  // namespace

NX_BENCH_MAIN("Script loop")
