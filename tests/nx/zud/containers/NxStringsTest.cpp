// The string list with typed values: item operations, text forms, name-value access,
// loading and saving, bulk copy and comparison, pairs and the pair enumerator, over
// several value types.
#include <gtest/gtest.h>

#include "nx/zud/containers/iGenericsCollectionsFactory.h"
#include "tests/support/ListReference.h"
#include "nx/zud/containers/uGenericsStrings.h"
#include "platform/classes/Streams.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>

namespace {

// A counted object whose references the tests can count.
class TCounted : public TInterfacedObject {};

// Distinct values of each element type, made from a number (0 is never the default).
template <class T>
struct TextValues;
template <>
struct TextValues<Integer> {
  static Integer Make(int n) { return n + 1; }
};
template <>
struct TextValues<String> {
  static String Make(int n) { return u"v" + IntToStr(n); }
};
template <>
struct TextValues<TGUID> {
  // The number goes into both ends of the GUID. n + 1 in D1 keeps Make(0) apart from the all-zero
  // default, and n in the last byte makes two values differ there too: Make(3) has D1 = 4 and a
  // last byte of 3.
  static TGUID Make(int n) {
    TGUID g;
    g.D1 = uint32_t(n + 1);
    g.D4[7] = uint8_t(n);
    return g;
  }
};
template <>
struct TextValues<TIntfPtr<IInterface>> {
  // Interface values compare by identity, so the same number must give the same object on each
  // call. The static pool takes care of that: Make(2) on an empty pool creates three objects and
  // returns the last, and a later Make(2) returns it again. The pool keeps its own reference to
  // each object until the process ends.
  static TIntfPtr<IInterface> Make(int n) {
    static std::vector<TIntfPtr<IInterface>> pool;
    while (Integer(pool.size()) <= n) pool.push_back(new TCounted);
    return pool[n];
  }
};

template <class T>
class NxStringsTyped : public testing::Test {
 protected:
  static T V(int n) { return TextValues<T>::Make(n); }
  TIntfPtr<INxStrings<T>> NewList() { return CFxCollectionsFactory<T>::NewStrings(); }
  // "string=value-number" of every item, in item order.
  std::vector<std::pair<String, T>> Items(const TIntfPtr<INxStrings<T>>& l) {
    // Both getters take the item position, so the result pairs each string with the value the list
    // finds for it, whatever order the values are stored in. Comparing this vector therefore
    // catches a value that stayed behind when its string moved.
    std::vector<std::pair<String, T>> r;
    for (Integer i = 0; i < l->GetCount(); ++i) r.emplace_back(l->GetString(i), l->GetDataValue(i));
    return r;
  }
};
using ValueTypes = testing::Types<Integer, String, TIntfPtr<IInterface>, TGUID>;
TYPED_TEST_SUITE(NxStringsTyped, ValueTypes);

TYPED_TEST(NxStringsTyped, NewListDefaults) {
  auto l = this->NewList();
  EXPECT_EQ(l->GetCount(), 0);
  EXPECT_FALSE(l->GetSorted());
  EXPECT_EQ(l->GetDuplicates(), dupIgnore);
  EXPECT_FALSE(l->GetCaseSensitive());
  // The starting 7 shows that a failed Find still writes the index: in an empty list the place for
  // "x" is 0.
  Integer index = 7;
  EXPECT_FALSE(l->Find(u"x", index));
  EXPECT_EQ(index, 0);
  // There is no encoding until something has been loaded, while the default encoding is present
  // from the start. The next check compares pointers, so it expects the shared ANSI object itself
  // and not a copy of it.
  EXPECT_EQ(l->GetEncoding(), nullptr);
  EXPECT_EQ(l->GetDefaultEncoding(), TEncoding::ANSI());
  EXPECT_TRUE(l->GetWriteBOM());
  EXPECT_EQ(l->GetLineBreak(), u"\r\n");
  EXPECT_EQ(l->GetDelimiter(), u',');
  EXPECT_EQ(l->GetQuoteChar(), u'"');
  EXPECT_EQ(l->GetNameValueSeparator(), u'=');
}

TYPED_TEST(NxStringsTyped, ValuesFollowTheirStringsThroughReordering) {
  // In a typed test the fixture is a dependent base class, so its static V has to be named through
  // TestFixture. The lambda gives the test body a short name for it.
  auto V = [](int n) { return TestFixture::V(n); };
  auto l = this->NewList();
  l->AddData(u"b", V(1));
  l->AddData(u"a", V(2));
  l->Sort();
  EXPECT_EQ(l->GetString(0), u"a");
  EXPECT_EQ(l->GetDataValue(0), V(2));
  l->InsertData(0, u"x", V(3));  // unsorted insert allowed: Sort does not set the flag
  l->Exchange(0, 2);             // b, a, x
  l->Move(2, 0);                 // x, b, a
  using P = std::pair<String, TypeParam>;
  EXPECT_EQ(this->Items(l), (std::vector<P>{{u"x", V(3)}, {u"b", V(1)}, {u"a", V(2)}}));
  EXPECT_EQ(l->ToStringArray(), (TArray<String>{u"x", u"b", u"a"}));
  EXPECT_EQ(l->ToDataValuesArray(), (TArray<TypeParam>{V(3), V(1), V(2)}));
  // Setting the flag sorts the items at once, and clearing it again leaves them in the sorted
  // order, as the check of item 0 after it shows.
  l->SetSorted(true);
  EXPECT_EQ(this->Items(l), (std::vector<P>{{u"a", V(2)}, {u"b", V(1)}, {u"x", V(3)}}));
  l->SetSorted(false);
  EXPECT_EQ(l->GetString(0), u"a");
  l->SetDataValue(1, V(9));
  // The look-up ignores case by default, so "B" finds "b" at position 1, the item whose value was
  // just replaced.
  EXPECT_EQ(l->GetDataValue(l->IndexOf(u"B")), V(9));
}

TYPED_TEST(NxStringsTyped, SortedAddsFollowTheDuplicatesPolicy) {
  auto V = [](int n) { return TestFixture::V(n); };
  using P = std::pair<String, TypeParam>;
  // One row per policy for adding "A" to a sorted list that holds "a" and "b", where "A" and "a"
  // count as equal. Ignoring returns 0, the position of the present "a"; accepting puts "A" in
  // front of "a", which is also position 0. The result field is not compared in the row that
  // raises.
  struct Row {
    TDuplicates dup;
    bool raises;
    Integer result;
    std::vector<P> items;
  } rows[] = {
      {dupIgnore, false, 0, {{u"a", V(1)}, {u"b", V(2)}}},
      {dupAccept, false, 0, {{u"A", V(9)}, {u"a", V(1)}, {u"b", V(2)}}},
      {dupError, true, 0, {{u"a", V(1)}, {u"b", V(2)}}},
  };
  for (const Row& r : rows) {
    auto l = this->NewList();
    l->SetSorted(true);
    l->SetDuplicates(r.dup);
    l->AddData(u"b", V(2));
    l->AddData(u"a", V(1));
    if (r.raises) {
      try {
        l->AddData(u"A", V(9));
        ADD_FAILURE() << "no error";
      } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), u"String list does not allow duplicates");
      }
    } else {
      EXPECT_EQ(l->AddData(u"A", V(9)), r.result);
    }
    EXPECT_EQ(this->Items(l), r.items) << int(r.dup);
    // A refused or ignored add leaves no value behind.
    EXPECT_EQ(l->IndexOfData(V(9)), r.dup == dupAccept ? 0 : -1);
    // The value array must stay as long as the list. A value stored before its string was refused
    // would make it one longer.
    EXPECT_EQ(Integer(l->ToDataValuesArray().size()), l->GetCount());
  }
}

TYPED_TEST(NxStringsTyped, DeleteRenumbersTheDataIndexes) {
  auto V = [](int n) { return TestFixture::V(n); };
  auto l = this->NewList();
  l->AddData(u"a", V(1));
  l->AddData(u"b", V(2));
  l->InsertData(0, u"x", V(3));  // x, a, b with data indexes 2, 0, 1
  // The deleted "a" owned data index 0, so the higher indexes of "x" and "b" have to step down
  // from 2 and 1 to 1 and 0. If they did not, both items would read the wrong value or none.
  l->Delete(1);
  using P = std::pair<String, TypeParam>;
  EXPECT_EQ(this->Items(l), (std::vector<P>{{u"x", V(3)}, {u"b", V(2)}}));
  // IndexOfData answers with the item position and not the data index: "b" stands at item 1
  // although its data index is now 0.
  EXPECT_EQ(l->IndexOfData(V(2)), 1);
  EXPECT_EQ(l->IndexOfData(V(1)), -1);
  l->Clear();
  EXPECT_EQ(l->GetCount(), 0);
  // The first add after Clear must start again at index 0 in both the strings and the values; a
  // leftover value would be read for "y" instead of V(4).
  EXPECT_EQ(l->AddData(u"y", V(4)), 0);
  EXPECT_EQ(l->GetDataValue(0), V(4));
}

TYPED_TEST(NxStringsTyped, LookupsAndTryGetValue) {
  auto V = [](int n) { return TestFixture::V(n); };
  auto l = this->NewList();
  l->AddData(u"name=jan", V(1));
  l->AddData(u"k", V(2));
  // The output starts with a value that is in neither item, so that both a hit, which overwrites
  // it, and a miss can be told from an untouched variable.
  TypeParam out = V(7);
  EXPECT_TRUE(l->TryGetValue(u"K", out));
  EXPECT_EQ(out, V(2));
  out = V(7);
  EXPECT_FALSE(l->TryGetValue(u"missing", out));
  // A counted value reads empty after a failed look-up; a plain one keeps its value.
  if constexpr (std::is_trivially_copyable_v<TypeParam>)
    EXPECT_EQ(out, V(7));
  else
    EXPECT_EQ(out, TypeParam{});
  // The name is matched without regard to case and only up to the separator, so "NAME" finds
  // "name=jan".
  EXPECT_EQ(l->IndexOfName(u"NAME"), 0);
  EXPECT_EQ(l->IndexOfData(V(5)), -1);
  EXPECT_EQ(l->IndexOfData(V(2)), 1);
}

TYPED_TEST(NxStringsTyped, IndexErrors) {
  auto V = [](int n) { return TestFixture::V(n); };
  auto l = this->NewList();
  l->AddData(u"a", V(1));
  l->AddData(u"b", V(2));
  // Runs one call and returns the text of its error, so that each expectation fits on a line. Only
  // the list's own exception type is caught; another type would leave the lambda and fail the
  // test. A call that goes through yields "no error", which equals none of the expected texts.
  auto message = [](auto&& f) {
    try {
      f();
    } catch (const EStringListError& e) {
      return e.Message();
    }
    return String(u"no error");
  };
  const String range1 = u"List index out of bounds (%d).  TNRLStringList object range is 0..1";
  EXPECT_EQ(message([&] { l->GetString(-1); }), Format(range1, {-1}));
  EXPECT_EQ(message([&] { l->GetDataValue(2); }), Format(range1, {2}));
  EXPECT_EQ(message([&] { l->SetDataValue(2, V(1)); }), Format(range1, {2}));
  EXPECT_EQ(message([&] { l->Delete(5); }), Format(range1, {5}));
  EXPECT_EQ(message([&] { l->Exchange(0, 3); }), Format(range1, {3}));
  // Insert accepts one position more than the other calls, since inserting at the count appends.
  // With two items the message therefore names the range 0..2, where the calls above name 0..1.
  EXPECT_EQ(message([&] { l->Insert(3, u"z"); }), u"List index out of bounds (3).  TNRLStringList object range is 0..2");
  // A capacity below the count is refused, as it would cut off items: 1 is too small for two
  // items. The exact 2 set next is accepted, and the following insert then has to grow the list.
  EXPECT_EQ(message([&] { l->SetCapacity(1); }), u"List capacity out of bounds (1)");
  l->SetCapacity(2);
  l->Insert(2, u"c");  // Insert(Count) appends
  EXPECT_EQ(l->GetString(2), u"c");
  EXPECT_EQ(l->GetDataValue(2), TypeParam{});
  l->SetSorted(true);
  EXPECT_EQ(message([&] { l->Insert(0, u"z"); }), u"Operation not allowed on sorted list");
  EXPECT_EQ(message([&] { l->SetString(0, u"z"); }), u"Operation not allowed on sorted list");
  // A refused move keeps the item and its value.
  EXPECT_EQ(message([&] { l->Move(0, 1); }), u"Operation not allowed on sorted list");
  // The flag has to go before the index check can be reached: on a sorted list the move above
  // failed for being a move at all. There are three items now, so the range ends at 2.
  l->SetSorted(false);
  EXPECT_EQ(message([&] { l->Move(0, 3); }), Format(u"List index out of bounds (%d).  TNRLStringList object range is 0..2", {3}));
  EXPECT_EQ(l->ToStringArray(), (TArray<String>{u"a", u"b", u"c"}));
  EXPECT_EQ(l->GetDataValue(0), V(1));
  EXPECT_EQ(l->GetCount(), 3);
}

