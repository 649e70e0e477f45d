/*
 * Tests a string list that finds its items through a hash, and the hash on its own over a plain
 * TStringList. The hash keeps list positions in buckets, so a change of the list has to move, add
 * or drop registrations; the tests compare lookups, bucket counts and registration counts after
 * such changes. The list builds its hash at the first lookup or addition and frees it when sorted.
 * ExpectConsistent checks the result from outside, while the last test keeps a model with its own
 * registrations and puts the same random changes through both.
 */
#include <gtest/gtest.h>

#include "nx/zud/text/uZUDHashes.h"
#include "platform/text/Collation.h"

#include <array>
#include <climits>
#include <iterator>
#include <random>

namespace {

String Key(int i) { return u"item" + IntToStr(i); }

// Every item is found at a position holding an equal string, and the hash holds
// exactly one registration per item.
void ExpectConsistent(const TNRLHashedStringList& list) {
  // The found position may differ from i when strings repeat, so only the strings are compared,
  // under the list's case rule. A sorted list has no hash, which is why the registration count is
  // checked conditionally.
  for (Integer i = 0; i < list.Count(); ++i) {
    Integer found = list.IndexOf(list[i]);
    ASSERT_GE(found, 0) << StringToUtf8(list[i]);
    EXPECT_TRUE(list.CaseSensitive() ? list[found] == list[i] : SameText(list[found], list[i]));
  }
  if (list.Hash()) {
    EXPECT_EQ(list.Hash()->RegistrationCount(), list.Count());
  }
}

// Each step rotates the hash left by 2 and XORs the next character in. Sixteen characters of
// 0xC000 set two different bits each and fill all 32; the seventeenth meets bits 14 and 15 a
// second time and clears them, which gives 0xFFFF3FFF.
TEST(SLHash, HashValuesAndBuckets) {
  TStringList list;
  TNxSLHash sensitive(&list, 37, true);
  // With a, b, c as 0x61, 0x62, 0x63: first 0x61, then 0x184 ^ 0x62 = 0x1E6, then 0x798 ^ 0x63 =
  // 0x7FB, which is 2043 and leaves 8 modulo 37.
  EXPECT_EQ(sensitive.HashOf(u"abc"), 0x000007FBu);
  EXPECT_EQ(sensitive.HashOf(u"abc") % 37, 8u);
  TNxSLHash insensitive(&list, 37);
  // Letters are folded to upper case before hashing: 0x41, 0x146, 0x55B, which is 1371 and leaves
  // 2 modulo 37.
  EXPECT_EQ(insensitive.HashOf(u"abc"), 0x0000055Bu);
  EXPECT_EQ(insensitive.HashOf(u"abc") % 37, 2u);
  EXPECT_EQ(sensitive.HashOf(u""), 0u);
  // A rotation, not a shift: the high bits come back in at the bottom.
  EXPECT_EQ(sensitive.HashOf(String(17, u'\xC000')), 0xFFFF3FFFu);
}

TEST(SLHash, RegistersTheListAndAssertsOnBadPositions) {
  TStringList list;
  list.Add(u"a");
  list.Add(u"b");
  TNxSLHash hash(&list, 5);
  EXPECT_EQ(hash.RegistrationCount(), 2);
  EXPECT_EQ(hash.IndexOf(u"B"), 1);
  EXPECT_THROW(hash.Modify(2, 0), EAssertionFailed);
  EXPECT_THROW(hash.Remove(2), EAssertionFailed);
  EXPECT_THROW(hash.Exchange(0, 2), EAssertionFailed);
  // Drops the registrations but neither the buckets nor the strings of the list, so lookups fail
  // until ResetHash registers the list again.
  hash.Clear();
  EXPECT_EQ(hash.BucketSize(), 5);
  EXPECT_EQ(hash.IndexOf(u"a"), -1);
  EXPECT_THROW(hash.Modify(0, 1), EAssertionFailed);  // no registration left
  hash.ResetHash();
  EXPECT_EQ(hash.IndexOf(u"a"), 0);
}

TEST(HashedStringList, BucketCountFollowsTheSize) {
  TNRLHashedStringList list;
  EXPECT_EQ(list.Hash(), nullptr);
  EXPECT_EQ(list.IndexOf(u"x"), -1);
  ASSERT_NE(list.Hash(), nullptr);
  EXPECT_EQ(list.Hash()->BucketSize(), 37);
  // Each limit is tested from both sides: 100 strings still use 37 buckets, the 101st brings 151.
  // The counter added runs on across the rows, so the list only grows.
  struct Row {
    int count;
    Integer buckets;
  } rows[] = {{100, 37}, {101, 151}, {1000, 151}, {1001, 1031}, {10000, 1031}, {10001, 2017}};
  int added = 0;
  for (const auto& r : rows) {
    while (added < r.count) list.Add(Key(added++));
    EXPECT_EQ(list.Hash()->BucketSize(), r.buckets) << r.count;
  }
  EXPECT_EQ(list.IndexOf(u"ITEM5000"), 5000);
  EXPECT_EQ(list.Hash()->RegistrationCount(), 10001);
  list.Clear();
  EXPECT_EQ(list.Hash()->BucketSize(), 2017);  // kept until the next addition
  list.Add(u"a");
  EXPECT_EQ(list.Hash()->BucketSize(), 37);
  EXPECT_EQ(list.IndexOf(u"a"), 0);
}

TEST(HashedStringList, CaseRule) {
  TNRLHashedStringList list;
  list.Add(u"Čaj");
  list.Add(u"Kava");
  EXPECT_EQ(list.IndexOf(u"čaj"), 0);
  EXPECT_EQ(list.IndexOf(u"KAVA"), 1);
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOf(u"čaj"), -1);
  EXPECT_EQ(list.IndexOf(u"Čaj"), 0);
  EXPECT_TRUE(list.Hash()->CaseSensitive());
}

