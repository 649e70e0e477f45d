/*
 * Checks the small value types of the runtime (optional values, callable references, shared
 * vectors, thunks, pairs and the debounced call) by comparing results and by counting how often
 * the callables passed in are run. Most cases capture a local counter or list by reference, so
 * evaluation order, early stops and retries become visible. Time-dependent cases set a pinned tick
 * source before each call instead of waiting. The wire form of an optional value is checked from
 * both ends, with a recording writer and a scripted reader in place of a connection.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <random>

#include <string>
#include <vector>

#include "nx/zud/runtime/Core.Types.h"
#include "nx/zud/runtime/iNxTCPWriter.h"
#include "platform/os/Ticks.h"
#include "tests/PinnedClock.h"

namespace {

TEST(Maybe, NothingJustAndMatch) {
  auto n = Maybe::Nothing<int>();
  EXPECT_TRUE(n.GetIsNothing());
  EXPECT_FALSE(n.GetIsJust());
  // The value field can be read even when there is nothing: it then holds the type's default, 0 or
  // an empty text.
  EXPECT_EQ(n.fValue, 0);
  EXPECT_EQ(Maybe::Nothing<String>().fValue, u"");
  auto j = Maybe::Just<String>(u"x");
  EXPECT_TRUE(j.GetIsJust());
  EXPECT_EQ(j.fValue, u"x");

  std::vector<std::string> calls;
  auto just = [&](const String& v) { calls.push_back("just " + StringToUtf8(v)); };
  auto nothing = [&] { calls.push_back("nothing"); };
  Maybe::Nothing<String>().Match(just, nothing);
  j.Match(just, nothing);
  EXPECT_EQ(calls, (std::vector<std::string>{"nothing", "just x"}));

  TFuncRef<int, String> show = [](const int& v) { return IntToStr(v); };
  TFuncRef<String> none = [] { return String(u"-"); };
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // own arguments.
  EXPECT_EQ((Maybe::Match<int, String>(Maybe::Just(7), show, none)), u"7");
  EXPECT_EQ((Maybe::Match<int, String>(Maybe::Nothing<int>(), show, none)), u"-");
}

TEST(CallableRef, CopiesShareTheCallableAndNilRaises) {
  int calls = 0;
  // The count lives inside the callable, not in the test. If copying the reference copied the
  // callable, each copy would count its own first call and leave 1 here instead of 2.
  TProcRef<> counter = [n = 0, &calls]() mutable { calls = ++n; };
  TProcRef<> copy = counter;
  counter();
  copy();
  EXPECT_EQ(calls, 2);  // one captured n for both copies
  TProcRef<int, int> sum;
  EXPECT_TRUE(sum == nullptr);
  EXPECT_THROW(sum(1, 2), EInvalidOperation);
  TFuncRef<int, int, int> add = [](const int& a, const int& b) { return a + b; };
  EXPECT_EQ(add(2, 3), 5);
}

TEST(Vec, ConstructionAndEnumeration) {
  EXPECT_EQ(TVec<int>::FromArray({}).GetCount(), 0);
  EXPECT_EQ(TVec<int>(TArray<int>{}).GetCount(), 0);
  EXPECT_EQ(Vec::Empty<String>().GetCount(), 0);
  {
    auto e = TVec<int>().GetEnumerator();
    EXPECT_FALSE(e->MoveNext());
  }
  auto v = Vec::FromArray<String>({u"a", u"b", u"c"});
  auto e = v.GetEnumerator();
  int trues = 0;
  while (e->MoveNext()) ++trues;
  // The loop has already consumed the first false. One more MoveNext must return false again and
  // must not move the current item.
  EXPECT_EQ(trues, 3);
  EXPECT_FALSE(e->MoveNext());
  EXPECT_EQ(e->GetCurrent(), u"c");  // after the last true: the last item
  TVec<String> copy = v;
  EXPECT_EQ(&copy.Items(), &v.Items());  // copies share the items
  EXPECT_EQ(v.GetItem(1), u"b");
  // Valid indexes are 0 to 2, so 3 is the first one past the end.
  EXPECT_THROW(v.GetItem(3), EArgumentOutOfRangeException);
  EXPECT_EQ(Vec::ToArray(v), (TArray<String>{u"a", u"b", u"c"}));
}

TEST(Vec, AllAnyStopEarly) {
  struct Case {
    std::vector<bool> items;
    bool all, any;
    int allCalls, anyCalls;
  };
  // For true, false, true: All stops at the second item, the first false, after 2 calls, while Any
  // stops at the first true after 1. An empty vector gives true for All and false for Any without
  // a single call.
  const std::vector<Case> cases = {
      {{}, true, false, 0, 0},
      {{true, false, true}, false, true, 2, 1},
      {{false, false}, false, false, 1, 2},
      {{true, true}, true, true, 2, 1},
  };
  for (const auto& c : cases) {
    TVec<bool> v{TArray<bool>(c.items)};
    int calls = 0;
    TFuncRef<bool, bool> id = [&](const bool& b) {
      ++calls;
      return b;
    };
    EXPECT_EQ(Vec::All(v, id), c.all);
    EXPECT_EQ(calls, c.allCalls);
    // Both functions share the counting predicate, so the count has to restart between them.
    calls = 0;
    EXPECT_EQ(Vec::Any(v, id), c.any);
    EXPECT_EQ(calls, c.anyCalls);
    EXPECT_EQ(Vec::All(v), c.all);
    EXPECT_EQ(Vec::Any(v), c.any);
  }
}

TEST(Vec, MapFilterSortGroup) {
  auto v = Vec::FromArray<int>({3, 1, 2});
  EXPECT_EQ((Vec::Map<int, String>(v, [](const int& i) { return IntToStr(i * 10); }).Items()),
            (TArray<String>{u"30", u"10", u"20"}));
  int calls = 0;
  EXPECT_EQ(Vec::Filter<int>(v, [&](const int& i) { ++calls; return i != 1; }).Items(), (TArray<int>{3, 2}));
  // The predicate runs once per item, including the one that is dropped.
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(Vec::Filter<int>(v, [](const int&) { return false; }).GetCount(), 0);
  EXPECT_EQ(Vec::Sort(v).Items(), (TArray<int>{1, 2, 3}));
  EXPECT_EQ(v.Items(), (TArray<int>{3, 1, 2}));  // unchanged
  EXPECT_EQ(Vec::Sort(TVec<int>()).GetCount(), 0);
  EXPECT_EQ(Vec::CopyItems(TArray<int>{4, 5}), (TArray<int>{4, 5}));

  // Unpacks the groups into plain nested vectors so that a whole result can be compared at once.
  auto groups = [](std::initializer_list<String> items) {
    auto g = Vec::GroupAdjacent<String>(TVec<String>::FromArray(items),
                                        [](const String& a, const String& b) { return a == b; });
    std::vector<std::vector<String>> out;
    for (const auto& grp : g) out.push_back(grp.Items());
    return out;
  };
  using G = std::vector<std::vector<String>>;
  // Only neighbours are grouped: the last "a" starts a group of its own because "b" stands between
  // it and the first two.
  EXPECT_EQ(groups({u"a", u"a", u"b", u"a"}), (G{{u"a", u"a"}, {u"b"}, {u"a"}}));
  // Empty input gives one empty group, not zero groups, so callers can't take the group count as a
  // sign that there were items.
  EXPECT_EQ(groups({}), (G{{}}));
  EXPECT_EQ(groups({u"z"}), (G{{u"z"}}));
  // Fewer than two items: the one group is the vector itself, sharing its items.
  for (const TVec<String>& few : {TVec<String>(), TVec<String>::FromArray({u"z"})}) {
    auto g = Vec::GroupAdjacent<String>(few, [](const String&, const String&) { return true; });
    ASSERT_EQ(g.GetCount(), 1);
    EXPECT_EQ(&g.GetItem(0).Items(), &few.Items());
  }
  // The default order of texts is by code units: capitals before small letters, letters
  // outside ASCII last.
  EXPECT_EQ(Vec::Sort(Vec::FromArray<String>({u"b", u"B", u"á", u"a", u"A", u"Z"})).Items(),
            (TArray<String>{u"A", u"B", u"Z", u"a", u"b", u"á"}));
  // The predicate gets the item and then its predecessor.
  std::vector<std::pair<int, int>> seen;
  Vec::GroupAdjacent<int>(Vec::FromArray<int>({1, 2, 3}), [&](const int& cur, const int& prev) {
    seen.emplace_back(cur, prev);
    return cur == prev + 1;
  });
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{2, 1}, {3, 2}}));
}

TEST(Thunk, EvaluatesOnceAndRetriesAfterFailure) {
  int calls = 0;
  // Each evaluation returns a different number, 10 and then 20, so the value tells which
  // evaluation it came from.
  auto t = Thunk::From<int>([&] { return ++calls * 10; });
  // A copy carries the state of the moment it is made. This one is taken before any evaluation and
  // later runs the callable itself, getting 20; the copy taken after GetValue carries the stored
  // 10 and runs nothing.
  auto before = t;  // evaluates on its own
  EXPECT_EQ(t.GetValue(), 10);
  EXPECT_EQ(t.GetValue(), 10);
  EXPECT_EQ(calls, 1);
  auto after = t;
  EXPECT_EQ(after.GetValue(), 10);
  EXPECT_EQ(before.GetValue(), 20);
  EXPECT_EQ(calls, 2);

  bool fail = true;
  TThunk<String> flaky([&] {
    // The flag is cleared before the throw, so the first evaluation fails and the next succeeds.
    // The failure must leave no stored value, or the second GetValue would not run the callable
    // again.
    if (fail) {
      fail = false;
      throw EConvertError(u"not yet");
    }
    return String(u"ok");
  });
  EXPECT_THROW(flaky.GetValue(), EConvertError);
  EXPECT_TRUE(flaky.fValue.GetIsNothing());
  EXPECT_EQ(flaky.GetValue(), u"ok");
}

TEST(PairEitherVoid, Fields) {
  auto p = Pair::Create<String, int>(u"a", 1);
  EXPECT_EQ(p.fFirst, u"a");
  EXPECT_EQ(p.fSecond, 1);
  auto l = Either::Left<String, TVoid>(u"chyba");
  EXPECT_FALSE(l.GetIsRight());
  EXPECT_EQ(l.fLeft, u"chyba");
  auto r = Either::Right<String, TVoid>(TVoid{});
  EXPECT_TRUE(r.GetIsRight());
  // The side that is not set holds its type's default and can still be read.
  EXPECT_EQ(r.fLeft, u"");
  EXPECT_TRUE(TVoid{} == TVoid{});
  EXPECT_FALSE(TVoid{} < TVoid{});
  EXPECT_FALSE(TVoid{} > TVoid{});
}

TEST(Func, DebounceDropsCallsWithinTheInterval) {
  TPinnedTicks ticks;
  struct Step {
    Cardinal now;
    bool runs;
  };
  struct Case {
    const char* name;
    Cardinal start, interval;
    std::vector<Step> steps;
  };
  // Creating the callable counts as the starting point: with 5000 and interval 1000, a call at
  // 5999 is dropped and one at 6000 runs, as exactly the interval is enough. In the wrapped case,
  // 5 is only 261 ticks after the start but is numerically below it, so the call runs at once; 10
  // is then 5 ticks after that run and is dropped.
  const std::vector<Case> cases = {
      {"interval 1000", 5000, 1000, {{5000, false}, {5999, false}, {6000, true}, {6010, false}, {7010, true}}},
      {"interval 0", 5000, 0, {{5000, true}, {5000, true}}},
      {"tick wrapped", 0xFFFFFF00u, 1000, {{0xFFFFFFF0u, false}, {5, true}, {10, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Must come before Debounce, which takes the current tick as its first reference point.
    ticks.Set(c.start);
    int runs = 0;
    TProcRef<> d = Func::Debounce([&] { ++runs; }, c.interval);
    for (const auto& s : c.steps) {
      ticks.Set(s.now);
      int before = runs;
      d();
      EXPECT_EQ(runs - before, s.runs ? 1 : 0) << s.now;
    }
  }
  // The callable reads the 32-bit count, which wraps while the 64-bit counter runs on:
  // 0x1'0000'0005 is 5 on it, below Last, so the call goes through.
  ticks.Set(0xFFFFFF00ull);
  {
    int wrapped = 0;
    TProcRef<> d = Func::Debounce([&] { ++wrapped; }, 1000);
    // The second number is the running total: 999 ticks after the first run the total stays 1, and
    // at 1000 it becomes 2.
    for (const auto& [now, runs] : {std::pair<UInt64, int>{0x100000005ull, 1}, {0x100000005ull + 999, 1},
                                    {0x100000005ull + 1000, 2}}) {
      ticks.Set(now);
      d();
      EXPECT_EQ(wrapped, runs) << now;
    }
  }
  // The interval counts from the end of the last run; a failing run keeps Last.
  ticks.Set(0);
  int runs = 0;
  bool fail = false;
  TProcRef<> d = Func::Debounce(
      [&] {
        ++runs;
        ticks.Advance(500);  // the run itself takes 500 ms
        if (fail) throw EAbort(u"x");
      },
      1000);
  ticks.Set(1000);
  d();              // runs, ends at 1500
  ticks.Set(2400);
  d();              // 900 ms after the end: dropped
  EXPECT_EQ(runs, 1);
  ticks.Set(2500);
  fail = true;
  EXPECT_THROW(d(), EAbort);  // runs and fails: Last stays 1500
  ticks.Set(2600);
  fail = false;
  // 2600 is 1100 ms after 1500, so this call runs although the failed one came only 100 ms
  // earlier. The total of 3 includes the failed run.
  d();
  EXPECT_EQ(runs, 3);
}

// Records the Booleans; the optional value's wire form writes nothing else itself.
class TRecWriter : public TInterfaced<TInterfacedObject, INxTCPWriter> {
 public:
  void WriteBoolean(bool AValue) override { fOut.push_back(AValue ? "true" : "false"); }
  std::vector<std::string> fOut;

  void BeginWrite() override { Unexpected(); }
  void EndWrite() override { Unexpected(); }
  void Send() override { Unexpected(); }
  void WriteInteger(Integer) override { Unexpected(); }
  void WriteString(const String&) override { Unexpected(); }
  void WriteFloat(double) override { Unexpected(); }
  void WriteBinary(const void*, Integer) override { Unexpected(); }
  void WriteParameters(const TNxParameters*) override { Unexpected(); }
  void WriteGuid(const TGUID&) override { Unexpected(); }
  void WriteOleVariant(const OleVariant&) override { Unexpected(); }
  void WriteInt64(int64_t) override { Unexpected(); }
  void WriteBytes(const TBytes&) override { Unexpected(); }
  void HandleException(const Exception&) override { Unexpected(); }
  int64_t GetBytesSent() override { return 0; }

 private:
  // Leaves a mark in the same list as the expected entries, so a stray write makes the comparison
  // of the whole list fail and shows where in the sequence it happened.
  void Unexpected() { fOut.push_back("unexpected call"); }
};

// Plays back prepared answers, with a separate queue for each kind. Reading from an empty queue is
// undefined, so a test must supply at least as many values as will be read.
struct TFakeReader {
  std::vector<bool> fBools;
  std::vector<int> fInts;
  bool ReadBoolean() {
    bool b = fBools.front();
    fBools.erase(fBools.begin());
    return b;
  }
  int ReadInt() {
    int i = fInts.front();
    fInts.erase(fInts.begin());
    return i;
  }
};

TEST(MaybeWire, WrittenAsFlagAndValue) {
  // The raw pointer is kept to reach the recorded list, which the interface does not offer. The
  // interface pointer holds the reference, so the raw one is usable only while that lives.
  auto* w = NxCreate<TRecWriter>();
  TIntfPtr<INxTCPWriter> writer(w);
  TProcRef<TIntfPtr<INxTCPWriter>, int> item = [&](const TIntfPtr<INxTCPWriter>& wr, const int& v) {
    // The item callback must be handed the very writer that received the flag, so that flag and
    // value end up in one stream.
    EXPECT_EQ(wr, writer);
    w->fOut.push_back("item " + std::to_string(v));
  };
  WriteMaybe(writer, Maybe::Just(42), item);
  WriteMaybe(writer, Maybe::Nothing<int>(), item);
  EXPECT_EQ(w->fOut, (std::vector<std::string>{"true", "item 42", "false"}));

  // The first read takes true and then 42. The second takes false and must stop there, since no
  // integer is left for it.
  TFakeReader r{{true, false}, {42}};
  TFakeReader* rp = &r;
  auto readInt = [](TFakeReader* rd) { return rd->ReadInt(); };
  auto a = ReadMaybe<int>(rp, readInt);
  auto b = ReadMaybe<int>(rp, readInt);
  EXPECT_TRUE(a.GetIsJust());
  EXPECT_EQ(a.fValue, 42);
  EXPECT_TRUE(b.GetIsNothing());
}

// Random vectors and an order-sensitive predicate against the grouping rule: item i
// joins the current group when the predicate holds for (item i, item i - 1); the
// predicate sees each neighbouring pair once, in order; a throwing predicate stops it.
TEST(Vec, GroupAdjacentOnRandomVectors) {
  // A fixed seed makes every run use the same vectors, so the round number in a failure message is
  // enough to reproduce it.
  std::mt19937 rng(1187);
  for (int round = 0; round < 3000; ++round) {
    std::vector<int> items;
    // Lengths run from 0 to 11, which brings in the empty and one-item vectors that have no
    // neighbouring pair.
    for (size_t i = 0, n = rng() % 12; i < n; ++i)
      items.push_back(std::array{INT32_MIN, -1, 0, 1, 2, INT32_MAX}[rng() % 6]);
    std::vector<std::vector<int>> expected;
    std::vector<std::pair<int, int>> expectedCalls;
    if (items.size() < 2) {
      expected.push_back(items);
    } else {
      expected.push_back({items[0]});
      for (size_t i = 1; i < items.size(); ++i) {
        expectedCalls.emplace_back(items[i], items[i - 1]);
        // For 0, 2, -1 the pairs are (2, 0), which holds, and (-1, 2), which does not, so the
        // groups are 0, 2 and -1.
        if (items[i] >= items[i - 1]) {
          expected.back().push_back(items[i]);
        } else {
          expected.push_back({items[i]});
        }
      }
    }
    std::vector<std::pair<int, int>> calls;
    auto groups = Vec::GroupAdjacent<int>(TVec<int>::FromArray(TArray<int>(items.begin(), items.end())),
                                          [&](const int& cur, const int& prev) {
                                            calls.emplace_back(cur, prev);
                                            return cur >= prev;
                                          });
    std::vector<std::vector<int>> got;
    for (const auto& g : groups) got.push_back(std::vector<int>(g.Items().begin(), g.Items().end()));
    ASSERT_EQ(got, expected) << round;
    // Equal groups alone would not reveal pairs that were asked twice or out of order, so the
    // calls are compared too.
    ASSERT_EQ(calls, expectedCalls) << round;
  }
  int seen = 0;
  EXPECT_THROW(Vec::GroupAdjacent<int>(Vec::FromArray<int>({1, 2, 3, 4}),
                                       [&](const int&, const int&) -> bool {
                                         if (++seen == 2) throw EConvertError(u"stop");
                                         return true;
                                       }),
               EConvertError);
  // Four items make three pairs. The count stays at 2 because the exception from the second call
  // leaves the function before the third pair is tried.
  EXPECT_EQ(seen, 2);
}

}  // namespace
