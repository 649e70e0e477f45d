#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

#include "base/lib/Core/model/uNxIndex.h"
#include "tests/PinnedClock.h"

namespace {

struct Pair {
  String key;
  NativeInt ref;
  bool operator==(const Pair&) const = default;
};

void PrintTo(const Pair& p, std::ostream* os) { *os << StringToUtf8(p.key) << "/" << p.ref; }

std::string Utf8Of(const String& AText) { return StringToUtf8(AText); }

std::vector<Pair> Entries(TNxIndex& AIndex, bool ADescending = false) {
  std::vector<Pair> r;
  AIndex.Iterate([&](String& k, NativeInt& ref, const void*, Integer) { r.push_back({k, ref}); }, ADescending, nullptr);
  return r;
}

void Build(TNxIndex& AIndex, std::initializer_list<Pair> APairs) {
  AIndex.BeginBuild();
  for (const Pair& p : APairs) AIndex.AddKey(p.key, p.ref);
  AIndex.EndBuild();
}

TEST(NxIndex, ABuildSortsOnceAndOrdersEqualKeysByReference) {
  TNxIndex index(false);
  index.BeginBuild();
  index.BeginBuild();  // nested
  index.AddKey(u"B", 7);
  index.AddKey(u"B", 3);
  index.EndBuild();
  EXPECT_FALSE(index.Builded());
  index.AddKey(u"A", 9);
  index.EndBuild();
  EXPECT_TRUE(index.Builded());
  EXPECT_EQ(Entries(index), (std::vector<Pair>{{u"A", 9}, {u"B", 3}, {u"B", 7}}));
  index.AddKey(u"b", 5);  // after the build: before the equal keys
  EXPECT_EQ(Entries(index), (std::vector<Pair>{{u"A", 9}, {u"b", 5}, {u"B", 3}, {u"B", 7}}));
  EXPECT_EQ(Entries(index, true).front(), (Pair{u"B", 7}));
  EXPECT_THROW(index.BeginBuild(), EAssertionFailed);
  EXPECT_THROW(index.SetKeyDataType(ktInteger), EAssertionFailed);
}

TEST(NxIndex, IntegerKeysSortNumericallyAndNonNumbersLast) {
  TNxIndex index(false);
  index.SetKeyDataType(ktInteger);
  Build(index, {{u"10", 1}, {u"9", 2}, {u"x", 3}, {u"", 4}});
  const auto e = Entries(index);
  EXPECT_EQ(e[0], (Pair{u"9", 2}));
  EXPECT_EQ(e[1], (Pair{u"10", 1}));
  NativeInt ref;
  EXPECT_TRUE(index.SeekKey(u"", ref));
  EXPECT_EQ(ref, 3);  // x and the empty key are equal: the first by reference
  String found;
  EXPECT_FALSE(index.SeekKeyEx(u"1", found, ref, TNxSeekFlags{sfPartial}));  // whole keys only
  EXPECT_EQ(found, u"");
  EXPECT_EQ(ref, -1);
}

TEST(NxIndex, PartialAndApproximateSeeks) {
  TNxIndex index(false);
  Build(index, {{u"A", 1}, {u"Abc", 2}, {u"B", 3}, {u"D", 4}});
  struct Case {
    const char16_t* key;
    TNxSeekFlags flags;
    bool found;
    const char16_t* foundKey;
    NativeInt ref;
  };
  const Case cases[] = {
      {u"ab", TNxSeekFlags{sfPartial}, true, u"Abc", 2},
      {u"ab", TNxSeekFlags{}, false, u"", -1},
      {u"C", TNxSeekFlags{sfApprox}, true, u"D", 4},
      {u"E", TNxSeekFlags{sfApprox}, false, u"", -1},
      {u"b", TNxSeekFlags{}, true, u"B", 3},
      {u"0", TNxSeekFlags{sfApprox}, true, u"A", 1},
  };
  for (const Case& k : cases) {
    String found = u"?";
    NativeInt ref = 99;
    EXPECT_EQ(index.SeekKeyEx(k.key, found, ref, k.flags), k.found) << StringToUtf8(k.key);
    EXPECT_EQ(found, k.foundKey);
    EXPECT_EQ(ref, k.ref);
  }
  // Stepping on from a partial match tests each next key.
  String found;
  NativeInt ref;
  ASSERT_TRUE(index.SeekKeyEx(u"a", found, ref, TNxSeekFlags{sfPartial}));
  EXPECT_TRUE(index.SeekNextKey(u"a", found, ref, TNxSeekFlags{sfPartial}));
  EXPECT_EQ(found, u"Abc");
  EXPECT_FALSE(index.SeekNextKey(u"a", found, ref, TNxSeekFlags{sfPartial}));
  EXPECT_EQ(ref, -1);
  EXPECT_EQ(index.Position().Position(), 2);  // stays on the entry stepped to
  EXPECT_TRUE(index.SeekNextKey(u"zzz", found, ref, TNxSeekFlags{sfApprox}));
  EXPECT_EQ(found, u"D");
}

TEST(NxIndex, NavigationAndAFailedSeekKeepThePosition) {
  TNxIndex empty(false);
  String key = u"?";
  NativeInt ref = 5;
  EXPECT_FALSE(empty.FirstKey(key, ref));
  EXPECT_EQ(key, u"");
  EXPECT_EQ(ref, -1);
  EXPECT_FALSE(empty.LastKey(key, ref));
  EXPECT_THROW(empty.NextKey(key, ref), EAssertionFailed);
  EXPECT_THROW(empty.SeekKey(u"a", ref), EAssertionFailed);  // not built
  Build(empty, {});
  String found;
  EXPECT_FALSE(empty.SeekKeyEx(u"a", found, ref, TNxSeekFlags{sfApprox}));
  EXPECT_TRUE(Entries(empty).empty());

  TNxIndex index(false);
  Build(index, {{u"a", 1}, {u"b", 2}, {u"c", 3}});
  ASSERT_TRUE(index.LastKey(key, ref));
  EXPECT_FALSE(index.NextKey(key, ref));
  ASSERT_TRUE(index.PrevKey(key, ref));
  EXPECT_EQ(key, u"b");
  ASSERT_TRUE(index.SeekKey(u"a", ref));
  EXPECT_FALSE(index.SeekKey(u"zz", ref));
  EXPECT_EQ(ref, -1);
  ASSERT_TRUE(index.NextKey(key, ref));  // continues from a
  EXPECT_EQ(key, u"b");
  EXPECT_TRUE(index.FirstKey(key, ref));
  EXPECT_FALSE(index.PrevKey(key, ref));
}

TEST(NxIndex, DeletesAndKeyChanges) {
  TNxIndex index(false);
  Build(index, {{u"K", 1}, {u"K", 2}, {u"L", 3}});
  EXPECT_FALSE(index.DeleteKey(u"K", 9));
  EXPECT_TRUE(index.DeleteKey(u"K", 2));
  EXPECT_FALSE(index.ChangeKey(u"M", 3, u"N"));  // not there: nothing added
  EXPECT_TRUE(index.ChangeKey(u"L", 3, u"A"));
  EXPECT_EQ(Entries(index), (std::vector<Pair>{{u"A", 3}, {u"K", 1}}));

  TNxIndex unique(false);
  unique.SetAllowDuplicates(false);
  Build(unique, {{u"K", 1}, {u"L", 2}});
  EXPECT_FALSE(unique.AllowDuplicates());
  EXPECT_THROW(unique.AddKey(u"k", 5), Exception);  // the duplicate is refused
  EXPECT_EQ(unique.Count(), 2);
  // A change to a taken key is refused whole: the pair keeps its old key.
  EXPECT_THROW(unique.ChangeKey(u"L", 2, u"K"), Exception);
  EXPECT_EQ(Entries(unique), (std::vector<Pair>{{u"K", 1}, {u"L", 2}}));
  EXPECT_TRUE(unique.DeleteKey(u"K", 77));  // whatever its reference
  EXPECT_EQ(Entries(unique), (std::vector<Pair>{{u"L", 2}}));
}

// What each state allows: before any build adds append; after Clear of a built index
// the store stays sorted and adds insert in order, but seeks wait for the next build.
TEST(NxIndex, AddsBeforeABuildAppendAndAfterAClearInsertInOrder) {
  TNxIndex fresh(false);
  fresh.AddKey(u"B", 1);
  fresh.AddKey(u"A", 2);
  EXPECT_EQ(Entries(fresh), (std::vector<Pair>{{u"B", 1}, {u"A", 2}}));
  EXPECT_THROW(fresh.DeleteKey(u"B", 1), EAssertionFailed);  // never sorted
  NativeInt ref = 0;
  EXPECT_THROW(fresh.SeekKey(u"A", ref), EAssertionFailed);
  String key;
  EXPECT_THROW(fresh.NextKey(key, ref), EAssertionFailed);  // no position

  TNxIndex index(false);
  Build(index, {{u"B", 1}, {u"A", 2}});
  index.Clear();
  EXPECT_FALSE(index.Builded());
  EXPECT_EQ(index.Count(), 0);
  EXPECT_EQ(index.Position().Position(), -1);
  index.AddKey(u"C", 3);
  index.AddKey(u"A", 4);
  EXPECT_EQ(Entries(index), (std::vector<Pair>{{u"A", 4}, {u"C", 3}}));
  EXPECT_THROW(index.SeekKey(u"A", ref), EAssertionFailed);
  String found;
  EXPECT_THROW(index.SeekKeyEx(u"A", found, ref, TNxSeekFlags()), EAssertionFailed);
  index.SetKeyDataType(ktInteger);  // allowed again after Clear
  EXPECT_EQ(index.KeyDataType(), ktInteger);
}

TEST(NxIndex, ClearAfterAFailedBuildLeavesAUsableIndex) {
  TNxIndex index(true);
  index.SetAllowDuplicates(false);
  index.BeginBuild();
  index.AddKey(u"a", 1);
  index.AddKey(u"a", 2);  // accepted while building
  EXPECT_THROW(index.SetAllowDuplicates(true), EAssertionFailed);
  // ... the build fails here and never ends
  index.Clear();
  EXPECT_FALSE(index.AllowDuplicates());
  Build(index, {{u"b", 1}, {u"B", 2}});  // case-sensitive: different keys
  NativeInt ref;
  ASSERT_TRUE(index.SeekKey(u"b", ref));
  EXPECT_EQ(ref, 1);
  EXPECT_EQ(index.Count(), 2);
}

TEST(NxIndex, IterateReportsProgressOnlyForASlowRun) {
  TPinnedTicks ticks(1000);
  TNxIndex index(false);
  index.SetKeyDataType(ktASCIIString);
  index.SetCapacity(46000);
  index.BeginBuild();
  for (Integer i = 0; i < 46000; ++i) index.AddKey(Format(u"%.6d", {i}), i);
  index.EndBuild();

  std::vector<Integer> reported;
  const int tag = 7;
  Integer calls = 0;
  auto proc = [&](String&, NativeInt&, const void* AData, Integer APos) {
    EXPECT_EQ(AData, &tag);
    ++calls;
    if (APos != -1) reported.push_back(APos);
  };
  index.Iterate(proc, false, &tag);  // the clock never moves: no progress
  EXPECT_EQ(calls, 46000);
  EXPECT_TRUE(reported.empty());

  // The run turns slow after the check at 10000: the step becomes 15000.
  auto slow = [&](String& k, NativeInt& r, const void* d, Integer p) {
    proc(k, r, d, p);
    if (calls == 46000 + 12000) ticks.Advance(501);
  };
  index.Iterate(slow, true, &tag);
  EXPECT_EQ(reported, (std::vector<Integer>{15000, 30000, 45000}));
}

// ---- randomised comparison with a reference written from the index's rules

// The key comparison of an index: ordinal texts with only a-z folded when not
// case-sensitive; integers with empty and non-numeric keys as the largest integer.
struct TRefKeys {
  TNxKeyDataType type;
  bool caseSensitive;

