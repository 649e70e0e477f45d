/*
 * Checks the comparer-driven search of the string list, its behaviour as a platform list, and the
 * helpers that keep integers in the object slots of a TStringList. The search is tried on a table
 * of small lists and then on random ones whose expected index is worked out separately. In the
 * helper tests a slot holds the number itself, not the address of an object, and the same number
 * is looked up both through the slot and through the "name=value" text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <random>

#include "nx/zud/containers/uHelperTStrings.h"
#include "nx/zud/containers/uZUDStringList.h"
#include "platform/text/Collation.h"

namespace {

// Compares ordinally and counts its calls.
class TOrdinalComparer : public TInterfaced<TInterfacedObject, IComparerString> {
 public:
  Integer Compare(const String& Left, const String& Right) override {
    ++fCalls;
    return Left < Right ? -1 : (Left == Right ? 0 : 1);
  }
  int fCalls = 0;
};

TEST(NRLStringList, FindComparerByDuplicatesPolicy) {
  struct Row {
    std::vector<String> items;
    const char16_t* search;
    TDuplicates dup;
    bool found;
    Integer index;
  } rows[] = {
      {{}, u"a", dupIgnore, false, 0},
      {{u"A", u"B", u"B", u"B", u"C"}, u"B", dupAccept, true, 1},  // the leftmost B
      {{u"A", u"B", u"B", u"B", u"C"}, u"B", dupIgnore, true, 2},  // the B met first
      {{u"A", u"B", u"B", u"B", u"C"}, u"B", dupError, true, 2},
      {{u"A", u"B", u"C"}, u"Z", dupIgnore, false, 3},
      {{u"A", u"B", u"C"}, u"0", dupIgnore, false, 0},
      {{u"A", u"C"}, u"B", dupAccept, false, 1},
      {{u"A", u"B", u"C"}, u"b", dupIgnore, false, 3},  // ordinal: lower case after upper case
  };
  for (const auto& r : rows) {
    TNRLStringList list;
    // The list does not sort itself here, so the rows must already be in the comparer's order; the
    // halving search relies on it.
    for (const auto& s : r.items) list.Add(s);
    // The policy steers the search here, not the adding. For A B B B C the first probe is (0 + 4)
    // / 2 = 2, already a B, so dupIgnore and dupError answer 2, while dupAccept goes on to the
    // leftmost at 1.
    list.SetDuplicates(r.dup);
    TIntfPtr<IComparerString> cmp = NxCreate<TOrdinalComparer>();
    // No valid index, so the comparison below proves that the search also writes the insertion
    // point on a miss.
    Integer index = -7;
    EXPECT_EQ(list.FindComparer(r.search, index, cmp), r.found) << StringToUtf8(r.search) << " " << int(r.dup);
    EXPECT_EQ(index, r.index) << StringToUtf8(r.search) << " " << int(r.dup);
  }
}

TEST(NRLStringList, BehavesAsThePlatformList) {
  TNRLStringList list;
  EXPECT_FALSE(list.Sorted());
  EXPECT_EQ(list.Duplicates(), dupIgnore);
  list.SetSorted(true);
  list.Add(u"b");
  EXPECT_EQ(list.Add(u"B"), 0);  // ignored: case-insensitive by default
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.ClassName(), u"TNRLStringList");
  try {
    list.Get(1);
    ADD_FAILURE();
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), u"List index out of bounds (1).  TNRLStringList object range is 0..0");
  }
}

TEST(StringsHelper, IntegersInObjectSlots) {
  TStringList list;
  EXPECT_EQ(TStringsHelper::AddInteger(list, u"neg", -5), 0);
  TStringsHelper::AddInteger(list, u"max", 0x7FFFFFFF);
  // Inserting at 0 pushes "neg" to 1 and "max" to 2, the positions the lines below use.
  TStringsHelper::InsertInteger(list, 0, u"zero", 0);
  EXPECT_EQ(TStringsHelper::GetIntegers(list, 1), -5);
  EXPECT_EQ(TStringsHelper::IndexOfInteger(list, -5), 1);
  EXPECT_EQ(TStringsHelper::IndexOfInteger(list, 4), -1);
  // The lowest 32-bit integer is written as a difference because 2147483648 does not fit an int
  // before the minus is applied.
  TStringsHelper::SetIntegers(list, 2, -2147483647 - 1);
  EXPECT_EQ(TStringsHelper::ToIntegerArray(list), (std::vector<Integer>{0, -5, -2147483647 - 1}));
  EXPECT_THROW(TStringsHelper::GetIntegers(list, 3), EStringListError);
  // Sign-extended to the pointer size.
  EXPECT_EQ(reinterpret_cast<intptr_t>(list.GetObject(1)), intptr_t(-5));
}

TEST(StringsHelper, AddStringsChecksLengths) {
  TStringList list;
  int changes = 0;
  list.OnChange = [&](TObject*) { ++changes; };
  // Empty arrays are valid and add nothing, yet this call opens a bracket too, so it accounts for
  // one of the two changes counted below.
  TStringsHelper::AddStrings(list, {}, {});
  EXPECT_EQ(list.Count(), 0);
  TStringsHelper::AddStrings(list, {u"a", u"b"}, {1, 2});
  EXPECT_EQ(list.ToStringArray(), (std::vector<String>{u"a", u"b"}));
  EXPECT_EQ(TStringsHelper::ToIntegerArray(list), (std::vector<Integer>{1, 2}));
  EXPECT_EQ(changes, 2);  // one per bracket
  try {
    // Unequal lengths are refused before anything is stored: the count after the exception is
    // still 2.
    TStringsHelper::AddStrings(list, {u"c"}, {});
    ADD_FAILURE();
  } catch (const EArgumentOutOfRangeException& e) {
    EXPECT_EQ(e.Message(), u"Length of Strings and Integers arrays must be equal");
  }
  EXPECT_EQ(list.Count(), 2);
}

TEST(StringsHelper, AddStringsClosesTheBracketOnFailure) {
  TStringList list;
  list.SetSorted(true);
  list.SetDuplicates(dupError);
  EXPECT_THROW(TStringsHelper::AddStrings(list, {u"a", u"a"}, {1, 2}), EStringListError);
  // The second "a" raises halfway through. The first one stays, as nothing is rolled back, but the
  // update count must return to 0, or the list would go on holding back its change notifications.
  EXPECT_EQ(list.UpdateCount(), 0);
  EXPECT_EQ(list.Count(), 1);
}

TEST(StringsHelper, GetNameFromValue) {
  TStringList list;
  for (auto s : {u"plain", u"k1=x", u"k2=x", u"n=42", u"e="}) list.Add(s);
  // Two entries have the value x and the first in list order wins. The comparison is
  // case-sensitive, and an integer is sought by its decimal text.
  EXPECT_EQ(TStringsHelper::GetNameFromValue(list, u"x"), u"k1");
  EXPECT_EQ(TStringsHelper::GetNameFromValue(list, u"X"), u"");
  EXPECT_EQ(TStringsHelper::GetNameFromValue(list, 42), u"n");
  // An empty value matches "e=" but not "plain", which stands earlier yet has no separator.
  EXPECT_EQ(TStringsHelper::GetNameFromValue(list, u""), u"e");
  EXPECT_EQ(TStringsHelper::GetNameFromValue(list, u"none"), u"");
}

// Random sorted lists with runs of equal items against the search's stated result:
// not found gives the insertion point; found gives the leftmost equal item under
// dupAccept and the equal item the halving meets first otherwise.
TEST(NRLStringList, FindComparerOnRandomLists) {
  std::mt19937 rng(1120);
  TIntfPtr<IComparerString> cmp = NxCreate<TOrdinalComparer>();
  for (int round = 0; round < 3000; ++round) {
    std::vector<String> items;
    // Items are the letters b, d, f up to p, while the search letter runs from a to r, so it can
    // fall before, between, on or after them. Up to 39 items over eight letters produce runs of
    // equal ones, and a length of 0 covers the empty list.
    for (size_t i = 0, n = rng() % 40; i < n; ++i) items.push_back(String(1, char16_t(u'b' + 2 * (rng() % 8))));
    std::sort(items.begin(), items.end());
    String search(1, char16_t(u'a' + rng() % 18));
    TDuplicates dup = std::array{dupAccept, dupIgnore, dupError}[rng() % 3];
    TNRLStringList list;
    for (const auto& s : items) list.Add(s);
    list.SetDuplicates(dup);

    // lower_bound gives the insertion point on a miss and the leftmost equal item on a hit, which
    // already settles each case except a hit without dupAccept.
    auto lower = std::lower_bound(items.begin(), items.end(), search) - items.begin();
    bool found = lower < Integer(items.size()) && items[lower] == search;
    Integer expected = Integer(lower);
    if (found && dup != dupAccept) {
      // The first probe of the halving that lands on an equal item.
      Integer lo = 0, hi = Integer(items.size()) - 1;
      for (;;) {
        // Must round down as the search does; other rounding could meet a different item of the
        // same run first. The loop ends because found is true, so an equal item stays between lo
        // and hi.
        Integer mid = (lo + hi) / 2;
        if (items[mid] < search) {
          lo = mid + 1;
        } else if (items[mid] == search) {
          expected = mid;
          break;
        } else {
          hi = mid - 1;
        }
      }
    }
    Integer index = -7;
    ASSERT_EQ(list.FindComparer(search, index, cmp), found) << round;
    ASSERT_EQ(index, expected) << round;
  }
}

// Integers at the extremes of the 32-bit range survive the object slot and the
// reverse lookup through their decimal text.
TEST(StringsHelper, IntegersAtTheExtremes) {
  std::mt19937 rng(11201);
  std::vector<Integer> values = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX};
  // The cast turns the upper half of the unsigned range into negative numbers, so both signs
  // occur.
  for (int i = 0; i < 500; ++i) values.push_back(static_cast<Integer>(rng()));
  TStringList list;
  for (size_t i = 0; i < values.size(); ++i)
    TStringsHelper::AddInteger(list, u"k" + IntToStr(Integer(i)) + u"=" + IntToStr(values[i]), values[i]);
  EXPECT_EQ(TStringsHelper::ToIntegerArray(list), values);
  for (size_t i = 0; i < values.size(); ++i) {
    // Values may repeat, and both lookups return the first match, so the expected position comes
    // from a search and not from i.
    auto first = std::find(values.begin(), values.end(), values[i]) - values.begin();
    EXPECT_EQ(TStringsHelper::IndexOfInteger(list, values[i]), Integer(first));
    EXPECT_EQ(TStringsHelper::GetNameFromValue(list, values[i]), u"k" + IntToStr(Integer(first)));
  }
  EXPECT_THROW(TStringsHelper::GetIntegers(list, -1), EStringListError);
  // The count itself is already out of range for setting; the last valid index is one less.
  EXPECT_THROW(TStringsHelper::SetIntegers(list, Integer(values.size()), 1), EStringListError);
  EXPECT_THROW(TStringsHelper::InsertInteger(list, INT32_MIN, u"x", 1), EStringListError);
}

}  // namespace
