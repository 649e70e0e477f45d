/*
 * Exercises a hash that maps strings to list positions, first alone over a plain TStringList and
 * then inside a list that searches through it. That list builds its hash on the first search,
 * changes the bucket count as it grows and drops the hash when sorted, so the tests look at Hash()
 * around those calls. ExpectConsistent is the shared check after changes: it searches for each
 * item and compares the number of registrations with the number of items.
 */
#include <gtest/gtest.h>

#include "nx/zud/uZUDHashes.h"
#include "platform/text/Collation.h"

#include <random>

namespace {

String Key(int i) { return u"item" + IntToStr(i); }

// Every item is found at a position holding an equal string, and the hash holds
// exactly one registration per item.
void ExpectConsistent(const TNRLHashedStringList& list) {
  // With duplicates the search returns one of several equal items, so strings are compared here
  // and not positions. The searches also make an unsorted list build its hash, so that the count
  // check below has something to test.
  for (Integer i = 0; i < list.Count(); ++i) {
    Integer found = list.IndexOf(list[i]);
    ASSERT_GE(found, 0) << StringToUtf8(list[i]);
    EXPECT_TRUE(list.CaseSensitive() ? list[found] == list[i] : SameText(list[found], list[i]));
  }
  if (list.Hash()) {
    EXPECT_EQ(list.Hash()->RegistrationCount(), list.Count());
  }
}

TEST(SLHash, HashValuesAndBuckets) {
  TStringList list;
  TNxSLHash sensitive(&list, 37, true);
  // Each step rotates the value left by two bits and xors in the character: 0x61, then 0x184 xor
  // 0x62 = 0x1E6, then 0x798 xor 0x63 = 0x7FB. That is 2043, and 2043 % 37 = 8.
  EXPECT_EQ(sensitive.HashOf(u"abc"), 0x000007FBu);
  EXPECT_EQ(sensitive.HashOf(u"abc") % 37, 8u);
  TNxSLHash insensitive(&list, 37);
  // Ignoring case gives the value of the upper-case letters: 0x41, 0x146, 0x55B.
  EXPECT_EQ(insensitive.HashOf(u"abc"), 0x0000055Bu);
  EXPECT_EQ(insensitive.HashOf(u"abc") % 37, 2u);
  // In the 17-character check that follows, sixteen rounds of 0xC000 set all 32 bits and the
  // seventeenth clears bits 14 and 15 again.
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
  // Clear drops the registrations but keeps the buckets and leaves the list alone, which is why
  // ResetHash can register the items again.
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
  struct Row {
    int count;
    Integer buckets;
  } rows[] = {{100, 37}, {101, 151}, {1000, 151}, {1001, 1031}, {10000, 1031}, {10001, 2017}};
  // The list is never emptied between rows, so the counts in the table must ascend.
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
  // Under dupIgnore the result 2 is the unchanged count and no valid index; under dupAccept the
  // same 2 is the position of the new item.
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
  // Of two equal strings the one added later is found.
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
  // A search in a sorted list must not bring the hash back.
  EXPECT_EQ(list.Hash(), nullptr);
  list.SetSorted(false);
  for (auto [s, i] : {std::pair{u"a", 0}, {u"b", 1}, {u"c", 2}, {u"d", 3}}) EXPECT_EQ(list.IndexOf(s), i);
  ASSERT_NE(list.Hash(), nullptr);
  list.CustomSort([](TStringList* l, Integer a, Integer b) { return -AnsiCompareText(l->Get(a), l->Get(b)); });
  EXPECT_EQ(list.Hash(), nullptr);
  // The order is now d, c, b, a. This search also rebuilds the hash.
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
  // The fixed seed makes each run of a build replay the same changes. With 300 possible keys over
  // 3000 steps, duplicates are frequent.
  std::mt19937 rnd(12345);
  for (int step = 0; step < 3000; ++step) {
    Integer n = list.Count();
    String s = Key(static_cast<int>(rnd() % 300));
    // Three of seven choices add an item and one deletes, so the list tends to grow past 100 items
    // and through a change of bucket count. The tests of n keep the modulo from dividing by zero.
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
  // The last check in the loop is at step 2750, so the remaining steps need this one.
  ExpectConsistent(list);
}

TEST(HashedStringList, ObjectsTravelWithTheirStrings) {
  TNRLHashedStringList list;
  TObject a, b;
  list.AddObject(u"a", &a);
  list.AddObject(u"b", &b);
  list.Exchange(0, 1);
  EXPECT_EQ(list.GetObject(list.IndexOf(u"a")), &a);
  // Put replaces the string alone; the object of the old string stays at the position.
  list.Put(0, u"z");
  EXPECT_EQ(list.IndexOf(u"b"), -1);
  EXPECT_EQ(list.IndexOf(u"z"), 0);
  EXPECT_EQ(list.GetObject(0), &b);
}

}  // namespace