TYPED_TEST(NxStringsTyped, TextSettersGiveEveryItemTheDefaultValue) {
  auto V = [](int n) { return TestFixture::V(n); };
  auto l = this->NewList();
  l->AddData(u"old", V(1));
  // Four ways to fill the list from text, all giving a, b, c, so one loop can hold them to the
  // same results. The stream has no byte order mark and breaks its lines with a single line feed.
  const std::function<void()> setters[] = {
      [&] { l->SetCommaText(u"a,b,c"); },
      [&] { l->SetDelimitedText(u"a,b,c"); },
      [&] { l->SetTextStr(u"a\r\nb\r\nc\r\n"); },
      [&] {
        TBytesStream s(TBytes{'a', '\n', 'b', '\n', 'c'});
        l->LoadFromStream(&s);
      },
  };
  for (const auto& set : setters) {
    l->Clear();
    // Each round starts with an item that has a value other than the default. If a setter replaced
    // the strings but left the values, V(1) would turn up beside "a".
    l->AddData(u"old", V(1));
    set();
    EXPECT_EQ(l->ToStringArray(), (TArray<String>{u"a", u"b", u"c"}));
    EXPECT_EQ(l->ToDataValuesArray(), TArray<TypeParam>(3));
    EXPECT_EQ(l->IndexOfData(TypeParam{}), 0);
    // Changing the value of the last item must not show in the first. It would if the new items
    // shared one default value instead of having one each.
    l->SetDataValue(2, V(5));
    EXPECT_EQ(l->GetDataValue(0), TypeParam{});
  }
}

TYPED_TEST(NxStringsTyped, FailedTextSetterKeepsValuesWithTheirItems) {
  auto V = [](int n) { return TestFixture::V(n); };
  auto l = this->NewList();
  l->SetSorted(true);
  l->SetDuplicates(dupError);
  l->AddData(u"x", V(1));
  // The setter clears "x" first and then adds item by item: "b", then "a" before it, then the
  // second "b" raises. "c" is not reached, and the two items already added stay.
  EXPECT_THROW(l->SetCommaText(u"b,a,b,c"), EStringListError);
  EXPECT_EQ(l->ToStringArray(), (TArray<String>{u"a", u"b"}));
  // Each remaining item holds a value of its own.
  l->SetDataValue(0, V(3));
  EXPECT_EQ(l->GetDataValue(0), V(3));
  EXPECT_EQ(l->GetDataValue(1), TypeParam{});
  EXPECT_EQ(l->ToDataValuesArray().size(), 2u);
}

TYPED_TEST(NxStringsTyped, NameValueAccess) {
  auto V = [](int n) { return TestFixture::V(n); };
  auto l = this->NewList();
  l->AddData(u"a=1", V(1));
  l->AddData(u"plain", V(2));
  l->AddData(u"b=2", V(3));
  // Names are looked up without regard to case, so "A" finds "a=1". A missing name gives an empty
  // text and no error, which a caller can't tell from an item with an empty value.
  EXPECT_EQ(l->GetValue(u"A"), u"1");
  EXPECT_EQ(l->GetValue(u"zz"), u"");
  EXPECT_EQ(l->GetName(0), u"a");
  EXPECT_EQ(l->GetName(1), u"");
  // Index -1 is a permitted argument here and reads as empty, unlike an index past the end: with
  // three items, 3 raises for both the name and the value.
  EXPECT_EQ(l->GetValueFromIndex(-1), u"");
  EXPECT_EQ(l->GetValueFromIndex(2), u"2");
  EXPECT_THROW(l->GetName(3), EStringListError);
  EXPECT_THROW(l->GetValueFromIndex(3), EStringListError);

  l->SetValue(u"zz", u"");  // missing name, empty value: nothing
  EXPECT_EQ(l->GetCount(), 3);
  l->SetValue(u"a", u"10");  // rewrite keeps the value
  EXPECT_EQ(l->GetString(0), u"a=10");
  EXPECT_EQ(l->GetDataValue(0), V(1));
  l->SetValue(u"c", u"3");  // new name: appended with the default value
  EXPECT_EQ(l->GetString(3), u"c=3");
  EXPECT_EQ(l->GetDataValue(3), TypeParam{});
  l->SetValue(u"a", u"");  // delete; the others keep their values
  using P = std::pair<String, TypeParam>;
  EXPECT_EQ(this->Items(l), (std::vector<P>{{u"plain", V(2)}, {u"b=2", V(3)}, {u"c=3", TypeParam{}}}));
  l->SetValueFromIndex(0, u"x");  // no separator: separator and value
  EXPECT_EQ(l->GetString(0), u"=x");
  EXPECT_EQ(l->GetDataValue(0), V(2));
  // With -1 and a value that is not empty a new item is appended. It has no name, so its text is
  // the separator and the value, "=y". An empty value, as in the next call, deletes the item
  // instead.
  l->SetValueFromIndex(-1, u"y");
  EXPECT_EQ(l->GetString(3), u"=y");
  l->SetValueFromIndex(3, u"");
  EXPECT_EQ(l->GetCount(), 3);
  // The new separator applies to what is written from now on, so "d" is stored as "d:4", while the
  // items already there keep their text.
  l->SetNameValueSeparator(u':');
  l->SetValue(u"d", u"4");
  EXPECT_EQ(l->GetString(3), u"d:4");

  // A sorted list refuses before it changes anything.
  l->SetSorted(true);
  const Integer count = l->GetCount();
  EXPECT_THROW(l->SetValue(u"new", u"1"), EStringListError);
  EXPECT_THROW(l->SetValueFromIndex(-1, u"1"), EStringListError);
  EXPECT_EQ(l->GetCount(), count);
}

TYPED_TEST(NxStringsTyped, EnumeratorWalksPairsInItemOrder) {
  auto V = [](int n) { return TestFixture::V(n); };
  auto l = this->NewList();
  // The enumerator stands before the first item when made, and an empty list gives it nowhere to
  // go. GetCurrent then fails with the list's own index error, both here and before the first step
  // of a walk with items.
  auto e0 = l->GetEnumerator();
  EXPECT_FALSE(e0->MoveNext());
  EXPECT_THROW(e0->GetCurrent(), EStringListError);

  l->AddData(u"b", V(1));
  l->AddData(u"a", V(2));
  l->Sort();
  std::vector<std::pair<String, TypeParam>> seen;
  for (auto p : *l) seen.emplace_back(p->GetStr(), p->GetData());
  EXPECT_EQ(seen, this->Items(l));

  auto e = l->GetEnumerator();
  EXPECT_THROW(e->GetCurrent(), EStringListError);
  ASSERT_TRUE(e->MoveNext());
  // Each call makes a new pair object with copies of the string and the value. That is why writing
  // through p1 reaches neither p2 nor the list, and why p2 keeps V(2) after the list's own value
  // changes.
  auto p1 = e->GetCurrent(), p2 = e->GetCurrent();
  EXPECT_NE(p1.get(), p2.get());
  p1->SetStr(u"changed");
  p1->SetData(V(8));
  EXPECT_EQ(p2->GetStr(), u"a");
  EXPECT_EQ(l->GetString(0), u"a");
  l->SetDataValue(0, V(9));
  EXPECT_EQ(p2->GetData(), V(2));  // a snapshot
  ASSERT_TRUE(e->MoveNext());
  EXPECT_FALSE(e->MoveNext());
  // A MoveNext that fails leaves the position on the last item, 1 of two items. Once "c" is
  // appended, position 1 is below the new last index 2, so the walk can go on.
  EXPECT_EQ(e->GetCurrent()->GetStr(), u"b");  // exhausted: the last item again
  l->Add(u"c");                                // the walk reaches appended items
  ASSERT_TRUE(e->MoveNext());
  EXPECT_EQ(e->GetCurrent()->GetStr(), u"c");
  l->Clear();
  // The position is 2 and the list is empty, so there is no later item to step to; the walk just
  // ends without an error.
  EXPECT_FALSE(e->MoveNext());
}

TYPED_TEST(NxStringsTyped, EnumeratorAndRangeForKeepTheListAlive) {
  auto V = [](int n) { return TestFixture::V(n); };
  auto make = [&] {
    auto l = CFxCollectionsFactory<TypeParam>::NewStrings();
    l->AddData(u"a", V(1));
    l->AddData(u"b", V(2));
    return l;
  };
  Integer n = 0;
  for (auto p : make()) {
    EXPECT_EQ(p->GetData(), V(n + 1));
    ++n;
  }
  EXPECT_EQ(n, 2);
  // The only list reference is a temporary that is gone at the end of this statement. The steps
  // below work only because the enumerator holds a reference of its own.
  auto e = make()->GetEnumerator();
  ASSERT_TRUE(e->MoveNext());
  EXPECT_EQ(e->GetCurrent()->GetStr(), u"a");
}

TYPED_TEST(NxStringsTyped, DeletingDuringAWalkSkipsTheNextItem) {
  auto l = this->NewList();
  l->SetCommaText(u"a,b,c,d");
  auto e = l->GetEnumerator();
  ASSERT_TRUE(e->MoveNext());  // a
  ASSERT_TRUE(e->MoveNext());  // b
  // The enumerator remembers a position and not an item. It stands at 1; after the delete the
  // items are a, c, d and the next step goes to 2, which is "d". After the insert they are z, a,
  // c, d, and position 3 is "d" once more.
  l->Delete(1);
  ASSERT_TRUE(e->MoveNext());
  EXPECT_EQ(e->GetCurrent()->GetStr(), u"d");  // c moved into b's place and is skipped
  l->Insert(0, u"z");
  ASSERT_TRUE(e->MoveNext());
  EXPECT_EQ(e->GetCurrent()->GetStr(), u"d");  // an insert before comes back to it
}