TEST(HashedStringList, DuplicatesPolicyOnUnsortedList) {
  struct Row {
    TDuplicates dup;
    Integer result;  // -1: raises
    Integer count;
  } rows[] = {{dupIgnore, 2, 2}, {dupError, -1, 2}, {dupAccept, 2, 3}};
  // dupIgnore returns 2, the count, and not position 0 of the equal string, and nothing is added.
  // dupError leaves the list unchanged as well.
  for (const auto& r : rows) {
    TNRLHashedStringList list;
    list.SetDuplicates(r.dup);
    list.Add(u"a");
    list.Add(u"b");
    if (r.result < 0) {
      try {
        list.Add(u"A");
        ADD_FAILURE();
      } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), u"String list does not allow duplicates");
      }
    } else {
      EXPECT_EQ(list.Add(u"A"), r.result);
    }
    EXPECT_EQ(list.Count(), r.count) << int(r.dup);
  }
  TNRLHashedStringList accept;
  accept.SetDuplicates(dupAccept);
  accept.Add(u"x");
  accept.Add(u"x");
  // The latest registration comes first in its chain, so the second x is found.
  EXPECT_EQ(accept.IndexOf(u"x"), 1);
  TNRLHashedStringList sorted;
  sorted.SetSorted(true);
  sorted.SetDuplicates(dupError);
  sorted.Add(u"x");
  EXPECT_THROW(sorted.Add(u"X"), EStringListError);
}

TEST(HashedStringList, SortFreesTheHashAndUnsortingRebuildsIt) {
  TNRLHashedStringList list;
  for (auto s : {u"d", u"b", u"a", u"c"}) list.Add(s);
  ASSERT_NE(list.Hash(), nullptr);
  list.SetSorted(true);
  EXPECT_EQ(list.Hash(), nullptr);
  EXPECT_EQ(list.IndexOf(u"c"), 2);
  EXPECT_EQ(list.Hash(), nullptr);
  list.SetSorted(false);
  for (auto [s, i] : {std::pair{u"a", 0}, {u"b", 1}, {u"c", 2}, {u"d", 3}}) EXPECT_EQ(list.IndexOf(s), i);
  ASSERT_NE(list.Hash(), nullptr);
  // The negated comparison sorts downwards, which puts a at position 3. The old positions no
  // longer hold, so the hash is gone until the next lookup.
  list.CustomSort([](TStringList* l, Integer a, Integer b) { return -AnsiCompareText(l->Get(a), l->Get(b)); });
  EXPECT_EQ(list.Hash(), nullptr);
  EXPECT_EQ(list.IndexOf(u"a"), 3);
  ExpectConsistent(list);
}

TEST(HashedStringList, DeleteShiftsPositions) {
  TNRLHashedStringList list;
  for (auto s : {u"a", u"b", u"c"}) list.Add(s);
  list.Delete(0);
  EXPECT_EQ(list.IndexOf(u"b"), 0);
  EXPECT_EQ(list.IndexOf(u"c"), 1);
  EXPECT_EQ(list.IndexOf(u"a"), -1);
  EXPECT_THROW(list.Delete(2), EStringListError);
  EXPECT_EQ(list.Count(), 2);
  ExpectConsistent(list);
}

