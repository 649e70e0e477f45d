/*
 * Checks a list that pairs text keys with data values and orders them by a chosen key type. Tables
 * of cases fix the comparison first; sorting, Find and FindEx are then checked on top of it, since
 * they must agree with that comparison. Find and FindEx need the sorted flag, so the tests set the
 * type, add the keys and sort last. Float and date-time keys depend on the process-wide decimal
 * separator, which a guard sets and restores. The last test compares random lists with separately
 * written comparison and bisection code.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "base/lib/Core/model/uKeyStrings.Collections.h"
#include "platform/runtime/FormatFloat.h"

namespace {

using TKeys = TIntfPtr<INxKeyStrings<Integer>>;

// Each key's data value is its position in the argument list, so after a sort the value tells
// where the key came from. The sort comes last because a sorted list under the default dupIgnore
// would drop repeated keys as they are added, while an unsorted one keeps them.
TKeys KeyList(TNxKeyDataType AType, std::initializer_list<const char16_t*> keys, bool ASorted = false) {
  TKeys l = TNxKeyStrings<Integer>::New();
  l->SetKeyDataType(AType);
  Integer n = 0;
  for (const char16_t* k : keys) l->AddData(k, n++);
  if (ASorted) l->SetSorted(true);
  return l;
}

// Each key with its data value, in list order: "key=value".
std::vector<String> Items(const TKeys& l) {
  std::vector<String> r;
  for (Integer i = 0; i < l->GetCount(); ++i) r.push_back(l->GetString(i) + u"=" + IntToStr(l->GetDataValue(i)));
  return r;
}

int SignOf(Integer v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Sets the process-wide decimal separator for the life of the guard.
class DecimalSeparatorGuard {
 public:
  // The old separator is saved in the initializer, before the body overwrites it.
  explicit DecimalSeparatorGuard(char16_t c) : fOld(FormatSettings().DecimalSeparator) {
    FormatSettings().DecimalSeparator = c;
  }
  // Restoring in the destructor also covers a test that leaves early, so later tests do not
  // inherit the changed separator.
  ~DecimalSeparatorGuard() { FormatSettings().DecimalSeparator = fOld; }

 private:
  char16_t fOld;
};

struct CompareCase {
  TNxKeyDataType type;
  bool caseSensitive;
  const char16_t* a;
  const char16_t* b;
  int sign;
};

TEST(NxKeyStrings, KeyComparisonByEveryKeyDataType) {
  const DecimalSeparatorGuard comma(u',');
  // A rejected number ranks at the top: 2147483648 does not fit 32 bits, counts as 2147483647 and
  // so lies above 1. With the comma as separator 1.5 is rejected too, which puts it above 1e300.
  const CompareCase cases[] = {
      // Texts under the Slovak collation: č between c and d, ch after h; case ignored
      // unless the list is case-sensitive; the empty text first; digits as texts.
      {ktString, false, u"čaj", u"cukor", 1},
      {ktString, false, u"čaj", u"dom", -1},
      {ktString, false, u"chlieb", u"hora", 1},
      {ktString, false, u"chlieb", u"izba", -1},
      {ktString, false, u"Žilina", u"žilina", 0},
      {ktString, true, u"Žilina", u"žilina", 1},
      {ktString, false, u"", u"a", -1},
      {ktString, false, u"10", u"9", -1},
      {ktString, false, u"co-op", u"coop", -1},
      // Ordinal texts: only a-z fold; other characters by code unit.
      {ktASCIIString, false, u"abc", u"ABD", -1},
      {ktASCIIString, false, u"ABC", u"abc", 0},
      {ktASCIIString, true, u"a", u"B", 1},
      {ktASCIIString, false, u"č", u"z", 1},
      {ktASCIIString, false, u"a", u"ab", -1},
      {ktASCIIString, false, u"", u"a", -1},
      // Integers as numbers; empty and rejected keys count as the largest integer.
      {ktInteger, false, u"9", u"10", -1},
      {ktInteger, false, u"-5", u"3", -1},
      {ktInteger, false, u"07", u"7", 0},
      {ktInteger, false, u"x", u"", 0},
      {ktInteger, false, u"", u"2147483647", 0},
      {ktInteger, false, u"", u"2147483646", 1},
      {ktInteger, false, u"2147483648", u"1", 1},
      // Floats under the process-wide decimal separator (a comma here).
      {ktFloat, false, u"1,5", u"2", -1},
      {ktFloat, false, u"1.5", u"1e300", 1},
      {ktFloat, false, u"-0,25", u"0", -1},
      {ktFloat, false, u"", u"x", 0},
      {ktFloat, false, u"", u"1e308", 1},
      // Date-times as the text of their serial number.
      {ktDateTime, false, u"45000,25", u"45000,5", -1},
      {ktDateTime, false, u"45001", u"45000,99", 1},
      {ktDateTime, false, u"", u"45000", 1},
  };
  for (const CompareCase& c : cases) {
    // The list stays empty: KeyCompare needs just its key type and case setting.
    TKeys l = KeyList(c.type, {});
    l->SetCaseSensitive(c.caseSensitive);
    EXPECT_EQ(SignOf(l->KeyCompare(c.a, c.b)), c.sign)
        << int(c.type) << " " << StringToUtf8(c.a) << " vs " << StringToUtf8(c.b);
    // Swapping the arguments must flip the sign, and a tie must stay 0; a sort or bisection could
    // not rely on the comparison otherwise.
    EXPECT_EQ(SignOf(l->KeyCompare(c.b, c.a)), -c.sign) << "reversed";
  }
}

TEST(NxKeyStrings, DecimalSeparatorOfTheProcessDecides) {
  // One list is used under both separators, so the separator has to be read at each comparison and
  // not kept from when the list was made. The text with the wrong separator is rejected, counts as
  // the largest double and lands above 2.
  TKeys l = KeyList(ktFloat, {});
  {
    const DecimalSeparatorGuard comma(u',');
    EXPECT_LT(l->KeyCompare(u"1,5", u"2"), 0);
    EXPECT_GT(l->KeyCompare(u"1.5", u"2"), 0);
  }
  {
    const DecimalSeparatorGuard point(u'.');
    EXPECT_GT(l->KeyCompare(u"1,5", u"2"), 0);
    EXPECT_LT(l->KeyCompare(u"1.5", u"2"), 0);
  }
}

TEST(NxKeyStrings, SortingFollowsTheKeyDataTypeAndKeepsTheData) {
  // Empty and rejected keys tie as the largest integer: last, in no particular order.
  std::vector<String> ints = Items(KeyList(ktInteger, {u"x", u"10", u"", u"9"}, true));
  // The tied pair at positions 2 and 3 is put into text order here, so the check does not depend
  // on which of them the list placed first.
  std::sort(ints.begin() + 2, ints.end());
  EXPECT_EQ(ints, (std::vector<String>{u"9=3", u"10=1", u"=2", u"x=0"}));
  EXPECT_EQ(Items(KeyList(ktString, {u"x", u"10", u"9"}, true)), (std::vector<String>{u"10=1", u"9=2", u"x=0"}));
  EXPECT_EQ(Items(KeyList(ktString, {u"hora", u"chlieb", u"cukor", u"čaj", u"dom"}, true)),
            (std::vector<String>{u"cukor=2", u"čaj=3", u"dom=4", u"hora=0", u"chlieb=1"}));
  {
    const DecimalSeparatorGuard comma(u',');
    EXPECT_EQ(Items(KeyList(ktDateTime, {u"45000,5", u"", u"44999", u"45000,25"}, true)),
              (std::vector<String>{u"44999=2", u"45000,25=3", u"45000,5=0", u"=1"}));
  }
  // Sort() of an unsorted list orders it without setting the flag.
  TKeys l = KeyList(ktInteger, {u"10", u"9"});
  l->Sort();
  EXPECT_EQ(Items(l), (std::vector<String>{u"9=1", u"10=0"}));
  // Ordered contents alone do not open the list to Find, which goes by this flag.
  EXPECT_FALSE(l->GetSorted());
}

TEST(NxKeyStrings, SortedListAddsAndFindsByKey) {
  TKeys l = KeyList(ktInteger, {u"7", u"10"});
  EXPECT_EQ(l->IndexOf(u"07"), -1);  // unsorted: text comparison
  l->SetSorted(true);
  EXPECT_EQ(l->IndexOf(u"07"), 0);  // sorted: 7 = 7
  Integer v = -1;
  // The out value is the data stored with the key, not its index: 010 reads as 10, added second
  // with data 1.
  EXPECT_TRUE(l->TryGetValue(u"010", v));
  EXPECT_EQ(v, 1);
  EXPECT_EQ(l->AddData(u"9", 2), 1);
  EXPECT_EQ(l->AddData(u"100", 3), 3);
  // The data value 4 is dropped as well; key 9 keeps its 2.
  EXPECT_EQ(l->AddData(u"9", 4), 1);  // dupIgnore: the present one, nothing added
  EXPECT_EQ(Items(l), (std::vector<String>{u"7=0", u"9=2", u"10=1", u"100=3"}));
  Integer i = -1;
  EXPECT_TRUE(l->Find(u"100", i));
  EXPECT_EQ(i, 3);
  // For an absent key the index is still written, as the insertion position: 8 belongs between 7
  // at 0 and 9 at 1.
  EXPECT_FALSE(l->Find(u"8", i));
  EXPECT_EQ(i, 1);
  l->SetDuplicates(dupError);
  // The policy is applied at the moment of adding, and the failed add leaves the four keys as they
  // were.
  EXPECT_THROW(l->AddData(u"10", 5), EStringListError);
  EXPECT_EQ(l->GetCount(), 4);
}

struct FindExCase {
  TNxKeyDataType type;
  std::vector<const char16_t*> keys;
  const char16_t* s;
  TNxSeekFlags flags;
  // With sfApprox, true means that a usable position was found, not that the key is present. In
  // the rows below false goes with index -1.
  bool found;
  Integer index;
};

TEST(NxKeyStrings, FindExWithSeekFlags) {
  const std::vector<const char16_t*> abc = {u"ABC", u"ABD", u"B"};
  const std::vector<const char16_t*> ac = {u"A", u"C"};
  // With sfApprox the answer is the first key not below the sought one: B among A and C gives 1,
  // while D would belong past the end and gives -1. An empty prefix matches the first key. Key x
  // counts as the largest integer, so 11 among 9, 10 and x lands on 2.
  const FindExCase cases[] = {
      {ktString, {}, u"A", {}, false, -1},
      {ktString, {}, u"A", {sfApprox}, false, -1},
      {ktString, abc, u"ab", {sfPartial}, true, 0},
      {ktString, abc, u"abd", {sfPartial}, true, 1},
      {ktString, abc, u"", {sfPartial}, true, 0},
      {ktString, abc, u"ab", {}, false, -1},
      {ktString, abc, u"b", {}, true, 2},
      {ktASCIIString, abc, u"ab", {sfPartial}, true, 0},
      {ktString, ac, u"B", {sfApprox}, true, 1},
      {ktString, ac, u"0", {sfApprox}, true, 0},
      {ktString, ac, u"D", {sfApprox}, false, -1},
      {ktString, ac, u"C", {sfApprox}, true, 1},
      {ktString, ac, u"B", {}, false, -1},
      // Numeric keys ignore sfPartial: the search is exact.
      {ktInteger, {u"12", u"123"}, u"12", {sfPartial}, true, 0},
      {ktInteger, {u"12", u"123"}, u"1", {sfPartial}, false, -1},
      {ktInteger, {u"12", u"123"}, u"1", {sfPartial, sfApprox}, true, 0},
      {ktInteger, {u"9", u"10", u"x"}, u"11", {sfApprox}, true, 2},
  };
  for (const FindExCase& c : cases) {
    TKeys l = TNxKeyStrings<Integer>::New();
    l->SetKeyDataType(c.type);
    for (const char16_t* k : c.keys) l->Add(k);
    l->SetSorted(true);
    // 99 is no valid index here, so a FindEx that fails without writing the index would show up.
    Integer i = 99;
    EXPECT_EQ(l->FindEx(c.s, i, c.flags), c.found) << StringToUtf8(c.s);
    EXPECT_EQ(i, c.index) << StringToUtf8(c.s);
  }
  // An empty sorted list: Find gives the insertion position 0.
  TKeys empty = KeyList(ktString, {}, true);
  Integer i = 99;
  EXPECT_FALSE(empty->Find(u"x", i));
  // Find reports where the key would go, here 0, while FindEx gives -1 for an empty list.
  EXPECT_EQ(i, 0);
}

TEST(NxKeyStrings, EqualKeysFoundAtTheirFirst) {
  for (TDuplicates dup : {dupIgnore, dupAccept}) {
    TKeys l = TNxKeyStrings<Integer>::New();
    l->SetDuplicates(dupAccept);
    for (const char16_t* k : {u"a", u"b", u"b", u"b", u"c", u"d", u"e"}) l->Add(k);
    l->SetSorted(true);
    // The policy changes after the sort, and the equal keys already in the list stay.
    l->SetDuplicates(dup);
    Integer i = -1;
    EXPECT_TRUE(l->FindEx(u"B", i, {}));
    EXPECT_EQ(i, 1);
    // Find is held to the first equal key just under dupAccept. Bisecting these seven keys probes
    // index 3, a b, first; dupAccept goes on down to 1, while dupIgnore may stop at that probe.
    if (dup == dupAccept) {
      EXPECT_TRUE(l->Find(u"B", i));
      EXPECT_EQ(i, 1);
    }
  }
}

// A store that orders equal keys by their data values, as the business-object index does.
class TDataOrderedStore : public TNxKeyStrings<NativeInt> {
  class TByData : public TInterfaced<TInterfacedObject, INxKeyStringsDataComparer> {
   public:
    explicit TByData(TDataOrderedStore* AList) : fList(AList) {}
    // The arguments are list positions, so the data values have to be fetched from the list.
    // Comparing them instead of subtracting avoids a difference that would not fit the Integer
    // result.
    Integer Compare(NativeInt AIndex1, NativeInt AIndex2) override {
      const NativeInt a = fList->GetDataValue(Integer(AIndex1)), b = fList->GetDataValue(Integer(AIndex2));
      return a < b ? -1 : (a > b ? 1 : 0);
    }

   private:
    // A plain pointer that does not keep the list alive, so the comparer must not be used after
    // the list is gone.
    TDataOrderedStore* fList;
  };

 protected:
  TIntfPtr<INxKeyStringsDataComparer> GetDataComparer() override { return new TByData(this); }
};

TEST(NxKeyStrings, EqualKeysOrderedByTheDataComparer) {
  TIntfPtr<INxKeyStrings<NativeInt>> l = NxCreate<TDataOrderedStore>();
  l->SetDuplicates(dupAccept);
  const std::vector<std::pair<const char16_t*, NativeInt>> items = {
      {u"B", 3}, {u"A", 2}, {u"B", 1}, {u"b", 0}, {u"C", 9}, {u"B", -4}};
  for (const auto& [k, v] : items) l->AddData(k, v);
  l->SetSorted(true);
  std::vector<std::pair<String, NativeInt>> got;
  for (Integer i = 0; i < l->GetCount(); ++i) got.emplace_back(l->GetString(i), l->GetDataValue(i));
  // B and b are equal keys because case is ignored, so the data alone orders the four of them: -4,
  // 0, 1, 3.
  const std::vector<std::pair<String, NativeInt>> expected = {{u"A", 2}, {u"B", -4}, {u"b", 0},
                                                               {u"B", 1}, {u"B", 3},  {u"C", 9}};
  EXPECT_EQ(got, expected);
  // Later adds go before the first equal key.
  EXPECT_EQ(l->AddData(u"B", 100), 1);
}

// Without a data comparer equal keys end where the list's quick sort leaves them (the
// sort is not stable); this order is the list's own and stays as it is.
TEST(NxKeyStrings, EqualKeysWithoutADataComparerKeepTheSortsOrder) {
  for (TDuplicates dup : {dupIgnore, dupAccept}) {
    TKeys l = TNxKeyStrings<Integer>::New();
    l->SetKeyDataType(ktASCIIString);
    l->SetDuplicates(dupAccept);
    for (Integer n = 0; n < 24; ++n) {
      // Since 7 leaves 1 when divided by 3, this cycles through a, b, c: n = 3 gives a, raised to
      // A because 3 is odd. Each letter occurs eight times, in two cases that compare equal.
      String k(1, char16_t(u"abc"[(n * 7) % 3]));
      if (n % 2) k = UpperCase(k);
      l->AddData(k, n);
    }
    l->SetDuplicates(dup);
    l->SetSorted(true);
    // The exact sequence depends on which elements the sort exchanges, so another algorithm would
    // fail here even with every key in a correct place.
    const std::vector<String> expected = {
        u"A=9",  u"A=21", u"a=6",  u"a=18", u"A=15", u"a=12", u"A=3", u"a=0",  u"b=16", u"B=1",  u"B=19", u"B=13",
        u"B=7",  u"b=22", u"b=10", u"b=4",  u"c=20", u"C=23", u"c=8", u"C=5",  u"c=2",  u"C=17", u"c=14", u"C=11"};
    EXPECT_EQ(Items(l), expected);
  }
}

TEST(NxKeyStrings, FailedAssertionsNameTheUnitAndLine) {
  TKeys l = KeyList(ktInteger, {u"2", u"1"});
  // 77 must survive both calls, which shows that the sorted check comes before the index is
  // written.
  Integer i = 77;
  try {
    l->Find(u"1", i);
    ADD_FAILURE();
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message(), u"Assertion failure (uKeyStrings.Collections, line 140)");
  }
  EXPECT_EQ(i, 77);
  try {
    l->FindEx(u"1", i, {});
    ADD_FAILURE();
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message(), u"Assertion failure (uKeyStrings.Collections, line 170)");
  }
  EXPECT_EQ(i, 77);
  for (TNxKeyDataType bad : {ktCurrency, ktUnknown}) {
    TKeys k = KeyList(ktInteger, {});
    try {
      k->SetKeyDataType(bad);
      ADD_FAILURE();
    } catch (const EAssertionFailed& e) {
      EXPECT_EQ(e.Message(), u"Assertion failure (uKeyStrings.Collections, line 354)");
    }
    // The new type is stored before the assertion fires, while the comparison in use stays the
    // previous one. 9 below 10 proves it, as texts would compare the other way.
    EXPECT_EQ(k->GetKeyDataType(), bad);
    EXPECT_LT(k->KeyCompare(u"9", u"10"), 0);  // still the integer compare
  }
}

TEST(NxKeyStrings, ChangesOfTypeOrCaseNeverReorder) {
  TKeys l = KeyList(ktInteger, {u"10", u"9", u"b", u"A"}, true);
  const std::vector<String> before = Items(l);
  // The list keeps its integer order, 9 before 10, though as texts 10 comes first. The sorted flag
  // stays on too, so after a change of type the list has to be set unsorted and sorted again
  // before its searches can be relied on.
  l->SetKeyDataType(ktString);
  EXPECT_EQ(Items(l), before);
  l->SetCaseSensitive(true);
  EXPECT_EQ(Items(l), before);
  EXPECT_TRUE(l->GetSorted());
  l->Sort();  // sorted: nothing
  EXPECT_EQ(Items(l), before);
  l->SetSorted(false);
  EXPECT_EQ(Items(l), before);
}

TEST(NxKeyStrings, ChangeEventsAroundSorts) {
  for (int n : {0, 1, 3}) {
    TKeys l = TNxKeyStrings<Integer>::New();
    l->SetKeyDataType(ktInteger);
    // Keys go in descending, so with three of them the sort has to make at least one exchange. The
    // handlers are attached afterwards to keep the adds out of the counts.
    for (int k = n; k > 0; --k) l->Add(IntToStr(k));
    int changing = 0, changed = 0;
    l->SetOnChanging([&](TObject*) { ++changing; });
    l->SetOnChange([&](TObject*) { ++changed; });
    l->SetSorted(true);
    EXPECT_TRUE(l->GetSorted());
    if (n < 2) {
      // With fewer than two keys there is nothing to sort: the flag is set without an event.
      EXPECT_EQ(changing + changed, 0) << n;
    } else {
      // Once around the sort and once around each exchange.
      EXPECT_GE(changing, 2);
      EXPECT_EQ(changing, changed);
      EXPECT_EQ(l->GetString(0), u"1");
    }
  }
}

TEST(NxKeyStrings, NewListDefaultsAndInterfaces) {
  TKeys l = TNxKeyStrings<Integer>::New();
  EXPECT_EQ(l->GetKeyDataType(), ktString);
  EXPECT_FALSE(l->GetSorted());
  EXPECT_FALSE(l->GetCaseSensitive());
  EXPECT_EQ(l->GetDuplicates(), dupIgnore);
  // The same object answers the string list's GUID, and its Sort sorts by key there too.
  l->SetKeyDataType(ktInteger);
  l->Add(u"10");
  l->Add(u"9");
  TIntfPtr<INxStrings<Integer>> base = Supports<INxStrings<Integer>>(l);
  ASSERT_TRUE(base);
  // 10 would stay first if this call sorted by text.
  base->Sort();
  EXPECT_EQ(l->GetString(0), u"9");
  // The GUID is the same for different data types, so an interface query cannot tell them apart;
  // the caller has to ask with the type the list was made with.
  EXPECT_EQ(INxKeyStrings<Integer>::IID, INxKeyStrings<String>::IID);
}

}  // namespace

// Key comparisons, sorting, Find and FindEx over random keys full of numbers at the
// extremes of 32-bit integers and doubles, rejected texts and prefixes, against readings
// written from the rules: the integer and float conversions of the runtime with a
// rejected key counting as the largest value, the ordinal texts, and the two bisections.
TEST(NxKeyStrings, SearchesAgainstReferenceReadings) {
  // Several entries tie as numbers but differ as texts, such as 7 and 07, and others lie just
  // inside or outside the integer range, such as 2147483647 and 2147483648.
  const char16_t* pool[] = {u"",       u"0",           u"-0",         u"7",          u"07",
                            u"-1",     u"2147483647",  u"2147483648", u"-2147483648", u"-2147483649",
                            u"$10",    u"16",          u" 5",         u"5 ",          u"x",
                            u"ab",     u"AB",          u"abc",        u"b",           u"\u017Ea",
                            u"1,5",    u"1.5",         u"1e308",      u"1e309",       u"-1e-320",
                            u"NAN",    u"INF",         u"9",          u"10",          u"a"};
  auto integer = [](const String& s) {
    int32_t v;
    return TryStrToInt(s, v) ? v : INT32_MAX;
  };
  // Uses whatever separator is in force, the same one the list reads, so no guard is needed here.
  auto real = [](const String& s) {
    double v;
    return TryStrToFloat(s, v, FormatSettings()) ? v : std::numeric_limits<double>::max();
  };
  auto sign = [](auto a, auto b) { return a < b ? -1 : (a > b ? 1 : 0); };
  // A fixed seed makes a failing round repeatable. Adding, removing or reordering draws below
  // changes the cases that follow.
  const unsigned seed = 3109;
  std::mt19937 rnd(seed);
  for (int round = 0; round < 1500; ++round) {
    SCOPED_TRACE(testing::Message() << "seed " << seed << ", round " << round);
    // ktString is left out because the reference has no collation of its own to compare with.
    const TNxKeyDataType type = std::vector<TNxKeyDataType>{ktASCIIString, ktInteger, ktFloat, ktDateTime}[rnd() % 4];
    const bool caseSensitive = rnd() % 2;
    auto compare = [&](const String& a, const String& b) {
      switch (type) {
        case ktInteger: return sign(integer(a), integer(b));
        case ktFloat:
        case ktDateTime: return sign(real(a), real(b));
        default: return SignOf(caseSensitive ? CompareStr(a, b) : CompareText(a, b));
      }
    };
    TKeys l = TNxKeyStrings<Integer>::New();
    l->SetKeyDataType(type);
    l->SetCaseSensitive(caseSensitive);
    l->SetDuplicates(rnd() % 2 ? dupAccept : dupIgnore);
    std::vector<String> keys;
    for (size_t n = rnd() % 12; n > 0; --n) {
      keys.push_back(pool[rnd() % std::size(pool)]);
      l->AddData(keys.back(), Integer(keys.size()));
    }
    const String s = pool[rnd() % std::size(pool)];
    // Without keys the text is compared with itself, which must give 0.
    ASSERT_EQ(SignOf(l->KeyCompare(keys.empty() ? s : keys[0], s)), compare(keys.empty() ? s : keys[0], s));

    l->SetSorted(true);
    std::vector<String> sorted;
    for (Integer i = 0; i < l->GetCount(); ++i) sorted.push_back(l->GetString(i));
    // Repeated keys survive under dupIgnore too, since they were added before the list was sorted.
    ASSERT_EQ(sorted.size(), keys.size());
    ASSERT_TRUE(std::is_permutation(sorted.begin(), sorted.end(), keys.begin()));
    for (size_t i = 1; i < sorted.size(); ++i)
      ASSERT_LE(compare(sorted[i - 1], sorted[i]), 0) << StringToUtf8(sorted[i - 1] + u" / " + sorted[i]);

    // Find: the bisection, the first equal key met (the lowest with dupAccept).
    const Integer count = Integer(sorted.size());
    Integer lo = 0, hi = count - 1;
    bool found = false;
    while (lo <= hi) {
      const Integer i = (lo + hi) >> 1;
      const int c = compare(sorted[i], s);
      if (c < 0) lo = i + 1;
      else {
        hi = i - 1;
        if (c == 0) {
          found = true;
          // With hi already at i - 1, raising lo to i ends the loop at this match. Under dupAccept
          // lo stays, and the search goes on to lower equal keys.
          if (l->GetDuplicates() != dupAccept) lo = i;
        }
      }
    }
    // -7 is neither an index nor the -1 of a failed search, so an index left unwritten is noticed.
    Integer at = -7;
    EXPECT_EQ(l->Find(s, at), found) << StringToUtf8(s);
    EXPECT_EQ(at, lo) << StringToUtf8(s);

    // FindEx: the lowest match, a prefix match for text keys, or the insertion position.
    TNxSeekFlags flags;
    if (rnd() % 2) flags.Include(sfPartial);
    if (rnd() % 2) flags.Include(sfApprox);
    const bool partial = flags.Contains(sfPartial) && type == ktASCIIString;
    Integer want = -1;
    if (count > 0) {
      Integer i = -1, c = -1;
      lo = 0, hi = count - 1;
      while (lo <= hi) {
        i = (lo + hi) >> 1;
        // For a prefix search each key is cut to the length of the sought text: abc becomes ab
        // when ab is sought. A shorter key stays whole and cannot match.
        c = compare(partial ? sorted[i].substr(0, s.size()) : sorted[i], s);
        if (c < 0) lo = i + 1;
        else {
          hi = i - 1;
          // The search goes on below a match, so the last one recorded is the lowest, whatever the
          // duplicates policy.
          if (c == 0) want = i;
        }
      }
      // i and c still hold the last probe. For 1 among 12 and 123 that is index 0 with a larger
      // key, so the result is 0; if the last key probed were smaller, the place would be one after
      // it.
      if (flags.Contains(sfApprox) && want < 0) want = c < 0 ? i + 1 : i;
      // A place past the last key counts as not found, unlike in Find, which returns it as the
      // insertion position.
      if (want >= count) want = -1;
    }
    at = -7;
    EXPECT_EQ(l->FindEx(s, at, flags), want >= 0) << StringToUtf8(s);
    EXPECT_EQ(at, want) << StringToUtf8(s);
  }
}