TYPED_TEST(NxStringsTyped, CustomSortByDataValue) {
  auto V = [](int n) { return TestFixture::V(n); };
  // Compares by data value alone and ignores the strings. It counts its calls so that the test can
  // see whether a sort asked it at all.
  class TByData : public TInterfaced<TInterfacedObject, INxStringsComparer<TypeParam>> {
   public:
    Integer Calls = 0;
    Integer Compare(const String&, const String&, TypeParam L, TypeParam R) override {
      ++Calls;
      return nx_detail::DefaultCompare(L, R);
    }
  };
  TIntfPtr<TByData> byData = new TByData;
  auto l = this->NewList();
  // Neither an empty list nor a list of one item has a pair to compare, so the comparer must not
  // be called for them; the count checked below covers both.
  l->CustomSort(byData.get());
  l->AddData(u"only", V(1));
  l->CustomSort(byData.get());
  EXPECT_EQ(byData->Calls, 0);

  std::vector<TypeParam> values{V(4), V(1), V(3), V(0), V(2)};
  l->Clear();
  // The digit in the string records where the value came from. After the sort it is read back, so
  // "s3" must stand beside values[3], which is V(0), wherever the item went.
  for (size_t i = 0; i < values.size(); ++i) l->AddData(u"s" + IntToStr(Integer(i)), values[i]);
  l->SetSorted(true);
  l->CustomSort(byData.get());
  // CustomSort is allowed on a sorted list and leaves the flag set, although the items now follow
  // the data values and not the strings.
  EXPECT_TRUE(l->GetSorted());
  auto sorted = values;
  // The expected order is computed with the same comparison the comparer uses. The numbers given
  // to V can't be relied on for it, as interface values have an order of their own.
  std::sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return nx_detail::DefaultCompare(a, b) < 0; });
  EXPECT_EQ(l->ToDataValuesArray(), sorted);
  for (Integer i = 0; i < l->GetCount(); ++i) {
    const Integer original = StrToInt(l->GetString(i).substr(1));
    EXPECT_EQ(l->GetDataValue(i), values[original]);
  }
}

TYPED_TEST(NxStringsTyped, EqualsComparesItemsByPosition) {
  auto V = [](int n) { return TestFixture::V(n); };
  auto a = this->NewList(), b = this->NewList();
  EXPECT_TRUE(a->Equals(b));
  a->AddData(u"x", V(1));
  a->AddData(u"y", V(2));
  b->AddData(u"x", V(1));
  EXPECT_FALSE(a->Equals(b));
  b->AddData(u"y", V(2));
  EXPECT_TRUE(a->Equals(b));
  b->SetDataValue(1, V(3));
  EXPECT_FALSE(a->Equals(b));
  // A comparer decides about values and gets this list's value first.
  std::vector<std::pair<TypeParam, TypeParam>> calls;
  // This comparer accepts any two values and records what it was given, so with it the result
  // depends on the strings alone. The second recorded call, V(2) and V(3), shows the argument
  // order: this list's value, then the other's.
  auto anyValue = TEqualityComparer<TypeParam>::Construct(
      [&](const TypeParam& l, const TypeParam& r) {
        calls.emplace_back(l, r);
        return true;
      },
      [](const TypeParam&) { return 0; });
  EXPECT_TRUE(a->Equals(b, anyValue));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1], std::make_pair(V(2), V(3)));
  b->SetString(1, u"Y");  // strings compare exactly, whatever the case settings
  EXPECT_FALSE(a->Equals(b, anyValue));
  b->Exchange(0, 1);
  EXPECT_FALSE(a->Equals(b, anyValue));
  // The record is emptied so that the last check can show that lists of two and three items are
  // told apart by their counts, without asking the comparer.
  calls.clear();
  b->Add(u"z");
  EXPECT_FALSE(a->Equals(b, anyValue));
  EXPECT_TRUE(calls.empty());
}

TYPED_TEST(NxStringsTyped, AssignAndAddGenericStrings) {
  auto V = [](int n) { return TestFixture::V(n); };
  auto source = this->NewList();
  source->AddData(u"B", V(1));
  source->AddData(u"A", V(2));
  source->AddData(u"B", V(3));
  auto target = this->NewList();
  target->SetSorted(true);
  target->AddData(u"old", V(4));
  int changing = 0, change = 0;
  target->SetOnChanging([&](TObject*) { ++changing; });
  target->SetOnChange([&](TObject*) { ++change; });
  // The items are added in the source's order under the target's own settings. "B" comes in with
  // V(1), "A" goes before it with V(2), and the second "B" with V(3) is ignored as a duplicate.
  // The old item is gone, and the target stays sorted.
  target->Assign(source);
  EXPECT_EQ(changing, 2);  // the clearing and the copy
  EXPECT_EQ(change, 2);
  using P = std::pair<String, TypeParam>;
  EXPECT_EQ(this->Items(target), (std::vector<P>{{u"A", V(2)}, {u"B", V(1)}}));
  EXPECT_TRUE(target->GetSorted());
  EXPECT_EQ(this->Items(source).size(), 3u);

  // Assigning a list to itself keeps it; adding it to itself doubles it once.
  target->Assign(target);
  EXPECT_EQ(target->GetCount(), 2);
  target->SetSorted(false);
  // The number of items to copy must be fixed before the first add. Read afresh at each step it
  // would grow with the list and the copy would not end; fixed at 2, it leaves four items.
  target->AddGenericStrings(target);
  EXPECT_EQ(this->Items(target), (std::vector<P>{{u"A", V(2)}, {u"B", V(1)}, {u"A", V(2)}, {u"B", V(1)}}));

  auto empty = this->NewList();
  changing = change = 0;
  target->AddGenericStrings(empty);
  // The copy announces itself even when there is nothing to add: one event before and one after.
  EXPECT_EQ(changing, 1);
  EXPECT_EQ(change, 1);

  auto refusing = this->NewList();
  refusing->SetSorted(true);
  refusing->SetDuplicates(dupError);
  // The copy is not undone when it fails. "B" and "A" are in before the second "B" is refused, so
  // both remain, in sorted order.
  EXPECT_THROW(refusing->AddGenericStrings(source), EStringListError);
  EXPECT_EQ(refusing->ToStringArray(), (TArray<String>{u"A", u"B"}));
  // A null source has to be refused before the target is cleared, which is why the four items are
  // still there afterwards.
  EXPECT_THROW(target->Assign(nullptr), EArgumentNilException);
  EXPECT_EQ(target->GetCount(), 4);
}

TYPED_TEST(NxStringsTyped, AddStringsFromAPlatformList) {
  TStringList platform;
  // The platform list keeps a number in the object slot of its first item. The copy takes over the
  // strings only, so the 5 does not appear and both items get the default value.
  platform.AddObject(u"one", TStringsHelper::IntegerToObject(5));
  platform.Add(u"two");
  auto l = this->NewList();
  int changing = 0;
  l->SetOnChanging([&](TObject*) { ++changing; });
  l->AddStrings(&platform);
  // Two items are added but one event is raised, because the whole copy runs inside a single
  // update bracket.
  EXPECT_EQ(changing, 1);
  EXPECT_EQ(l->ToStringArray(), (TArray<String>{u"one", u"two"}));
  EXPECT_EQ(l->ToDataValuesArray(), TArray<TypeParam>(2));
}

TEST(NxStrings, InterfaceValuesAreReleasedWithTheirItems) {
  TIntfPtr<TCounted> a = new TCounted, b = new TCounted;
  // Counts are compared with those read before the list existed, so the checks do not depend on
  // how many references the test itself holds.
  auto base = [](const TIntfPtr<TCounted>& p) { return p->RefCount(); };
  const int ra = base(a), rb = base(b);
  {
    auto l = CFxCollectionsFactory<TIntfPtr<IInterface>>::NewStrings();
    l->AddData(u"a", a.get());
    l->AddData(u"b", b.get());
    l->AddData(u"a2", a.get());
    EXPECT_EQ(base(a), ra + 2);
    // Two items held the object; removing "a" must give up just the one reference of that item,
    // leaving the one of "a2".
    l->Delete(0);
    EXPECT_EQ(base(a), ra + 1);
    l->SetSorted(true);
    l->SetDuplicates(dupIgnore);
    l->AddData(u"b", a.get());  // ignored: no reference kept
    EXPECT_EQ(base(a), ra + 1);
    // The list is sorted by now, so its first item is "a2", whose value is the object a. The pair
    // is kept past the enumeration to show that it owns a reference of its own.
    auto pair = *l->begin();
    l->Clear();
    EXPECT_EQ(base(a), ra + 1);  // the pair still holds its value
    pair = nullptr;
    EXPECT_EQ(base(a), ra);
    EXPECT_EQ(base(b), rb);
    l->AddData(u"x", b.get());
    l->SetCommaText(u"p,q");  // the text replaces the values too
    EXPECT_EQ(base(b), rb);
    // These two values are still in the list when the block ends. The checks after it show that
    // destroying the list releases them just as Clear does.
    l->AddData(u"y", a.get());
    l->AddData(u"z", b.get());
  }
  EXPECT_EQ(base(a), ra);
  EXPECT_EQ(base(b), rb);
}