TEST(HashedStringList, StaysConsistentUnderMixedChanges) {
  TNRLHashedStringList list;
  list.SetDuplicates(dupAccept);
  std::mt19937 rnd(12345);
  for (int step = 0; step < 3000; ++step) {
    Integer n = list.Count();
    // Only 300 different keys serve 3000 steps, so equal strings soon meet. Three of the seven
    // cases add and one deletes, which lets the list grow.
    String s = Key(static_cast<int>(rnd() % 300));
    switch (rnd() % 7) {
      case 0:
      case 1:
        list.Add(s);
        break;
      case 2:
        list.Insert(n ? static_cast<Integer>(rnd() % (n + 1)) : 0, s);
        break;
      case 3:
        if (n) list.Delete(static_cast<Integer>(rnd() % n));
        break;
      case 4:
        if (n) list.Put(static_cast<Integer>(rnd() % n), s);
        break;
      case 5:
        if (n) list.Exchange(static_cast<Integer>(rnd() % n), static_cast<Integer>(rnd() % n));
        break;
      case 6:
        if (n > 1) list.Move(static_cast<Integer>(rnd() % n), static_cast<Integer>(rnd() % n));
        break;
    }
    if (step % 250 == 0) ExpectConsistent(list);
  }
  ExpectConsistent(list);
}

TEST(HashedStringList, ObjectsTravelWithTheirStrings) {
  TNRLHashedStringList list;
  TObject a, b;
  list.AddObject(u"a", &a);
  list.AddObject(u"b", &b);
  list.Exchange(0, 1);
  EXPECT_EQ(list.GetObject(list.IndexOf(u"a")), &a);
  // Put replaces the string but keeps the object: after the exchange position 0 holds b with &b,
  // and z takes over that object.
  list.Put(0, u"z");
  EXPECT_EQ(list.IndexOf(u"b"), -1);
  EXPECT_EQ(list.IndexOf(u"z"), 0);
  EXPECT_EQ(list.GetObject(0), &b);
}

