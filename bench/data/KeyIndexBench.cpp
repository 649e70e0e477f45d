// The sorted key index: building an index of 1,000,000 object-id-like keys (a bulk fill
// sorted once) and seeking 200,000 of them, against std::sort and std::lower_bound over
// a vector of the same (key, reference) pairs. The index compares its keys ordinally and
// case-sensitively (ktASCIIString), the order of std::u16string, so both sides sort into
// the same order. Both sides run in each iteration, in alternating order; "ratio" is our
// summed time over the vector's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "base/lib/Core/model/uNxIndex.h"
#include "bench/BenchSupport.h"

namespace {

constexpr int kKeys = 1000000;
constexpr int kSeeks = 200000;

// Ten base-36 characters, like object ids, in scrambled order.
std::vector<String> Keys() {
  static const char16_t kDigits[] = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::vector<String> r;
  r.reserve(kKeys);
  for (uint64_t i = 0; i < uint64_t(kKeys); ++i) {
    uint64_t v = (i * 0x9E3779B97F4A7C15ull) >> 12;
    String k(10, u'0');
    for (int p = 9; p >= 0; --p, v /= 36) k[size_t(p)] = kDigits[v % 36];
    r.push_back(k);
  }
  return r;
}

// The thread's CPU seconds of the work.
double Seconds(const std::function<void()>& AWork) {
  const double t0 = nx_bench::ThreadCpuSeconds();
  AWork();
  return nx_bench::ThreadCpuSeconds() - t0;
}

size_t RunOurs(const std::vector<String>& AKeys) {
  TNxIndex index(true);
  index.SetKeyDataType(ktASCIIString);
  index.SetCapacity(kKeys + kKeys / 10);
  index.BeginBuild();
  for (size_t i = 0; i < AKeys.size(); ++i) index.AddKey(AKeys[i], NativeInt(i));
  index.EndBuild();
  size_t hits = 0;
  NativeInt ref;
  for (size_t i = 0; i < size_t(kSeeks); ++i) hits += index.SeekKey(AKeys[i * 5], ref) && ref == NativeInt(i * 5);
  return hits;
}

size_t RunPeer(const std::vector<String>& AKeys) {
  std::vector<std::pair<String, NativeInt>> pairs;
  pairs.reserve(AKeys.size());
  for (size_t i = 0; i < AKeys.size(); ++i) pairs.emplace_back(AKeys[i], NativeInt(i));
  std::sort(pairs.begin(), pairs.end());
  size_t hits = 0;
  for (size_t i = 0; i < size_t(kSeeks); ++i) {
    const auto it = std::lower_bound(pairs.begin(), pairs.end(), AKeys[i * 5],
                                     [](const std::pair<String, NativeInt>& p, const String& k) { return p.first < k; });
    hits += it != pairs.end() && it->first == AKeys[i * 5] && it->second == NativeInt(i * 5);
  }
  return hits;
}

void BM_KeyIndexBuildAndSeek(benchmark::State& state) {
  const std::vector<String> keys = Keys();
  benchmark::DoNotOptimize(RunOurs(keys));  // warm-up of both sides
  benchmark::DoNotOptimize(RunPeer(keys));
  double ours = 0, theirs = 0;
  bool oursFirst = true;
  for (auto _ : state) {
    double tOurs = 0, tPeer = 0;
    for (int side = 0; side < 2; ++side) {
      const bool runOurs = (side == 0) == oursFirst;
      size_t hits = 0;
      const double t = Seconds([&] { hits = runOurs ? RunOurs(keys) : RunPeer(keys); });
      if (hits != size_t(kSeeks)) state.SkipWithError("wrong number of hits");
      (runOurs ? tOurs : tPeer) = t;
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

BENCHMARK(BM_KeyIndexBuildAndSeek)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

int Register() {
  nx_bench::AddRatio({"key index", "build 1,000,000 keys + 200,000 seeks / std::sort + std::lower_bound",
                      nx_bench::TRatioRow::kValue, "BM_KeyIndexBuildAndSeek/iterations:2/manual_time", "", "ratio", 1,
                      "<= 2.0"});
  return 0;
}
const int kRegistered = Register();

}  // namespace

NX_BENCH_MAIN("Sorted key index")