// The bracket of a whole-list copy is closed in every case. A change handler that raises
// when it closes passes its failure to the caller; when an added item has failed already,
// that failure is the one passed on. Neither ends the process.
TEST(NxStrings, AChangeHandlerThatRaisesWhenACopyEndsReachesTheCaller) {
  TStringList platform;
  platform.Add(u"a");
  // The same string twice, here and in the other source, lets one pair of sources serve both
  // policies: dupAccept takes both items, and dupError raises at the second.
  platform.Add(u"a");
  auto source = CFxCollectionsFactory<Integer>::NewStrings();
  source->AddData(u"b", 1);
  source->AddData(u"b", 2);
  struct TCase {
    const char* name;
    TDuplicates duplicates;
    std::function<void(const TIntfPtr<INxStrings<Integer>>&)> copy;
    String raised;
  };
  const std::vector<TCase> cases = {
      {"AddStrings", dupAccept, [&](const auto& l) { l->AddStrings(&platform); }, u"handler refused"},
      {"AddGenericStrings", dupAccept, [&](const auto& l) { l->AddGenericStrings(source); }, u"handler refused"},
      {"AddStrings, a refused item", dupError, [&](const auto& l) { l->AddStrings(&platform); },
       u"String list does not allow duplicates"},
      {"AddGenericStrings, a refused item", dupError, [&](const auto& l) { l->AddGenericStrings(source); },
       u"String list does not allow duplicates"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto l = CFxCollectionsFactory<Integer>::NewStrings();
    l->SetSorted(true);
    l->SetDuplicates(c.duplicates);
    int changes = 0;
    // Raises each time it is called, and counts first, so a bracket that was closed twice or not
    // at all would show as a count other than 1.
    l->SetOnChange([&](TObject*) {
      ++changes;
      throw EInvalidOperation(u"handler refused");
    });
    String raised;
    try {
      c.copy(l);
    } catch (const Exception& e) {
      raised = e.Message();
    }
    // With dupAccept the copy itself succeeds and the handler's error arrives. With dupError both
    // fail, the item first and the handler while the bracket closes, and the item's message has to
    // be the one that gets out.
    EXPECT_EQ(raised, c.raised);
    EXPECT_EQ(changes, 1);
    // The items stay in either case: two when the error came from the handler after the copy, one
    // when the second item was refused.
    EXPECT_EQ(l->GetCount(), c.duplicates == dupAccept ? 2 : 1);
  }
}

TEST(NxStrings, ChangeEvents) {
  auto l = CFxCollectionsFactory<Integer>::NewStrings();
  std::vector<String> trace;
  TObject* sender = nullptr;
  l->SetOnChanging([&](TObject*) { trace.push_back(u"-"); });
  l->SetOnChange([&](TObject* s) {
    sender = s;
    trace.push_back(u"+");
  });
  // Clearing an empty list changes nothing and raises no event. The two adds after it give one
  // pair each, four entries.
  l->Clear();
  EXPECT_TRUE(trace.empty());
  l->AddData(u"a", 1);
  l->AddData(u"b", 2);
  EXPECT_EQ(trace.size(), 4u);
  EXPECT_NE(sender, nullptr);
  EXPECT_NE(dynamic_cast<TNRLStringList*>(sender), nullptr);  // the inner list
  trace.clear();
  // Exchanging an item with itself still raises a pair of events, while moving an item to its own
  // place returns before the bracket opens. The difference is part of the behaviour checked here.
  l->Exchange(1, 1);
  EXPECT_EQ(trace, (std::vector<String>{u"-", u"+"}));
  trace.clear();
  l->Move(1, 1);
  EXPECT_TRUE(trace.empty());
  // A move runs in one update bracket: one pair, also when it is refused (and the
  // refused move keeps its item).
  for (auto move : std::vector<std::function<void()>>{[&] { l->Move(0, 2); }, [&] { l->Move(5, 0); }}) {
    trace.clear();
    EXPECT_THROW(move(), EStringListError);
    EXPECT_EQ(trace, (std::vector<String>{u"-", u"+"}));
    EXPECT_EQ(l->ToStringArray(), (TArray<String>{u"a", u"b"}));
  }
  trace.clear();
  l->Move(0, 1);
  EXPECT_EQ(trace, (std::vector<String>{u"-", u"+"}));
  // With two items a second move from 0 to 1 undoes the first, so the list is back at a, b for the
  // steps below.
  l->Move(0, 1);
  l->SetSorted(true);
  trace.clear();
  // The refusal comes from inside the bracket, so even a sorted list that rejects the move raises
  // both events.
  EXPECT_THROW(l->Move(0, 1), EStringListError);
  EXPECT_EQ(trace, (std::vector<String>{u"-", u"+"}));
  l->SetSorted(false);
  trace.clear();
  // Data values lie outside the inner string list, so changing one directly raises nothing.
  l->SetDataValue(0, 5);
  EXPECT_TRUE(trace.empty());
  l->Insert(0, u"x");  // x, a, b with data indexes 2, 0, 1
  trace.clear();
  l->Delete(1);  // one pair for the removal, one for each renumbered item (x and b)
  EXPECT_EQ(trace.size(), 6u);
  EXPECT_EQ(l->GetDataValue(1), 2);
  l->SetDelimiter(u';');
  l->GetCommaText();
  // The count is still 6: neither setting the delimiter nor reading the comma text, which uses a
  // delimiter of its own, may count as a change of the list.
  EXPECT_EQ(trace.size(), 6u);
}

// The capacity of the list is its inner list's: it grows by 4 slots while below 9, by
// 16 up to 64 and by half beyond; Clear releases it.
TEST(NxStrings, CapacityGrowsInSteps) {
  auto l = CFxCollectionsFactory<Integer>::NewStrings();
  EXPECT_EQ(l->GetCapacity(), 0);
  std::vector<Integer> caps;
  for (Integer i = 0; i < 70; ++i) {
    l->AddData(IntToStr(i), i);
    // Records a capacity only when it differs from the last one, which reduces 70 adds to the
    // growth steps.
    if (caps.empty() || caps.back() != l->GetCapacity()) caps.push_back(l->GetCapacity());
  }
  // From 0, 4 and 8 the list grows by 4, giving 4, 8 and 12. From 12 on it grows by 16, giving 28,
  // 44, 60 and 76, and 70 items fit into 76, so the growth by half is not reached.
  EXPECT_EQ(caps, (std::vector<Integer>{4, 8, 12, 28, 44, 60, 76}));
  // 70 is the count itself, the smallest capacity that loses no item.
  l->SetCapacity(70);
  EXPECT_EQ(l->GetCapacity(), 70);
  l->SetCapacity(100);
  EXPECT_EQ(l->GetCapacity(), 100);
  l->Clear();
  EXPECT_EQ(l->GetCapacity(), 0);
}

TEST(NxStrings, CaseSensitivityResortsASortedList) {
  auto l = CFxCollectionsFactory<Integer>::NewStrings();
  l->SetSorted(true);
  l->SetDuplicates(dupAccept);
  l->AddData(u"b", 1);
  l->AddData(u"B", 2);
  l->AddData(u"a", 3);
  EXPECT_EQ(l->IndexOf(u"A"), 0);
  // The change has to sort the list again, because look-ups in a sorted list rely on its order.
  // "A" matched "a" before and now matches nothing.
  l->SetCaseSensitive(true);
  EXPECT_TRUE(l->GetSorted());
  EXPECT_EQ(l->IndexOf(u"A"), -1);
  // The test asks for the position instead of fixing it, so it does not depend on whether "b" or
  // "B" sorts first.
  EXPECT_EQ(l->GetDataValue(l->IndexOf(u"B")), 2);
  Integer index = -1;
  EXPECT_TRUE(l->Find(u"b", index));
  EXPECT_EQ(l->GetString(index), u"b");
}

// The custom sort is the list's own quick sort: the order of equal items follows from
// its exchanges (a library sort would leave them in another order).
TEST(NxStrings, CustomSortOrderOfEqualItems) {
  class TAllEqual : public TInterfaced<TInterfacedObject, INxStringsComparer<Integer>> {
   public:
    Integer Compare(const String&, const String&, Integer, Integer) override { return 0; }
  };
  // The expected rows follow from swapping the outer items inwards and then sorting the halves.
  // Three items need one exchange of the ends. Four go from a,b,c,d to d,b,c,a, then d,c,b,a, and
  // then each half swaps its two items, giving c,d,b,a and c,d,a,b: four exchanges.
  struct Row {
    String items;
    String sorted;
    int exchanges;
  } rows[] = {{u"a,b,c", u"c,b,a", 1}, {u"a,b,c,d", u"c,d,a,b", 4}};
  for (const Row& r : rows) {
    auto l = CFxCollectionsFactory<Integer>::NewStrings();
    l->SetCommaText(r.items);
    int changes = 0;
    l->SetOnChange([&](TObject*) { ++changes; });
    l->CustomSort(new TAllEqual);
    EXPECT_EQ(l->GetCommaText(), r.sorted);
    // An exchange raises one change event, so counting the events counts the exchanges.
    EXPECT_EQ(changes, r.exchanges);
    EXPECT_EQ(l->GetDataValue(0), 0);
  }
}

TEST(NxStrings, FindWithAComparer) {
  class TReverse : public TInterfaced<TInterfacedObject, IComparerString> {
   public:
    // The plain order with its sign turned round, so that a descending list counts as ordered.
    Integer Compare(const String& L, const String& R) override { return L < R ? 1 : (R < L ? -1 : 0); }
  };
  auto l = CFxCollectionsFactory<Integer>::NewStrings();
  l->SetCommaText(u"d,c,b,a");
  Integer index = -1;
  TIntfPtr<IComparerString> reverse = new TReverse;
  // The search halves the range by the given comparer, so the items must already stand in its
  // order, here d, c, b, a. Nothing checks that; the list's sorted flag is not set.
  EXPECT_TRUE(l->Find(u"b", index, reverse));
  EXPECT_EQ(index, 2);
  // A miss reports where the string would go: "bb" comes after "c" and before "b" in descending
  // order, which is position 2 again.
  EXPECT_FALSE(l->Find(u"bb", index, reverse));
  EXPECT_EQ(index, 2);
}

// --- text forms ------------------------------------------------------------

TEST(NxStringsText, EmptyAndSingleEmptyItem) {
  auto l = CFxCollectionsFactory<Integer>::NewStrings();
  EXPECT_EQ(l->GetCommaText(), u"");
  EXPECT_EQ(l->GetDelimitedText(), u"");
  EXPECT_EQ(l->GetTextStr(), u"");
  l->Add(u"");
  // The pair of quotes tells a list with one empty item from an empty list, whose text is empty.
  // With the quote character 0 that difference is lost in the delimited text, but not in the comma
  // text, which has its own quote.
  EXPECT_EQ(l->GetCommaText(), u"\"\"");
  EXPECT_EQ(l->GetTextStr(), u"\r\n");
  l->SetQuoteChar(0);
  EXPECT_EQ(l->GetDelimitedText(), u"");
  EXPECT_EQ(l->GetCommaText(), u"\"\"");
}

TEST(NxStringsText, CommaAndDelimitedText) {
  // Each row is a text, the strict setting and the items it must give. Without strict, blanks
  // around items are dropped and a blank inside separates, so "a b" is two items; with strict,
  // blanks are ordinary characters. A closing delimiter adds an empty item, an open quote runs to
  // the end, and a character of code 0 ends the text, which is why that row gives its length of 7.
  struct Row {
    String text;
    bool strict;
    TArray<String> items;
  } rows[] = {
      {u"a, b ,c", false, {u"a", u"b", u"c"}},
      {u"a, b ,c", true, {u"a", u" b ", u"c"}},
      {u"a,b,", false, {u"a", u"b", u""}},
      {u"", false, {}},
      {u"a b", false, {u"a", u"b"}},
      {u"a b", true, {u"a b"}},
      {u"\"x,\"\"y\"\"\",z", false, {u"x,\"y\"", u"z"}},
      {u"\"open", false, {u"open"}},
      {u"a,,b", false, {u"a", u"", u"b"}},
      {String(u"a,b\0c,d", 7), false, {u"a", u"b"}},
  };
  for (const Row& r : rows) {
    auto l = CFxCollectionsFactory<String>::NewStrings();
    l->SetStrictDelimiter(r.strict);
    l->SetCommaText(r.text);
    EXPECT_EQ(l->ToStringArray(), r.items) << StringToUtf8(r.text);
  }
  auto l = CFxCollectionsFactory<String>::NewStrings();
  l->SetTextStr(u"a\r\nb c\r\nx\"y\r\n");
  // "b c" is quoted for its blank and x"y for its quote, which is doubled inside. "a" needs no
  // quotes.
  const String comma = u"a,\"b c\",\"x\"\"y\"";
  EXPECT_EQ(l->GetCommaText(), comma);
  l->SetCommaText(comma);
  EXPECT_EQ(l->ToStringArray(), (TArray<String>{u"a", u"b c", u"x\"y"}));

  l->SetDelimiter(u';');
  l->SetQuoteChar(u'\'');
  // With the single quote as the quote character, the double quote in the last item is an ordinary
  // character and the item stays bare.
  EXPECT_EQ(l->GetDelimitedText(), u"a;'b c';x\"y");
  EXPECT_EQ(l->GetCommaText(), comma);  // its own delimiter and quote
  EXPECT_EQ(l->GetDelimiter(), u';');
  l->SetQuoteChar(0);
  // Without a quote character nothing can be protected, so "b c" is written as it stands and would
  // not read back as one item without strict.
  EXPECT_EQ(l->GetDelimitedText(), u"a;b c;x\"y");
  l->SetStrictDelimiter(true);
  l->SetDelimitedText(u"'q';r s");
  EXPECT_EQ(l->ToStringArray(), (TArray<String>{u"'q'", u"r s"}));
}

TEST(NxStringsText, LineText) {
  // The default break takes a CR, an LF or the two together as one line end, so LF followed by CR
  // is two ends with an empty line between them. Another break is matched exactly and from the
  // left: in "a||b|||c" the first two of the three bars are the break and the third belongs to
  // "c". An empty break leaves the text as one item.
  struct Row {
    String lineBreak;
    String text;
    TArray<String> items;
  } rows[] = {
      {u"\r\n", u"a\r\nb\rc\nd\r\n", {u"a", u"b", u"c", u"d"}},
      {u"\r\n", u"a\n\rb", {u"a", u"", u"b"}},
      {u"\r\n", u"", {}},
      {u"\r\n", String(u"a\0b", 3), {String(u"a\0b", 3)}},
      {u"\n", u"a\r\nb\n\nc", {u"a\r", u"b", u"", u"c"}},
      {u"\n", u"a\n", {u"a"}},
      {u"||", u"a||b|||c", {u"a", u"b", u"|c"}},
      {u"", u"a\r\nb", {u"a\r\nb"}},
  };
  for (const Row& r : rows) {
    auto l = CFxCollectionsFactory<Integer>::NewStrings();
    l->SetLineBreak(r.lineBreak);
    l->SetTextStr(r.text);
    EXPECT_EQ(l->ToStringArray(), r.items) << StringToUtf8(r.text);
  }
  auto l = CFxCollectionsFactory<Integer>::NewStrings();
  l->SetCommaText(u"a,b");
  // Writing ends the last item with a break too, and reading adds no empty item for a break at the
  // end, so the two forms match.
  EXPECT_EQ(l->GetTextStr(), u"a\r\nb\r\n");
  l->SetLineBreak(u"|");
  EXPECT_EQ(l->GetTextStr(), u"a|b|");
}

// --- the text forms against readings written from their rules ------------------

namespace textref {

// Code 0 is left out on purpose: it ends a text and is not skipped like a blank.
bool Blank(char16_t c) { return c >= 1 && c <= 32; }

// Fewer than `most` characters drawn from `pool`.
String Random(std::mt19937& rnd, const String& pool, size_t most) {
  String s;
  // The remainder gives lengths from 0 to most - 1, so text(7) makes at most six characters, and
  // most must not be 0.
  for (size_t n = rnd() % most; n > 0; --n) s += pool[rnd() % pool.size()];
  return s;
}

// Writes items as the list is expected to: an item is quoted when it holds the quote, the
// delimiter or, without strict, a blank, and quotes inside it are doubled. With a comma and a
// double quote the items a and b c become a,"b c".
String Delimited(const TArray<String>& items, char16_t d, char16_t q, bool strict) {
  if (items.empty()) return String();
  // A lone empty item is the one case where emptiness needs quotes. Among several items the
  // delimiters show it, as in "a,,b", so the test for quoting below leaves empty items bare.
  if (items.size() == 1 && items[0].empty()) return q ? String(2, q) : String();
  String r;
  for (const String& s : items) {
    bool quote = q != 0 && !s.empty() &&
                 std::any_of(s.begin(), s.end(), [&](char16_t c) { return c == q || c == d || (!strict && Blank(c)); });
    if (quote) {
      r += q;
      for (char16_t c : s) r += c == q ? String(2, q) : String(1, c);
      r += q;
    } else {
      r += s;
    }
    r += d;
  }
  // Each item added a delimiter after itself; the last one goes. The list is not empty here, so
  // there is one to remove.
  r.pop_back();
  return r;
}

TArray<String> FromDelimited(String t, char16_t d, char16_t q, bool strict) {
  // Without a character of code 0 the search returns npos, and the text is taken whole.
  t = t.substr(0, t.find(u'\0'));
  const size_t n = t.size();
  size_t p = 0;
  auto skip = [&] {
    if (!strict)
      while (p < n && Blank(t[p])) ++p;
  };
  TArray<String> items;
  skip();
  while (p < n) {
    String token;
    // An item that begins with the quote is read up to the next single quote. A doubled quote
    // stands for one character of the item, and the end of the text closes an open item. From
    // "x,""y""" this gives x,"y".
    if (q != 0 && t[p] == q) {
      for (++p; p < n; ++p) {
        if (t[p] != q) token += t[p];
        else if (p + 1 < n && t[p + 1] == q) token += q, ++p;
        else {
          ++p;
          break;
        }
      }
    } else {
      // An item without quotes ends at the delimiter or, without strict, at a blank. A quote in
      // its middle is an ordinary character.
      const size_t start = p;
      while (p < n && t[p] != d && (strict || !Blank(t[p]))) ++p;
      token = t.substr(start, p - start);
    }
    items.push_back(token);
    skip();
    // A delimiter is not required between items: in "a b" read without strict, the blank has been
    // skipped and the loop simply goes on with "b". A delimiter on the last character announces
    // one more item, which is empty, so "a," gives two.
    if (p < n && t[p] == d) {
      if (p == n - 1) items.push_back(String());
      ++p;
      skip();
    }
  }
  return items;
}

TArray<String> FromLines(const String& t, const String& lb) {
  TArray<String> items;
  if (t.empty()) return items;
  if (lb.empty()) return {t};
  size_t p = 0;
  // The item ends at a CR or an LF; then one CR and one LF are taken if present. So CR LF counts
  // once, while in "a", LF, CR, "b" the LF ends "a" and the CR ends an empty item.
  if (lb == u"\r\n") {
    while (p < t.size()) {
      const size_t start = p;
      while (p < t.size() && t[p] != u'\r' && t[p] != u'\n') ++p;
      items.push_back(t.substr(start, p - start));
      if (p < t.size() && t[p] == u'\r') ++p;
      if (p < t.size() && t[p] == u'\n') ++p;
    }
    return items;
  }
  for (size_t at; (at = t.find(lb, p)) != String::npos; p = at + lb.size()) items.push_back(t.substr(p, at - p));
  // What follows the last break is an item only if something is there, so "a" and a break give one
  // item and not two.
  if (p < t.size()) items.push_back(t.substr(p));
  return items;
}

}  // namespace textref

// Random lists and texts full of delimiters, quotes, blanks, control characters,
// characters of code 0, surrogates and Slovak letters, read and written under random
// settings; every text setter leaves each item with the default data value.
TEST(NxStringsText, TextFormsAgainstReferenceReadings) {
  // The last three characters are given as a braced list, since a literal would end at the code 0.
  // The two halves of a surrogate pair stand alone there, so the texts also contain characters
  // that are no valid UTF-16.
  const String pool = String(u"ab\u017D\u00E1 \t\u0001\u001F\u0020\u0021,;|\"'\r\n\u00A0\U0001F600") +
                      String{char16_t(0xD800), char16_t(0xDC00), u'\0'};
  // The two tables overlap in the comma, the bar and the double quote, so some rounds use one
  // character both as delimiter and as quote. Others use a blank or a tab as delimiter, which
  // reading without strict also skips.
  const char16_t delimiters[] = {u',', u';', u'|', u' ', u'\t', u'"', u'\u017D'};
  const char16_t quotes[] = {u'"', u'\'', 0, u',', u'|'};
  const String breaks[] = {u"\r\n", u"\n", u"\r", u"||", u"", u"\u017D\u017D"};
  const unsigned seed = 3102;
  std::mt19937 rnd(seed);
  auto text = [&](size_t most) { return textref::Random(rnd, pool, most); };
  // True when there is one data value for each item and each of them is 0, the default of Integer.
  auto defaults = [](const TIntfPtr<INxStrings<Integer>>& l) {
    const TArray<Integer> data = l->ToDataValuesArray();
    return data.size() == size_t(l->GetCount()) && std::all_of(data.begin(), data.end(), [](Integer v) { return v == 0; });
  };
  for (int round = 0; round < 4000; ++round) {
    SCOPED_TRACE(testing::Message() << "seed " << seed << ", round " << round);
    const char16_t d = delimiters[rnd() % std::size(delimiters)];
    const char16_t q = quotes[rnd() % std::size(quotes)];
    const bool strict = rnd() % 2;
    const String lb = breaks[rnd() % std::size(breaks)];
    auto l = CFxCollectionsFactory<Integer>::NewStrings();
    l->SetDelimiter(d);
    l->SetQuoteChar(q);
    l->SetStrictDelimiter(strict);
    l->SetLineBreak(lb);

    TArray<String> items;
    for (size_t n = rnd() % 6; n > 0; --n) {
      items.push_back(text(7));
      // The values count down to 1 and are not 0, so a value that survives a text setter is
      // noticed by the check for defaults.
      l->AddData(items.back(), Integer(n));
    }
    EXPECT_EQ(l->GetDelimitedText(), textref::Delimited(items, d, q, strict));
    // The comma text has its own delimiter and quote but follows the strict setting of the list.
    // The two checks further down make sure that reading it left the list's own delimiter and
    // quote as they were.
    EXPECT_EQ(l->GetCommaText(), textref::Delimited(items, u',', u'"', strict));
    String lines;
    for (const String& s : items) lines += s + lb;
    EXPECT_EQ(l->GetTextStr(), lines);
    EXPECT_EQ(l->GetDelimiter(), d);
    EXPECT_EQ(l->GetQuoteChar(), q);

    // About a third of the texts are well-formed output of the reference writer; random characters
    // alone would rarely give a properly quoted item. The others have up to 15 characters, and in
    // every 200th round up to 2999, which reaches sizes where buffers have to grow.
    const String t = rnd() % 3 == 0 ? textref::Delimited(items, d, q, strict) : text(round % 200 == 0 ? 3000 : 16);
    const std::string shown = StringToUtf8(t);
    l->SetDelimitedText(t);
    EXPECT_EQ(l->ToStringArray(), textref::FromDelimited(t, d, q, strict)) << shown;
    EXPECT_TRUE(defaults(l)) << shown;
    // Puts a value of 9 into the list before the next setter runs. Without it the values would
    // already be defaults and the check after the setter would prove nothing.
    l->AddData(u"x", 9);
    l->SetCommaText(t);
    EXPECT_EQ(l->ToStringArray(), textref::FromDelimited(t, u',', u'"', strict)) << shown;
    EXPECT_TRUE(defaults(l)) << shown;
    l->AddData(u"x", 9);
    l->SetTextStr(t);
    EXPECT_EQ(l->ToStringArray(), textref::FromLines(t, lb)) << shown;
    EXPECT_TRUE(defaults(l)) << shown;
  }
}

// Name-value reads and writes on a random unsorted list, against a list of pairs kept
// by the rules: a name is found where an item begins with it, without case, and the
// separator follows; the separator of the moment is the one written.
TEST(NxStringsText, NameValueAccessAgainstReference) {
  // The pool is small so that names meet often, and it holds both separators, so items without a
  // name and names that contain a separator come up as well.
  const String pool = u"aAbB==:\u017D ";
  const unsigned seed = 31024;
  std::mt19937 rnd(seed);
  auto text = [&](size_t most) { return textref::Random(rnd, pool, most); };
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(testing::Message() << "seed " << seed << ", round " << round);
    auto l = CFxCollectionsFactory<Integer>::NewStrings();
    std::vector<std::pair<String, Integer>> ref;
    char16_t sep = u'=';
    // Name and value are split at the first separator, so "a=b=c" has the name "a" and the value
    // "b=c". Without a separator both are empty.
    auto nameOf = [&](const String& s) {
      const size_t at = s.find(sep);
      return at == String::npos ? String() : s.substr(0, at);
    };
    auto valueOf = [&](const String& s) {
      const size_t at = s.find(sep);
      return at == String::npos ? String() : s.substr(at + 1);
    };
    // The look-up does not split the item; it asks whether the item begins with the name and has
    // the separator right behind it. So "a=b=c" is found under "a" and also under "a=b". The item
    // must be longer than the name, or there would be no character left to compare with the
    // separator.
    auto indexOfName = [&](const String& name) {
      for (size_t i = 0; i < ref.size(); ++i) {
        const String& s = ref[i].first;
        if (s.size() > name.size() && SameText(s.substr(0, name.size()), name) && s[name.size()] == sep)
          return Integer(i);
      }
      return Integer(-1);
    };
    for (int step = 0; step < 40; ++step) {
      const String name = text(3), value = rnd() % 4 == 0 ? String() : text(4);
      // Gives an index from -1 to the last item: with three items the remainder is 0 to 3, and
      // less one that is -1 to 2.
      const Integer at = ref.empty() ? -1 : Integer(rnd() % (ref.size() + 1)) - 1;
      switch (rnd() % 6) {
        case 0: {
          const String s = text(6);
          ref.emplace_back(s, Integer(step + 1));
          l->AddData(s, step + 1);
          break;
        }
        case 1: {
          const Integer i = indexOfName(name);
          EXPECT_EQ(l->IndexOfName(name), i) << StringToUtf8(name);
          EXPECT_EQ(l->GetValue(name), i < 0 ? String() : ref[i].first.substr(name.size() + 1)) << StringToUtf8(name);
          break;
        }
        case 2: {
          Integer i = indexOfName(name);
          // A value that is not empty rewrites the item found, or else a new one at the end with
          // the data value 0. The name is written as passed, so setting "A" on "a=1" also changes
          // the letter. An empty value removes the item found and does nothing when there is none.
          if (!value.empty()) {
            if (i < 0) ref.emplace_back(String(), 0), i = Integer(ref.size()) - 1;
            ref[i].first = name + sep + value;
          } else if (i >= 0) {
            ref.erase(ref.begin() + i);
          }
          l->SetValue(name, value);
          break;
        }
        case 3:
          if (at >= 0) {
            EXPECT_EQ(l->GetName(at), nameOf(ref[at].first));
            EXPECT_EQ(l->GetValueFromIndex(at), valueOf(ref[at].first));
          } else {
            EXPECT_EQ(l->GetValueFromIndex(at), String());
          }
          break;
        case 4: {
          Integer i = at;
          if (!value.empty()) {
            if (i < 0) ref.emplace_back(String(), 0), i = Integer(ref.size()) - 1;
            // The part before the first separator is kept and the rest replaced. An item without a
            // separator loses its text and becomes the separator and the value.
            ref[i].first = nameOf(ref[i].first) + sep + value;
          } else if (i >= 0) {
            ref.erase(ref.begin() + i);
          }
          l->SetValueFromIndex(at, value);
          break;
        }
        default:
          // No item is rewritten here. The same texts are split differently from the next step on:
          // "a:b=c" has the name "a:b" under "=" and "a" under ":".
          sep = rnd() % 2 ? u'=' : u':';
          l->SetNameValueSeparator(sep);
      }
      ASSERT_EQ(l->GetCount(), Integer(ref.size()));
      for (size_t i = 0; i < ref.size(); ++i) {
        ASSERT_EQ(l->GetString(Integer(i)), ref[i].first) << i;
        ASSERT_EQ(l->GetDataValue(Integer(i)), ref[i].second) << i;
      }
    }
    EXPECT_THROW(l->GetName(l->GetCount()), Exception);
    EXPECT_THROW(l->GetValueFromIndex(l->GetCount()), Exception);
    EXPECT_THROW(l->SetValueFromIndex(l->GetCount(), u"v"), Exception);
  }
}