// A model of the hashed list from its rules: the registrations are (position, moment of
// registration, bucket) triples, a chain holds the latest registration first, so a
// search walks the bucket of its string and meets among the registrations there whose
// list string is equal (at the given position, when one is given) the latest; the list's changes move registrations exactly as their steps say (the
// ascending renumbering of an insertion or deletion included), a rebuild registers from
// position 0 upwards and the bucket count follows the size classes after an insertion.
// Random changes, lookups and positions outside the list go to both.
TEST(HashedStringList, RandomChangesAgainstTheRegistrationRules) {
  struct TReg {
    Integer index;
    long stamp;
    uint32_t bucket;  // of the string it was registered for
  };
  auto upper = [](String t) {
    for (auto& c : t) c = c == u'á' ? u'Á' : (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    return t;
  };
  auto sizeClass = [](size_t n) { return n <= 100 ? 37 : n <= 1000 ? 151 : n <= 10000 ? 1031 : 2017; };
  const String words[] = {u"a", u"A", u"á", u"Á", u"ab", u"aB", u"b", u""};
  std::mt19937 rng(1177);
  for (int round = 0; round < 300; ++round) {
    TNRLHashedStringList list;
    std::vector<String> items;
    std::vector<TReg> regs;
    int buckets = 0;  // no hash yet
    bool hashCase = false;
    long clock = 0;
    TDuplicates dup = std::array{dupAccept, dupIgnore, dupError}[round % 3];
    list.SetDuplicates(dup);
    // Uses the case rule the hash was built with, which may lag behind the list's until touch()
    // runs.
    auto equal = [&](const String& x, const String& y) { return hashCase ? x == y : upper(x) == upper(y); };
    auto bucketOf = [&](const String& s) {
      uint32_t h = 0;
      for (char16_t c : hashCase ? s : upper(s)) h = ((h << 2) | (h >> 30)) ^ c;
      return h % uint32_t(buckets);
    };
    auto reg = [&](Integer at) { regs.push_back(TReg{at, ++clock, bucketOf(items[at])}); };
    auto rebuild = [&] {
      regs.clear();
      for (size_t k = 0; k < items.size(); ++k) reg(Integer(k));
    };
    // A missing hash starts with 37 buckets; a changed case rule only registers anew. This must
    // run before bucketOf, which divides by buckets.
    auto touch = [&] {  // the hash as the next operation finds it
      if (buckets == 0) buckets = 37, hashCase = list.CaseSensitive(), rebuild();
      if (hashCase != list.CaseSensitive()) hashCase = list.CaseSensitive(), rebuild();
    };
    // Compares the string now at the registered position, and a negative at accepts any position.
    // The pointer goes into regs and is valid only until regs gains or loses an entry.
    auto find = [&](const String& s, Integer at) -> TReg* {
      TReg* best = nullptr;
      for (auto& r : regs)
        if (r.bucket == bucketOf(s) && equal(items[r.index], s) && (at < 0 || r.index == at) && (!best || r.stamp > best->stamp)) best = &r;
      return best;
    };
    auto modify = [&](Integer from, Integer to) { find(items[from], from)->index = to; };
    // Renumbering runs before the string is inserted, since find reads items at the old positions.
    // Going upwards, two registrations can share a position for a moment, and the latest moves on:
    // with stamps 2 and 1 for equal strings at 0 and 1, an insertion at 0 leaves stamp 1 at 1 and
    // stamp 2 at 2, so a lookup gives 2.
    auto insert = [&](Integer at, const String& w) {
      for (Integer k = at; k < Integer(items.size()); ++k) modify(k, k + 1);
      items.insert(items.begin() + at, w);
      reg(at);
      if (sizeClass(items.size()) != buckets) buckets = sizeClass(items.size()), rebuild();
    };
    auto remove = [&](Integer at) {
      if (TReg* r = find(items[at], at)) regs.erase(regs.begin() + (r - regs.data()));
    };
    auto expectedIndexOf = [&](const String& w) {
      TReg* r = find(w, -1);
      return r ? r->index : -1;
    };
    for (int change = 0; change < 80; ++change) {
      const String& w = words[rng() % std::size(words)];
      Integer n = Integer(items.size());
      Integer at = n ? Integer(rng() % n) : 0;
      int op = int(rng() % 10);
      switch (op) {
        case 0: case 1: {
          touch();
          bool dupFound = expectedIndexOf(w) >= 0;
          if (dupFound && dup == dupIgnore) {
            ASSERT_EQ(list.Add(w), n);
          } else if (dupFound && dup == dupError) {
            ASSERT_THROW(list.Add(w), EStringListError);
          } else {
            ASSERT_EQ(list.Add(w), n);
            insert(n, w);
          }
          break;
        }
        case 2: {
          Integer pos = Integer(rng() % (n + 1));
          touch();
          list.Insert(pos, w);
          insert(pos, w);
          break;
        }
        case 3:
          if (!n) break;
          touch();
          list.Delete(at);
          remove(at);
          for (Integer k = at + 1; k < n; ++k) modify(k, k - 1);
          items.erase(items.begin() + at);
          break;
        case 4:
          if (!n) break;
          touch();
          list.Put(at, w);
          // The old registration goes while items still holds the old string, or find would search
          // the wrong bucket. The new stamp makes this position the first found among equals.
          remove(at);
          items[at] = w;
          reg(at);
          break;
        case 5: {
          if (!n) break;
          Integer other = Integer(rng() % n);
          touch();
          list.Exchange(at, other);
          // Both registrations are looked up before either changes; with at equal to other they
          // are one and the swap does nothing.
          TReg* r1 = find(items[at], at);
          TReg* r2 = find(items[other], other);
          std::swap(r1->index, r2->index);
          std::swap(items[at], items[other]);
          break;
        }
        case 6:
          list.SetCaseSensitive(!list.CaseSensitive());
          break;
        case 7: {
          // n is out of range for Delete, Put and Exchange but a legal end position for Insert,
          // which therefore gets n + 1.
          Integer bad = std::array{Integer(-1), n, INT32_MIN, INT32_MAX}[rng() % 4];
          switch (rng() % 4) {
            case 0: ASSERT_ANY_THROW(list.Delete(bad)); break;
            case 1: ASSERT_ANY_THROW(list.Put(bad, w)); break;
            case 2: ASSERT_ANY_THROW(list.Exchange(bad, 0)); break;
            default: ASSERT_ANY_THROW(list.Insert(bad == n ? n + 1 : bad, w)); break;
          }
          touch();
          break;
        }
        case 8:
          if (rng() % 8) break;
          touch();
          list.Clear();
          items.clear();
          regs.clear();
          break;
        default:
          if (rng() % 4 == 0) {
            list.SetSorted(true);
            // Sorting frees the hash, so the model has no buckets either. The order is read back
            // from the list, as the model does not predict how strings such as a and A are placed.
            buckets = 0;
            items.clear();
            for (Integer k = 0; k < list.Count(); ++k) items.push_back(list[k]);
            list.SetSorted(false);
          }
          break;
      }
      ASSERT_EQ(list.Count(), Integer(items.size())) << round << "/" << change;
      for (size_t k = 0; k < items.size(); ++k) ASSERT_EQ(list[Integer(k)], items[k]);
      // Looking up every word after each change exposes a wrong order among equal strings at once,
      // not merely a missing one.
      for (const auto& probe : words) {
        touch();
        ASSERT_EQ(list.IndexOf(probe), expectedIndexOf(probe)) << round << "/" << change << " " << StringToUtf8(probe);
      }
      ASSERT_EQ(list.Hash() ? list.Hash()->BucketSize() : 0, buckets);
    }
  }
}

}  // namespace
