// The hash set: inserting N values and looking up 2N (half of them present) with
// INxHashSet<T>, against std::unordered_set<T> doing the same work in the same
// iteration. Each side is timed on its own; the "ratio" counter is our time over the
// standard set's, summed over all measured iterations (after the warm-up); the times are
// the thread's CPU times.
#include <benchmark/benchmark.h>

#include <unordered_set>
#include <vector>

#include "bench/BenchSupport.h"
#include "nx/zud/containers/iGenericsCollectionsFactory.h"

namespace {

constexpr int kValues = 20000;

template <class T>
std::vector<T> MakeValues(int n, int offset);

template <>
std::vector<Integer> MakeValues<Integer>(int n, int offset) {
  std::vector<Integer> r;
  for (int i = 0; i < n; ++i) r.push_back(Integer((i + offset) * 2654435761u));
  return r;
}

template <>
std::vector<String> MakeValues<String>(int n, int offset) {
  std::vector<String> r;
  for (int i = 0; i < n; ++i) r.push_back(u"K" + IntToStr(i + offset) + u"-položka");
  return r;
}

template <class T>
size_t RunOurs(const std::vector<T>& ins, const std::vector<T>& probes) {
  auto s = CFxHashSetFactory<T>::New(0);
  for (const T& v : ins) s->Add(v);
  size_t hits = 0;
  for (const T& v : probes) hits += s->Contains(v);
  return hits;
}

template <class T>
size_t RunStd(const std::vector<T>& ins, const std::vector<T>& probes) {
  std::unordered_set<T> s;
  for (const T& v : ins) s.insert(v);
  size_t hits = 0;
  for (const T& v : probes) hits += s.count(v);
  return hits;
}

template <class T>
void BM_HashSetInsertLookup(benchmark::State& state) {
  const std::vector<T> ins = MakeValues<T>(kValues, 0);
  std::vector<T> probes = MakeValues<T>(kValues, 0);
  const std::vector<T> misses = MakeValues<T>(kValues, kValues);
  probes.insert(probes.end(), misses.begin(), misses.end());
  // Warm-up of both sides (caches, allocator) before anything is timed.
  benchmark::DoNotOptimize(RunOurs(ins, probes));
  benchmark::DoNotOptimize(RunStd(ins, probes));
  double ours = 0, theirs = 0;
  bool oursFirst = true;
  for (auto _ : state) {
    double tOurs = 0, tStd = 0;
    for (int side = 0; side < 2; ++side) {
      const bool runOurs = (side == 0) == oursFirst;
      const double t0 = nx_bench::ThreadCpuSeconds();
      const size_t hits = runOurs ? RunOurs(ins, probes) : RunStd(ins, probes);
      const double dt = nx_bench::ThreadCpuSeconds() - t0;
      benchmark::DoNotOptimize(hits);
      if (hits != size_t(kValues)) state.SkipWithError("wrong number of hits");
      (runOurs ? tOurs : tStd) = dt;
    }
    oursFirst = !oursFirst;  // alternate the order
    ours += tOurs;
    theirs += tStd;
    state.SetIterationTime(tOurs);
  }
  state.counters["std_s"] = theirs;
  state.counters["ours_s"] = ours;
  state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
  state.SetItemsProcessed(state.iterations() * int64_t(ins.size() + probes.size()));
}

BENCHMARK(BM_HashSetInsertLookup<Integer>)->UseManualTime()->MinWarmUpTime(0.2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HashSetInsertLookup<String>)->UseManualTime()->MinWarmUpTime(0.2)->Unit(benchmark::kMillisecond);

int Register() {
  for (const char* type : {"Integer", "String"})
    nx_bench::AddRatio({"hash set", std::string("insert + lookup, ") + type + " / std::unordered_set",
                        nx_bench::TRatioRow::kValue,
                        std::string("BM_HashSetInsertLookup<") + type + ">/min_warmup_time:0.200/manual_time", "",
                        "ratio", 1, "<= 1.2"});
  return 0;
}
const int kRegistered = Register();

}  // namespace

NX_BENCH_MAIN("Hash set")