// Random item operations with hostile indexes on unsorted and sorted lists under each
// duplicates policy, against a list of (string, data value) pairs kept by the rules:
// the sorted add's place and policy, the refusals of a sorted list, the index errors,
// and every data value following its string through inserts, deletes, exchanges, moves
// and sorts. Strings are made of a, b and c, whose locale order is their plain order.
// Whole-list operations against a reference held as plain pairs: Equals compares by
// position, strings exactly (case variants, characters beyond the BMP and lone
// surrogates are different strings), values by the default equality or by the given
// comparer, which is never called when the counts differ; the exported arrays keep
// each value beside its string after reordering; Assign into a sorted target keeps
// the target's settings and adds in the source's order, the first of equal strings
// winning under dupIgnore and the first duplicate ending the copy under dupError.
TEST(NxStrings, WholeListOperationsAgainstReference) {
  const std::vector<String> pool = {u"a", u"A", u"b", u"á", u"Á", u"\U0001F600", u"\xD800", u""};
  std::mt19937 rnd(3103);
  using Item = std::pair<String, Integer>;
  auto fill = [&](const TIntfPtr<INxStrings<Integer>>& l, std::vector<Item>& ref, int n) {
    for (int i = 0; i < n; ++i) {
      // The values lie around zero, from -1 to 1, or at the lower end of the range, from INT_MIN
      // to INT_MIN + 2. Adding INT_MIN + 1 to the smallest, -1, is just INT_MIN, so the sum does
      // not overflow.
      Item it{pool[rnd() % pool.size()], Integer(rnd() % 3) - 1 + (rnd() % 2 ? INT_MIN + 1 : 0)};
      l->AddData(it.first, it.second);
      ref.push_back(it);
    }
  };
  for (int round = 0; round < 1500; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    auto a = CFxCollectionsFactory<Integer>::NewStrings(), b = CFxCollectionsFactory<Integer>::NewStrings();
    std::vector<Item> ra, rb;
    fill(a, ra, rnd() % 4);
    if (rnd() % 2) {  // often a near copy, so that equal lists come up
      for (const Item& it : ra) b->AddData(it.first, it.second);
      rb = ra;
      if (!rb.empty() && rnd() % 2) {
        const Integer i = rnd() % rb.size();
        // Flipping the lowest bit changes the value for certain, so this copy differs from a in
        // exactly one data value and in no string.
        rb[i].second ^= 1;
        b->SetDataValue(i, rb[i].second);
      }
    } else {
      fill(b, rb, rnd() % 4);
    }
    // The settings are drawn separately for the two lists because Equals has to ignore them; the
    // expected result below is a plain comparison of the pairs.
    a->SetCaseSensitive(rnd() % 2);
    b->SetCaseSensitive(rnd() % 2);
    // Reorder a: its arrays still pair each value with its string.
    if (ra.size() > 1) {
      const Integer i = rnd() % ra.size(), j = rnd() % ra.size();
      if (rnd() % 2) {
        a->Exchange(i, j);
        std::swap(ra[i], ra[j]);
      } else {
        a->Move(i, j);
        // The model of a move: take the item out, then put it in at j of the shortened list.
        // Moving 0 to 2 turns a, b, c into b, c, a.
        const Item it = ra[i];
        ra.erase(ra.begin() + i);
        ra.insert(ra.begin() + j, it);
      }
    }
    std::vector<String> strs;
    std::vector<Integer> vals;
    for (const Item& it : ra) {
      strs.push_back(it.first);
      vals.push_back(it.second);
    }
    ASSERT_EQ(a->ToStringArray(), strs);
    ASSERT_EQ(a->ToDataValuesArray(), vals);

    EXPECT_EQ(a->Equals(b), ra == rb);
    int calls = 0;
    // The strings alone decide once the comparer accepts everything, so this result is worked out
    // from the counts and the strings, leaving the data values aside.
    bool stringsEqual = ra.size() == rb.size();
    for (size_t i = 0; stringsEqual && i < ra.size(); ++i) stringsEqual = ra[i].first == rb[i].first;
    auto anyValue = TEqualityComparer<Integer>::Construct(
        [&](const Integer&, const Integer&) {
          ++calls;
          return true;
        },
        [](const Integer&) { return 0; });
    EXPECT_EQ(a->Equals(b, anyValue), stringsEqual);
    if (ra.size() != rb.size()) EXPECT_EQ(calls, 0);

    // Assign a into a sorted target (case-sensitive, ordinal order is the sort order of
    // these plain letters only, so the target takes the ASCII items of a).
    auto source = CFxCollectionsFactory<Integer>::NewStrings();
    std::vector<Item> rs;
    for (const Item& it : ra)
      if (it.first == u"a" || it.first == u"b") {
        source->AddData(it.first, it.second);
        rs.push_back(it);
      }
    auto target = CFxCollectionsFactory<Integer>::NewStrings();
    const TDuplicates dup = rnd() % 2 ? dupIgnore : dupError;
    target->SetSorted(true);
    target->SetDuplicates(dup);
    // This item has to vanish in the assignment; the model of the target therefore starts empty.
    target->AddData(u"c", 99);
    std::vector<Item> rt;
    bool refused = false;
    for (const Item& it : rs) {
      auto at = std::find_if(rt.begin(), rt.end(), [&](const Item& x) { return x.first == it.first; });
      if (at != rt.end()) {
        // The first repeated string decides. Under dupError the model stops there, keeping what it
        // has so far, as the list does when Assign raises; under dupIgnore the later item is
        // passed over and the first keeps its value.
        refused = dup == dupError;
        if (refused) break;
        continue;
      }
      // Inserts at the sorted place, so the model stays in order after each item and needs no sort
      // at the end.
      rt.insert(std::lower_bound(rt.begin(), rt.end(), it, [](const Item& x, const Item& y) { return x.first < y.first; }), it);
    }
    if (refused)
      EXPECT_THROW(target->Assign(source), EStringListError);
    else
      target->Assign(source);
    std::vector<Item> got;
    for (Integer i = 0; i < target->GetCount(); ++i) got.emplace_back(target->GetString(i), target->GetDataValue(i));
    EXPECT_EQ(got, rt);
    EXPECT_TRUE(target->GetSorted());
    EXPECT_EQ(target->GetDuplicates(), dup);
  }
}