  static Int64 AsInteger(const String& k) {
    if (k.empty()) return INT_MAX;
    size_t i = k[0] == u'-' ? 1 : 0;
    if (i == k.size()) return INT_MAX;
    Int64 v = 0;
    for (; i < k.size(); ++i) {
      if (k[i] < u'0' || k[i] > u'9') return INT_MAX;
      v = v * 10 + (k[i] - u'0');
    }
    return k[0] == u'-' ? -v : v;
  }
  int Compare(const String& a, const String& b) const {
    if (type == ktInteger) {
      const Int64 x = AsInteger(a), y = AsInteger(b);
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    auto fold = [&](char16_t c) { return !caseSensitive && c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
      if (fold(a[i]) != fold(b[i])) return fold(a[i]) < fold(b[i]) ? -1 : 1;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
  }
  // A seek compares the stored key cut to the sought key's length (texts only).
  int SeekCompare(const String& stored, const String& sought, bool partial) const {
    const bool cut = partial && type != ktInteger;
    return Compare(cut ? stored.substr(0, sought.size()) : stored, sought);
  }
};

String RandomKey(std::mt19937& rnd, TNxKeyDataType type) {
  static const char16_t letters[] = u"aAbBcC";
  std::uniform_int_distribution<int> len(0, 3), pick(0, 5), kind(0, 9), num(-20, 20);
  if (type == ktInteger) {
    const int k = kind(rnd);
    if (k == 0) return String();
    if (k == 1) return u"x";
    return IntToStr(num(rnd));
  }
  String s;
  for (int n = len(rnd); n > 0; --n) s += letters[pick(rnd)];
  return s;
}

TEST(NxIndex, RandomisedAgainstAReferenceOfBuildSeekInsertAndDelete) {
  std::mt19937 rnd(20240613);
  struct Mode {
    TNxKeyDataType type;
    bool caseSensitive;
  };
  for (const Mode mode : {Mode{ktASCIIString, false}, Mode{ktASCIIString, true}, Mode{ktInteger, false}}) {
    const TRefKeys ref{mode.type, mode.caseSensitive};
    for (int round = 0; round < 40; ++round) {
      TNxIndex index(mode.caseSensitive);
      index.SetKeyDataType(mode.type);
      std::vector<Pair> model;
      NativeInt nextRef = 0;
      std::uniform_int_distribution<int> size(0, 30);
      index.BeginBuild();
      for (int n = size(rnd); n > 0; --n) {
        const Pair p{RandomKey(rnd, mode.type), nextRef++};
        std::uniform_int_distribution<int> slot(0, int(model.size()));
        model.insert(model.begin() + slot(rnd), p);  // arrival order is not sorted
      }
      for (const Pair& p : model) index.AddKey(p.key, p.ref);
      index.EndBuild();
      // A build orders by key, equal keys by data reference.
      std::sort(model.begin(), model.end(), [&](const Pair& a, const Pair& b) {
        const int c = ref.Compare(a.key, b.key);
        return c != 0 ? c < 0 : a.ref < b.ref;
      });
      ASSERT_EQ(Entries(index), model);

      std::uniform_int_distribution<int> op(0, 5);
      for (int step = 0; step < 60; ++step) {
        const String key = RandomKey(rnd, mode.type);
        switch (op(rnd)) {
          case 0: {  // a single add goes before every equal key
            const NativeInt r = nextRef++;
            index.AddKey(key, r);
            auto at = std::find_if(model.begin(), model.end(), [&](const Pair& p) { return ref.Compare(p.key, key) >= 0; });
            model.insert(at, Pair{key, r});
            break;
          }
          case 1: {  // delete a pair that is there, or one that is not
            const bool present = !model.empty() && op(rnd) < 4;
            const Pair p = present ? model[std::uniform_int_distribution<size_t>(0, model.size() - 1)(rnd)]
                                   : Pair{key, 9999};
            auto it = std::find_if(model.begin(), model.end(),
                                   [&](const Pair& m) { return ref.Compare(m.key, p.key) == 0 && m.ref == p.ref; });
            EXPECT_EQ(index.DeleteKey(p.key, p.ref), it != model.end());
            if (it != model.end()) model.erase(it);
            break;
          }
          default: {  // seeks with every combination of the flags
            TNxSeekFlags flags;
            const int f = op(rnd) % 4;
            if (f & 1) flags.Include(sfPartial);
            if (f & 2) flags.Include(sfApprox);
            auto first = std::find_if(model.begin(), model.end(), [&](const Pair& p) {
              return ref.SeekCompare(p.key, key, f & 1) >= 0;
            });
            const bool match = first != model.end() && ref.SeekCompare(first->key, key, f & 1) == 0;
            const bool found = match || ((f & 2) && first != model.end());
            String foundKey = u"?";
            NativeInt foundRef = 77;
            ASSERT_EQ(index.SeekKeyEx(key, foundKey, foundRef, flags), found)
                << Utf8Of(key) << " flags " << f << " round " << round;
            if (found) {
              EXPECT_EQ((Pair{foundKey, foundRef}), *first);
              EXPECT_EQ(index.Position().Position(), Integer(first - model.begin()));
            } else {
              EXPECT_EQ(foundKey, u"");
              EXPECT_EQ(foundRef, -1);
            }
            NativeInt exactRef = 77;
            auto exact = std::find_if(model.begin(), model.end(), [&](const Pair& p) { return ref.Compare(p.key, key) == 0; });
            EXPECT_EQ(index.SeekKey(key, exactRef), exact != model.end());
            EXPECT_EQ(exactRef, exact != model.end() ? exact->ref : -1);
          }
        }
        ASSERT_EQ(Entries(index), model) << "round " << round << " step " << step;
      }
    }
  }
}

// An index that refuses duplicate keys, with stepping and SeekNextKey, against the same
// reference: a refused add changes nothing, a delete takes the entry of the key whatever
// its data reference, and the position is a plain entry number.
TEST(NxIndex, RandomisedRejectingDuplicatesWithNavigation) {
  std::mt19937 rnd(8160);
  for (const TNxKeyDataType type : {ktASCIIString, ktInteger}) {
    const TRefKeys ref{type, false};
    for (int round = 0; round < 40; ++round) {
      TNxIndex index(false);
      index.SetKeyDataType(type);
      index.SetAllowDuplicates(false);
      std::vector<Pair> model;
      NativeInt nextRef = 0;
      index.BeginBuild();
      for (int n = std::uniform_int_distribution<int>(0, 12)(rnd); n > 0; --n) {
        const String key = RandomKey(rnd, type);
        if (std::any_of(model.begin(), model.end(), [&](const Pair& p) { return ref.Compare(p.key, key) == 0; }))
          continue;
        model.push_back({key, nextRef});
        index.AddKey(key, nextRef++);
      }
      index.EndBuild();
      EXPECT_FALSE(index.AllowDuplicates());
      std::sort(model.begin(), model.end(), [&](const Pair& a, const Pair& b) { return ref.Compare(a.key, b.key) < 0; });
      ASSERT_EQ(Entries(index), model);
      Integer pos = -1;
      auto lowerBound = [&](const String& key) {
        return std::find_if(model.begin(), model.end(), [&](const Pair& p) { return ref.Compare(p.key, key) >= 0; });
      };
      auto expectStep = [&](bool AFound, const String& AKey, NativeInt ARef, bool AWant, Integer AWantPos) {
        ASSERT_EQ(AFound, AWant);
        if (AWant) {
          EXPECT_EQ((Pair{AKey, ARef}), model[size_t(AWantPos)]);
        } else {
          EXPECT_EQ(AKey, u"");
          EXPECT_EQ(ARef, -1);
        }
      };
      for (int step = 0; step < 80; ++step) {
        const String key = RandomKey(rnd, type);
        String k = u"?";
        NativeInt r = 77;
        switch (std::uniform_int_distribution<int>(0, 7)(rnd)) {
          case 0: {  // a key the index holds is refused and nothing changes
            const auto at = lowerBound(key);
            if (at != model.end() && ref.Compare(at->key, key) == 0) {
              EXPECT_THROW(index.AddKey(key, nextRef++), Exception);
            } else {
              index.AddKey(key, nextRef);
              model.insert(at, Pair{key, nextRef++});
            }
            break;
          }
          case 1: {  // the entry of the key goes, whatever the reference asked for
            const auto at = lowerBound(key);
            const bool present = at != model.end() && ref.Compare(at->key, key) == 0;
            EXPECT_EQ(index.DeleteKey(key, 12345), present);
            if (present) model.erase(at);
            break;
          }
          case 2: {  // a change to a key that is taken raises and keeps the pair
            if (model.empty()) break;
            const Pair p = model[std::uniform_int_distribution<size_t>(0, model.size() - 1)(rnd)];
            const auto taken = lowerBound(key);
            if (taken != model.end() && ref.Compare(taken->key, key) == 0 && ref.Compare(p.key, key) != 0) {
              EXPECT_THROW(index.ChangeKey(p.key, p.ref, key), Exception);
            } else {
              EXPECT_TRUE(index.ChangeKey(p.key, p.ref, key));
              model.erase(lowerBound(p.key));
              model.insert(lowerBound(key), Pair{key, p.ref});
            }
            break;
          }
          case 3:
            pos = model.empty() ? -1 : 0;
            expectStep(index.FirstKey(k, r), k, r, !model.empty(), 0);
            break;
          case 4:
            pos = model.empty() ? -1 : Integer(model.size()) - 1;
            expectStep(index.LastKey(k, r), k, r, !model.empty(), pos);
            break;
          case 5:
            if (pos < 0) break;
            if (pos < Integer(model.size()) - 1) {
              ++pos;
              expectStep(index.NextKey(k, r), k, r, true, pos);
            } else {
              expectStep(index.NextKey(k, r), k, r, false, 0);
            }
            break;
          case 6: {  // SeekNextKey: the next entry, kept only when it matches
            if (pos < 0) break;
            const bool partial = std::uniform_int_distribution<int>(0, 1)(rnd);
            TNxSeekFlags flags;
            if (partial) flags.Include(sfPartial);
            if (pos >= Integer(model.size()) - 1) {
              expectStep(index.SeekNextKey(key, k, r, flags), k, r, false, 0);
              break;
            }
            ++pos;
            const bool match = ref.SeekCompare(model[size_t(pos)].key, key, partial) == 0;
            expectStep(index.SeekNextKey(key, k, r, flags), k, r, match, pos);
            break;
          }
          default: {
            NativeInt exact = 77;
            const auto at = lowerBound(key);
            const bool present = at != model.end() && ref.Compare(at->key, key) == 0;
            EXPECT_EQ(index.SeekKey(key, exact), present);
            if (present) pos = Integer(at - model.begin());
          }
        }
        ASSERT_EQ(index.Position().Position(), pos) << "round " << round << " step " << step;
        ASSERT_EQ(Entries(index), model) << "round " << round << " step " << step;
      }
    }
  }
}

// ---- keys at the edges of every key type

std::vector<String> Keys(TNxIndex& AIndex) {
  std::vector<String> r;
  for (const Pair& p : Entries(AIndex)) r.push_back(p.key);
  return r;
}

TEST(NxIndex, KeysAtTheEdgesOfEveryKeyTypeSortAndSeekByTheirType) {
  const String nulKey(u"a\0b", 3);
  const String beyondBmp = u"\U0001F600";  // D83D DE00 as code units
  const String loneHigh(1, char16_t(0xD800));
  struct Case {
    const char* name;
    TNxKeyDataType type;
    bool caseSensitive;
    std::vector<String> keys;      // loaded by a build, data reference = position
    std::vector<String> expected;  // key order after the build
    std::vector<std::pair<String, NativeInt>> seeks;  // exact seek -> data reference (-1: none)
  };
  const std::vector<Case> cases = {
      // Only a-z fold, and they fold to upper case: '_' (5F) sorts after 'A' and 'B'.
      {"ascii folds a-z upward", ktASCIIString, false, {u"_", u"a", u"B"}, {u"a", u"B", u"_"},
       {{u"A", 1}, {u"b", 2}, {u"_", 0}}},
      {"ascii case-sensitive", ktASCIIString, true, {u"_", u"a", u"B"}, {u"B", u"_", u"a"}, {{u"A", -1}, {u"a", 1}}},
      // Letters outside ASCII are not folded; code units compare as they are, so a
      // character beyond the BMP (a surrogate pair) sorts before U+FFFF.
      {"ascii outside ASCII", ktASCIIString, false,
       {u"\u00E1", u"\u00C1", u"\uFFFF", beyondBmp, loneHigh, nulKey, u"a", u""},
       {u"", u"a", nulKey, u"\u00C1", u"\u00E1", loneHigh, beyondBmp, u"\uFFFF"},
       {{u"\u00C1", 1}, {u"\u00E1", 0}, {u"A", 6}, {nulKey, 5}, {String(u"a\0", 2), -1}, {loneHigh, 4}}},
      // 32-bit extremes convert; everything beyond them, empty or not a number counts
      // as 2147483647, equal to it, and keeps the order of the data references.
      {"integer extremes", ktInteger, false,
       {u"2147483648", u"x", u"2147483647", u"-2147483648", u"", u"-2147483649", u"99999999999999999999", u"0"},
       {u"-2147483648", u"0", u"2147483648", u"x", u"2147483647", u"", u"-2147483649", u"99999999999999999999"},
       {{u"-2147483648", 3}, {u"2147483647", 0}, {u"-2147483649", 0}, {u"1", -1}}},
      // Floats: unconvertible keys (text, empty, out of range) count as the largest double.
      {"float extremes", ktFloat, false,
       {u"abc", u"1e309", u"-1e308", u"1E2", u"", u"-5", u"1.7976931348623157e308"},
       {u"-1e308", u"-5", u"1E2", u"abc", u"1e309", u"", u"1.7976931348623157e308"},
       {{u"100", 3}, {u"-1E308", 2}, {u"zzz", 0}, {u"7", -1}}},
      {"date-times compare as numbers", ktDateTime, false, {u"45000", u"2", u"10"}, {u"2", u"10", u"45000"},
       {{u"10", 2}, {u"1E1", 2}}},
      {"currency compares as numbers", ktCurrency, false, {u"100", u"-3", u"20"}, {u"-3", u"20", u"100"},
       {{u"20", 2}, {u"2E1", 2}}},
      // Locale texts ignore case also outside ASCII.
      {"locale text ignores case of every letter", ktString, false, {u"\u00FA\u010Dty", u"banka"},
       {u"banka", u"\u00FA\u010Dty"}, {{u"\u00DA\u010CTY", 0}, {u"BANKA", 1}, {u"\u00FActy", -1}}},
      // String sort: a hyphen is a symbol that counts, sorted before the letters.
      {"locale text sorts symbols as strings", ktString, false, {u"coop", u"aa", u"co-op", u"ab", u"a-b"},
       {u"a-b", u"aa", u"ab", u"co-op", u"coop"}, {{u"coop", 0}, {u"CO-OP", 2}, {u"a-b", 4}}},
      {"locale text case-sensitive", ktString, true, {u"\u00FA\u010Dty"}, {u"\u00FA\u010Dty"}, {{u"\u00DA\u010CTY", -1}}},
      {"locale text hostile code units", ktString, false, {loneHigh, nulKey, beyondBmp, u""}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TNxIndex index(c.caseSensitive);
    index.SetKeyDataType(c.type);
    index.BeginBuild();
    for (size_t i = 0; i < c.keys.size(); ++i) index.AddKey(c.keys[i], NativeInt(i));
    index.EndBuild();
    if (!c.expected.empty()) EXPECT_EQ(Keys(index), c.expected);
    for (const auto& [key, ref] : c.seeks) {
      NativeInt got = 77;
      EXPECT_EQ(index.SeekKey(key, got), ref != -1) << Utf8Of(key);
      EXPECT_EQ(got, ref) << Utf8Of(key);
    }
    // Every stored key is found again by its own text.
    for (const Pair& p : Entries(index)) {
      NativeInt got = 77;
      EXPECT_TRUE(index.SeekKey(p.key, got)) << Utf8Of(p.key);
    }
  }
}

// Texts that a float conversion might read as not-a-number or infinity must still give
// the index one consistent order: every key is found again and the order holds after
// single inserts.
TEST(NxIndex, FloatKeysThatAreNotNumbersKeepOneOrder) {
  for (const TNxKeyDataType type : {ktFloat, ktCurrency, ktDateTime}) {
    TNxIndex index(false);
    index.SetKeyDataType(type);
    const std::vector<String> keys = {u"nan", u"1", u"inf", u"-inf", u"NAN", u"-nan", u"0", u"INF", u"2", u"-1"};
    index.BeginBuild();
    for (size_t i = 0; i < keys.size(); ++i) index.AddKey(keys[i], NativeInt(i));
    index.EndBuild();
    for (size_t i = 0; i < keys.size(); ++i) index.AddKey(keys[i], NativeInt(100 + i));
    const auto e = Entries(index);
    ASSERT_EQ(e.size(), 2 * keys.size());
    for (const Pair& p : e) {
      NativeInt got = 77;
      EXPECT_TRUE(index.SeekKey(p.key, got)) << Utf8Of(p.key);
    }
    // -1 < 0 < 1 < 2 whatever else sits between them.
    auto at = [&](const String& k) {
      return std::find_if(e.begin(), e.end(), [&](const Pair& p) { return p.key == k; }) - e.begin();
    };
    EXPECT_LT(at(u"-1"), at(u"0"));
    EXPECT_LT(at(u"0"), at(u"1"));
    EXPECT_LT(at(u"1"), at(u"2"));
    for (const Pair& p : e) EXPECT_TRUE(index.DeleteKey(p.key, p.ref)) << Utf8Of(p.key);
    EXPECT_EQ(index.Count(), 0);
  }
}

TEST(NxIndex, ANegativeCapacityIsNoCrash) {
  TNxIndex index(false);
  try {
    index.SetCapacity(-1);
  } catch (const Exception&) {
  }
  Build(index, {{u"a", 1}});
  EXPECT_EQ(index.Count(), 1);
}

// Seeks that combine the flags, prefixes under each key type and the steps after them.
TEST(NxIndex, CombinedSeekFlagsAndStepsByKeyType) {
  struct Seek {
    const char16_t* key;
    TNxSeekFlags flags;
    const char16_t* foundKey;  // empty: not found
    NativeInt ref;
  };
  struct Case {
    const char* name;
    TNxKeyDataType type;
    bool caseSensitive;
    std::vector<Pair> pairs;
    std::vector<Seek> seeks;
  };
  const TNxSeekFlags partial{sfPartial}, both{sfPartial, sfApprox};
  const std::vector<Case> cases = {
      {"text prefix and nearest", ktString, false, {{u"Abc", 1}, {u"Abd", 2}, {u"B", 3}},
       {{u"ab", both, u"Abc", 1}, {u"ac", both, u"B", 3}, {u"ac", partial, u"", -1}, {u"", partial, u"Abc", 1},
        {u"abcd", partial, u"", -1}, {u"abcd", both, u"Abd", 2}}},
      // Only a-z fold: an accented capital does not match its small letter as a prefix.
      {"ascii prefix folds only a-z", ktASCIIString, false, {{u"\u00C4b", 1}, {u"ab", 2}},
       {{u"\u00E4", partial, u"", -1}, {u"A", partial, u"ab", 2}, {u"\u00C4", partial, u"\u00C4b", 1}}},
      // Numeric keys always match whole, with or without sfPartial.
      {"integer whole keys", ktInteger, false, {{u"1", 1}, {u"10", 2}, {u"2", 3}},
       {{u"1", partial, u"1", 1}, {u"3", both, u"10", 2}, {u"01", partial, u"1", 1}}},
      {"float whole keys", ktFloat, false, {{u"2", 1}, {u"15", 2}},
       {{u"1", both, u"2", 1}, {u"02", partial, u"2", 1}, {u"1", partial, u"", -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TNxIndex index(c.caseSensitive);
    index.SetKeyDataType(c.type);
    index.BeginBuild();
    for (const Pair& p : c.pairs) index.AddKey(p.key, p.ref);
    index.EndBuild();
    for (const Seek& s : c.seeks) {
      String found = u"?";
      NativeInt ref = 77;
      const bool hit = index.SeekKeyEx(s.key, found, ref, s.flags);
      EXPECT_EQ(hit, *s.foundKey != 0) << Utf8Of(s.key);
      EXPECT_EQ(found, String(s.foundKey)) << Utf8Of(s.key);
      EXPECT_EQ(ref, s.ref) << Utf8Of(s.key);
    }
  }
  // Stepping from a match: under a numeric type the next key is compared whole even
  // with sfPartial; a step past the last entry fails without moving.
  TNxIndex numbers(false);
  numbers.SetKeyDataType(ktInteger);
  Build(numbers, {{u"1", 1}, {u"10", 2}, {u"1", 3}});
  String found;
  NativeInt ref = 0;
  ASSERT_TRUE(numbers.SeekKeyEx(u"1", found, ref, TNxSeekFlags{sfPartial}));
  EXPECT_EQ(ref, 1);
  EXPECT_TRUE(numbers.SeekNextKey(u"1", found, ref, TNxSeekFlags{sfPartial}));
  EXPECT_EQ(ref, 3);
  EXPECT_FALSE(numbers.SeekNextKey(u"1", found, ref, TNxSeekFlags{sfPartial}));  // 10 is not 1
  EXPECT_EQ(found, u"");
  EXPECT_EQ(numbers.Position().Position(), 2);
  found = u"?";
  ref = 5;
  EXPECT_FALSE(numbers.SeekNextKey(u"10", found, ref, TNxSeekFlags{}));  // no next entry
  EXPECT_EQ(found, u"");
  EXPECT_EQ(ref, -1);
  EXPECT_EQ(numbers.Position().Position(), 2);
}

// ChangeKey adds through the virtual AddKey, so a derived index sees the new key.
TEST(NxIndex, ChangeKeyAddsThroughTheOverriddenAddKey) {
  struct Recording : TNxIndex {
    Recording() : TNxIndex(false) {}
    std::vector<Pair> added;
    void AddKey(const String& AKey, NativeInt ADataRef) override {
      added.push_back({AKey, ADataRef});
      TNxIndex::AddKey(AKey, ADataRef);
    }
  } index;
  Build(index, {{u"A", 1}});
  index.added.clear();
  EXPECT_TRUE(index.ChangeKey(u"a", 1, u"Z"));
  EXPECT_EQ(index.added, (std::vector<Pair>{{u"Z", 1}}));
  EXPECT_FALSE(index.ChangeKey(u"A", 1, u"Y"));
  EXPECT_EQ(index.added.size(), 1u);
}

}  // namespace