TEST(NxStrings, ItemOperationsAgainstReference) {
  const unsigned seed = 3101;
  std::mt19937 rnd(seed);
  using Item = std::pair<String, Integer>;
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(testing::Message() << "seed " << seed << ", round " << round);
    auto l = CFxCollectionsFactory<Integer>::NewStrings();
    std::vector<Item> ref;
    bool sorted = false;
    const TDuplicates dup = std::vector<TDuplicates>{dupIgnore, dupAccept, dupError}[rnd() % 3];
    l->SetDuplicates(dup);
    Integer next = 1;
    // Up to three letters out of three: few enough different strings for duplicates to come up
    // often.
    auto text = [&] { return textref::Random(rnd, u"abc", 4); };
    // The place of a string in the sorted reference: the first item not below it
    // (dupAccept inserts before equal strings; the others meet an equal one first).
    auto lowest = [&](const String& s) {
      return Integer(std::lower_bound(ref.begin(), ref.end(), s, [](const Item& i, const String& v) {
                       return i.first < v;
                     }) - ref.begin());
    };
    // After a sort equal strings may stand in any order: take the list's order once it
    // holds the same pairs in string order.
    auto adoptSorted = [&] {
      std::vector<Item> got;
      for (Integer i = 0; i < l->GetCount(); ++i) got.emplace_back(l->GetString(i), l->GetDataValue(i));
      ASSERT_TRUE(std::is_sorted(got.begin(), got.end(), [](const Item& a, const Item& b) { return a.first < b.first; }));
      ASSERT_TRUE(std::is_permutation(got.begin(), got.end(), ref.begin(), ref.end()));
      ref = got;
    };
    for (int step = 0; step < 50; ++step) {
      const Integer n = Integer(ref.size());
      // The edges of the valid range, their neighbours and the extremes of the type, with one
      // index that is valid or equals the count. The modulus is n + 1, so it is not 0 for an empty
      // list.
      const Integer hostile[] = {INT_MIN, -1, 0, n - 1, n, n + 1, INT_MAX, Integer(rnd() % (n + 1))};
      auto index = [&] { return hostile[rnd() % std::size(hostile)]; };
      // Set before the list is called, from the model alone. The model is changed only when the
      // call is expected to succeed, so after a refusal both must still be the same, and the
      // comparison at the end of the step checks that as well.
      bool raises = false;
      std::string op;
      try {
        switch (rnd() % 9) {
          case 0: {
            const String s = text();
            // Each add takes a new number, even one that is refused, so a data value identifies
            // the add it came from.
            const Integer v = next++;
            op = "AddData";
            Integer want = n;
            if (sorted) {
              want = lowest(s);
              const bool equal = want < n && ref[want].first == s;
              if (equal && dup == dupError) raises = true;
              else if (!equal || dup == dupAccept) ref.insert(ref.begin() + want, Item(s, v));
              else ASSERT_EQ(l->AddData(s, v), l->IndexOf(s));  // dupIgnore: the present item's index
              // The ignored add has been made in the branch above, so the common call below is
              // left out.
              if (equal && dup == dupIgnore) break;
            } else {
              ref.emplace_back(s, v);
            }
            EXPECT_EQ(l->AddData(s, v), want);
            break;
          }
          case 1: {
            const Integer i = index(), v = next++;
            const String s = text();
            op = "InsertData " + std::to_string(i);
            raises = sorted || i < 0 || i > n;
            if (!raises) ref.insert(ref.begin() + i, Item(s, v));
            l->InsertData(i, s, v);
            break;
          }
          case 2: {
            const Integer i = index();
            op = "Delete " + std::to_string(i);
            raises = i < 0 || i >= n;
            if (!raises) ref.erase(ref.begin() + i);
            l->Delete(i);
            break;
          }
          case 3: {
            const Integer a = index(), b = index();
            op = "Exchange " + std::to_string(a) + " " + std::to_string(b);
            raises = a < 0 || a >= n || b < 0 || b >= n;
            if (!raises) std::swap(ref[a], ref[b]);
            l->Exchange(a, b);
            if (sorted && !raises && a != b) {  // the list may now be out of order: start it afresh
              l->SetSorted(false);
              sorted = false;
            }
            break;
          }
          case 4: {
            const Integer from = index(), to = rnd() % 3 == 0 ? from : index();
            op = "Move " + std::to_string(from) + " " + std::to_string(to);
            // A move to the same place returns before the indexes are looked at, so even INT_MAX
            // to INT_MAX raises nothing, and a sorted list accepts it too. Repeating the source
            // index in about a third of the cases brings this up often.
            raises = from != to && (sorted || from < 0 || from >= n || to < 0 || to >= n);
            if (!raises && from != to) nx_test::MoveItem(ref, from, to);
            l->Move(from, to);
            break;
          }
          case 5: {
            const Integer i = index();
            const String s = text();
            op = "SetString/SetDataValue " + std::to_string(i);
            raises = i < 0 || i >= n;
            // Data values may be set in a sorted list and strings may not. So on a sorted list
            // with a valid index the value changes sign and stays changed, while SetString after
            // it is refused. The numbers are small, so the negation can't overflow.
            if (!raises) ref[i].second = -ref[i].second;
            if (!raises) l->SetDataValue(i, ref[i].second);
            raises = raises || sorted;
            if (!raises) ref[i].first = s;
            l->SetString(i, s);
            break;
          }
          case 6: {
            op = "lookups";
            const String s = text();
            const auto at = std::find_if(ref.begin(), ref.end(), [&](const Item& i) { return i.first == s; });
            Integer v = -7;
            EXPECT_EQ(l->TryGetValue(s, v), at != ref.end()) << StringToUtf8(s);
            if (at != ref.end()) {
              // In a sorted list with equal strings the search may stop at any of them. So the
              // string and value at the returned index are compared, and the exact position is
              // asked for only in an unsorted list, which is searched from the front.
              EXPECT_EQ(ref[l->IndexOf(s)].first, s);
              if (!sorted) EXPECT_EQ(l->IndexOf(s), Integer(at - ref.begin()));
              EXPECT_EQ(v, ref[l->IndexOf(s)].second);
            } else {
              EXPECT_EQ(l->IndexOf(s), -1);
            }
            const Integer d = ref.empty() ? 0 : ref[rnd() % ref.size()].second;
            const auto byData = std::find_if(ref.begin(), ref.end(), [&](const Item& i) { return i.second == d; });
            EXPECT_EQ(l->IndexOfData(d), byData == ref.end() ? -1 : Integer(byData - ref.begin()));
            const Integer i = index();
            raises = i < 0 || i >= n;
            // Called for its refusal alone: an index outside the items must raise, and the value
            // of a valid one is compared for all items after the step.
            l->GetDataValue(i);
            break;
          }
          case 7:
            op = "SetSorted";
            sorted = !sorted;
            // Switching the flag on sorts the items, so the model has to take over the new order.
            // Switching it off moves nothing.
            l->SetSorted(sorted);
            if (sorted) adoptSorted();
            break;
          default:
            op = "Sort";
            l->Sort();
            // On a list that is already sorted, Sort must not move anything. The model is left as
            // it is then, and the comparison below would show a change.
            if (!sorted) adoptSorted();
        }
        EXPECT_FALSE(raises) << op << ": no error";
      } catch (const Exception& e) {
        // An exception is right exactly when the model foresaw one, and then the message is not
        // compared. The line before this handler is reached when the call went through.
        EXPECT_TRUE(raises) << op << ": " << StringToUtf8(e.Message());
      }
      ASSERT_EQ(l->GetSorted(), sorted);
      ASSERT_EQ(l->GetCount(), Integer(ref.size())) << op;
      for (Integer i = 0; i < l->GetCount(); ++i) {
        ASSERT_EQ(l->GetString(i), ref[i].first) << op << " at " << i;
        ASSERT_EQ(l->GetDataValue(i), ref[i].second) << op << " at " << i;
      }
    }
  }
}

// --- loading and saving ------------------------------------------------------

class NxStringsFiles : public testing::Test {
 protected:
  String File(const char* name) { return Utf8ToString((fDir / name).string()); }
  static TBytes Read(const String& name) {
    // Binary mode on both sides, so that the bytes are compared as they are on disk, line ends and
    // zeros included.
    std::ifstream f(StringToUtf8(name), std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(f), {});
  }
  static void Write(const String& name, const TBytes& b) {
    std::ofstream f(StringToUtf8(name), std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  // Has to stand before fDir, which is initialised from it; members are set up in the order of
  // their declaration.
  nx_test::TTempFolder fTemp{"nxstrings"};
  std::filesystem::path fDir = fTemp.Root();
};

// Takes the first array by value and extends that copy, so the mark in the caller's row stays
// usable for the next round.
TBytes Cat(TBytes a, const TBytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(NxStringsFiles, ByteExactRoundTripsPerEncoding) {
  // "Žltý kôň\r\nä\r\n" in each encoding; the mark, when written, comes first.
  const String text = u"Žltý kôň\r\nä\r\n";
  // The letters outside ASCII make the encodings differ: the first one is C5 BD in UTF-8, 7D 01 or
  // 01 7D in UTF-16 and the single byte 8E in the ANSI page. The last row has no mark, so its two
  // passes must write the same bytes.
  struct Row {
    const char* name;
    TEncoding* enc;
    TBytes mark;
    TBytes body;
  } rows[] = {
      {"utf8", TEncoding::UTF8(), {0xEF, 0xBB, 0xBF},
       {0xC5, 0xBD, 'l', 't', 0xC3, 0xBD, ' ', 'k', 0xC3, 0xB4, 0xC5, 0x88, '\r', '\n', 0xC3, 0xA4, '\r', '\n'}},
      {"utf16le", TEncoding::Unicode(), {0xFF, 0xFE},
       {0x7D, 0x01, 'l', 0, 't', 0, 0xFD, 0, ' ', 0, 'k', 0, 0xF4, 0, 0x48, 0x01, '\r', 0, '\n', 0, 0xE4, 0, '\r', 0, '\n', 0}},
      {"utf16be", TEncoding::BigEndianUnicode(), {0xFE, 0xFF},
       {0x01, 0x7D, 0, 'l', 0, 't', 0, 0xFD, 0, ' ', 0, 'k', 0, 0xF4, 0x01, 0x48, 0, '\r', 0, '\n', 0, 0xE4, 0, '\r', 0, '\n'}},
      {"cp1250", TEncoding::ANSI(), {}, {0x8E, 'l', 't', 0xFD, ' ', 'k', 0xF4, 0xF2, '\r', '\n', 0xE4, '\r', '\n'}},
  };
  for (const Row& r : rows) {
    for (bool bom : {true, false}) {
      SCOPED_TRACE(std::string(r.name) + (bom ? " with mark" : " without mark"));
      auto l = CFxCollectionsFactory<Integer>::NewStrings();
      l->SetTextStr(text);
      l->SetWriteBOM(bom);
      const String name = File(r.name);
      l->SaveToFile(name, r.enc);
      const TBytes expected = bom ? Cat(r.mark, r.body) : r.body;
      EXPECT_EQ(Read(name), expected);

      // Loading with the encoding given reads both forms.
      auto back = CFxCollectionsFactory<Integer>::NewStrings();
      back->LoadFromFile(name, r.enc);
      EXPECT_EQ(back->GetTextStr(), text);
      EXPECT_EQ(back->GetEncoding()->GetCodePage(), r.enc->GetCodePage());
      // Saved again without an encoding: the loaded one, byte for byte.
      back->SetWriteBOM(bom);
      // No encoding is given, so the one remembered from loading has to be used. Equal bytes show
      // that both the encoding and the choice about the mark were carried over.
      back->SaveToFile(name);
      EXPECT_EQ(Read(name), expected);

      // Loading without an encoding: a mark decides, otherwise DefaultEncoding.
      auto detected = CFxCollectionsFactory<Integer>::NewStrings();
      // Without a mark nothing in the bytes names the encoding, so it has to be set as the
      // default. The ANSI row passes even when this is skipped, since ANSI is the default of a new
      // list.
      if (!bom) detected->SetDefaultEncoding(r.enc);
      detected->LoadFromFile(name);
      EXPECT_EQ(detected->GetTextStr(), text);
      EXPECT_EQ(detected->GetEncoding()->GetCodePage(), r.enc->GetCodePage());
      EXPECT_EQ(detected->ToDataValuesArray(), TArray<Integer>(2));
    }
  }
}

TEST_F(NxStringsFiles, NeverLoadedListSavesInDefaultEncoding) {
  auto l = CFxCollectionsFactory<Integer>::NewStrings();
  l->SetTextStr(u"č");
  TBytesStream s;
  l->SaveToStream(&s);
  // The letter is the single byte E8 in the ANSI page, which has no mark to write. Only the first
  // Size bytes are compared, as the stream's array may be longer than its content.
  EXPECT_EQ(TBytes(s.Bytes().begin(), s.Bytes().begin() + s.Size()), (TBytes{0xE8, '\r', '\n'}));
  std::unique_ptr<TEncoding> utf8 = TEncoding::GetEncoding(65001);
  l->SetDefaultEncoding(utf8.get());  // kept as the list's own copy
  // The encoding object is destroyed before the save. The second stream comes out right only if
  // the list made a copy when it was set.
  utf8.reset();
  TBytesStream s2;
  l->SaveToStream(&s2);
  EXPECT_EQ(TBytes(s2.Bytes().begin(), s2.Bytes().begin() + s2.Size()), (TBytes{0xEF, 0xBB, 0xBF, 0xC4, 0x8D, '\r', '\n'}));
  // Here the argument is the object the list itself owns. It has to be copied before the old one
  // is released, or the list would read freed memory.
  l->SetDefaultEncoding(l->GetDefaultEncoding());  // its own copy again: still usable
  EXPECT_EQ(l->GetDefaultEncoding()->GetCodePage(), 65001u);
  l->SetDefaultEncoding(nullptr);
  EXPECT_EQ(l->GetDefaultEncoding(), TEncoding::ANSI());
}

TEST_F(NxStringsFiles, LoadReadsFromTheStreamPosition) {
  TBytesStream s(TBytes{'x', 'x', 0xEF, 0xBB, 0xBF, 'a', '\n', 'b'});
  // Skips the two leading bytes, so that the mark is the first thing the load sees. If the load
  // began at the start of the stream, the mark would not be found and "xx" would be part of the
  // first item.
  s.SetPosition(2);
  auto l = CFxCollectionsFactory<String>::NewStrings();
  l->AddData(u"old", u"v");
  int changing = 0, change = 0;
  l->SetOnChanging([&](TObject*) { ++changing; });
  l->SetOnChange([&](TObject*) { ++change; });
  l->LoadFromStream(&s);
  EXPECT_EQ(l->ToStringArray(), (TArray<String>{u"a", u"b"}));
  EXPECT_EQ(l->GetEncoding(), TEncoding::UTF8());
  EXPECT_GE(changing, 1);
  // How many brackets a load opens is left free; what must hold is that each one opened is also
  // closed.
  EXPECT_EQ(changing, change);
}

TEST_F(NxStringsFiles, FileErrorsLeaveTheListAndTheOldFile) {
  auto l = CFxCollectionsFactory<Integer>::NewStrings();
  l->AddData(u"keep", 3);
  const String missing = File("missing.txt");
  try {
    l->LoadFromFile(missing);
    ADD_FAILURE();
  } catch (const EFOpenError& e) {
    // Searching backwards from position 0 can match only at the start, so this checks the
    // beginning of the message and leaves the system's own text after it open.
    EXPECT_EQ(e.Message().rfind(u"Cannot open file \"" + missing + u"\". ", 0), 0u) << e.what();
  }
  EXPECT_EQ(l->GetString(0), u"keep");
  EXPECT_EQ(l->GetDataValue(0), 3);
  const String noFolder = File("no/such/folder.txt");
  EXPECT_THROW(l->SaveToFile(noFolder), EFCreateError);

  // A save that fails part-way leaves the old content in place.
  const String name = File("old.txt");
  Write(name, TBytes{'o', 'l', 'd'});
  // Refuses both to count and to convert, so the save fails when the text is encoded, after the
  // list has been asked to write to a file that exists.
  class TFailingEncoding : public TUnicodeEncoding {
   public:
    Integer GetBytes(const WideChar*, Integer, Byte*, Integer) const override { throw EEncodingError(u"no"); }
    Integer GetByteCount(const WideChar*, Integer) const override { throw EEncodingError(u"no"); }
  } failing;
  EXPECT_THROW(l->SaveToFile(name, &failing), EEncodingError);
  EXPECT_EQ(Read(name), (TBytes{'o', 'l', 'd'}));
  l->SaveToFile(name, TEncoding::ASCII());
  EXPECT_EQ(Read(name), (TBytes{'k', 'e', 'e', 'p', '\r', '\n'}));
  // The folder holds "old.txt" and nothing else. That covers the failed load, the save into a
  // folder that does not exist and the save that broke off.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(fDir), {}), 1);  // no temporary left
}

TEST_F(NxStringsFiles, SaveKeepsTheFilesModeAndLinks) {
  namespace fs = std::filesystem;
  const String name = File("private.txt");
  Write(name, TBytes{'o'});
  // Reading and writing for the owner only. A save that put a freshly made file in place of the
  // old one would bring in the default mode unless it copied this one.
  fs::permissions(StringToUtf8(name), fs::perms::owner_read | fs::perms::owner_write);
  const String link = File("link.txt");
  fs::create_symlink(StringToUtf8(name), StringToUtf8(link));
  auto l = CFxCollectionsFactory<Integer>::NewStrings();
  l->SetTextStr(u"new");
  // The save goes through the link. The link has to remain one and the file behind it has to get
  // the new content; replacing the path itself would turn the link into a plain file and leave the
  // old text in the target.
  l->SaveToFile(link, TEncoding::ASCII());
  EXPECT_TRUE(fs::is_symlink(StringToUtf8(link)));
  EXPECT_EQ(Read(name), (TBytes{'n', 'e', 'w', '\r', '\n'}));
  EXPECT_EQ(fs::status(StringToUtf8(name)).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST(NxStrings, StringsAdapterIsBoundAndReleased) {
  class TAdapter : public TInterfaced<TInterfacedObject, IStringsAdapter> {
   public:
    std::vector<std::string> Calls;
    void ReferenceStrings(TStrings* S) override { Calls.push_back(S ? "ref" : "ref nil"); }
    void ReleaseStrings() override { Calls.push_back("release"); }
  };
  TIntfPtr<TAdapter> a = new TAdapter, b = new TAdapter;
  {
    auto l = CFxCollectionsFactory<Integer>::NewStrings();
    l->SetStringsAdapter(a.get());
    EXPECT_EQ(l->GetStringAdapter().get(), static_cast<IStringsAdapter*>(a.get()));
    // Setting another adapter must release the one before it, so the first has both calls now. The
    // second gets its release when the list is destroyed at the end of the block.
    l->SetStringsAdapter(b.get());
    EXPECT_EQ(a->Calls, (std::vector<std::string>{"ref", "release"}));
  }
  EXPECT_EQ(b->Calls, (std::vector<std::string>{"ref", "release"}));
}

// Random walks with the list changed under them (appends, inserts, deletes, clears)
// against the enumerator's position rule: MoveNext steps while the position is below
// the current count - 1; GetCurrent gives a new pair of the item at the position or
// fails with the list's index error when there is none.
TEST(NxStrings, RandomWalksUnderChangesAgainstThePositionRule) {
  std::mt19937 rng(3104);
  const Integer extremes[] = {INT32_MIN, -1, 0, 1, INT32_MAX};
  for (int round = 0; round < 2000; ++round) {
    auto list = CFxCollectionsFactory<Integer>::NewStrings();
    std::vector<std::pair<String, Integer>> model;
    auto add = [&](size_t at) {
      String s = String(1, char16_t(u'a' + rng() % 26)) + u"\U0001F600";
      Integer v = rng() % 2 ? extremes[rng() % 5] : Integer(rng());
      // An append passes the value along, while Insert takes the string alone and gives the
      // default value, so the value is set in a second call.
      if (at == model.size()) {
        list->AddData(s, v);
      } else {
        list->Insert(Integer(at), s);
        list->SetDataValue(Integer(at), v);
      }
      model.insert(model.begin() + at, {s, v});
    };
    for (size_t k = 0, n = rng() % 5; k < n; ++k) add(model.size());
    auto walk = list->GetEnumerator();
    Integer index = -1;
    for (int step = 0; step < 30; ++step) {
      Integer n = Integer(model.size());
      switch (rng() % 7) {
        case 0: case 1: {
          // In an empty list n - 1 is -1, so an enumerator before the first item does not move.
          // After deletes the position may lie past the end; it is not pulled back, and steps go
          // on only when the list has grown beyond it again.
          bool moved = index < n - 1;
          if (moved) ++index;
          ASSERT_EQ(walk->MoveNext(), moved) << round << "/" << step;
          break;
        }
        case 2: case 3:
          if (index >= 0 && index < n) {
            auto pair = walk->GetCurrent();
            ASSERT_EQ(pair->GetStr(), model[index].first);
            ASSERT_EQ(pair->GetData(), model[index].second);
            // A second GetCurrent without a step in between must return another object; the first
            // pair is still held, so their addresses can't coincide by reuse.
            ASSERT_NE(pair.get(), walk->GetCurrent().get());
          } else {
            ASSERT_THROW(walk->GetCurrent(), EStringListError) << round << "/" << step;
          }
          break;
        case 4:
          add(rng() % (model.size() + 1));
          break;
        case 5:
          if (n) {
            Integer at = Integer(rng() % n);
            list->Delete(at);
            model.erase(model.begin() + at);
          }
          break;
        default:
          // One draw in seven comes here and only a quarter of those clear the list, which leaves
          // most walks with items to step over.
          if (rng() % 4 == 0) list->Clear(), model.clear();
          break;
      }
      ASSERT_EQ(list->GetCount(), Integer(model.size()));
    }
  }
}

// Each pair carries the data value of its own item after the items were exchanged, moved
// and sorted (the list resolves the item's data index), in the order of each step; a
// pair outlives its item and its list with its data value.
TYPED_TEST(NxStringsTyped, PairsCarryTheDataOfTheirItemAfterRearranging) {
  auto V = [](int n) { return TestFixture::V(n); };
  auto l = this->NewList();
  // The letters run down while the numbers run up, so "e" has V(0) and "a" has V(4). Sorting
  // therefore reverses the values against the order they were added in, and a value read by item
  // position would be wrong.
  for (int i = 0; i < 5; ++i) l->AddData(String(1, char16_t(u'e' - i)), V(i));  // e d c b a
  l->Exchange(0, 4);  // a d c b e
  l->Move(1, 3);      // a c b d e
  auto walk = [&] {
    std::vector<std::pair<String, TypeParam>> seen;
    for (auto p : *l) seen.emplace_back(p->GetStr(), p->GetData());
    return seen;
  };
  using Items = std::vector<std::pair<String, TypeParam>>;
  EXPECT_EQ(walk(), (Items{{u"a", V(4)}, {u"c", V(2)}, {u"b", V(3)}, {u"d", V(1)}, {u"e", V(0)}}));
  auto e = l->GetEnumerator();
  ASSERT_TRUE(e->MoveNext());
  ASSERT_TRUE(e->MoveNext());
  // The enumerator stands at position 1 and keeps it through the sort. The next step goes to
  // position 2 of a, b, c, d, e, which is "c" with V(2).
  l->Sort();  // a b c d e: the walk goes on in the new order
  ASSERT_TRUE(e->MoveNext());
  auto pair = e->GetCurrent();
  EXPECT_EQ(pair->GetStr(), u"c");
  EXPECT_EQ(pair->GetData(), V(2));
  EXPECT_EQ(walk(), (Items{{u"a", V(4)}, {u"b", V(3)}, {u"c", V(2)}, {u"d", V(1)}, {u"e", V(0)}}));
  // The enumerator goes first because it holds a reference to the list; otherwise clearing l would
  // not destroy the list and the pair would not be shown to outlive it.
  e = nullptr;
  l->Delete(2);
  l = nullptr;
  EXPECT_EQ(pair->GetStr(), u"c");
  EXPECT_EQ(pair->GetData(), V(2));
}

}  // namespace

namespace {

// What the factory makes: every call its own empty list, unsorted, ignoring duplicates
// (which it finds without regard to case, letters with accents included).
TEST(CollectionsFactory, NewStringsGivesIndependentListsWithTheListDefaults) {
  auto a = CFxCollectionsFactory<Integer>::NewStrings();
  auto b = CFxCollectionsFactory<Integer>::NewStrings();
  ASSERT_FALSE(a.get() == b.get());
  EXPECT_EQ(a->GetCount(), 0);
  EXPECT_FALSE(a->GetSorted());
  EXPECT_FALSE(a->GetCaseSensitive());
  EXPECT_EQ(a->GetDuplicates(), dupIgnore);
  a->AddData(u"zeta", 1);
  a->AddData(u"Účet", 2);
  EXPECT_EQ(b->GetCount(), 0);
  EXPECT_EQ(a->GetString(0), u"zeta");  // not sorted
  // Letters with accents are folded like the others, so both spellings find item 1. The accent
  // itself counts: "Ucet" is a different string and is not found.
  EXPECT_EQ(a->IndexOf(u"ÚČET"), 1);
  EXPECT_EQ(a->IndexOf(u"účet"), 1);
  EXPECT_EQ(a->IndexOf(u"Ucet"), -1);
}

}  // namespace
