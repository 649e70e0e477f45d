/*
 * Checks the typed value objects and their lists through their interfaces: conversions between
 * kinds, comparison, stream, XML and tree forms, change announcements and sorted order. Values
 * come from factory functions and are held by counted pointers, so the lifetime tests turn on who
 * holds the last reference. A sorted list listens to its own items, so a change made through an
 * item's setter also reorders the list. Stream and document tests write a value and read it into a
 * fresh one. The random test keeps a plain sorted vector beside the list and compares the two
 * after each step.
 */
#include "base/lib/Core/data/uValue.h"

#include "nx/zud/streams/iZUDGuid.h"
#include "tests/support/ExceptionMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <iterator>
#include <limits>
#include <random>

namespace {

// Reads each item through its integer conversion in list order, so one comparison with a vector
// checks count, order and content together. An item of another kind would show up as its converted
// number.
std::vector<Integer> Ints(const INxValueListPtr& AList) {
  std::vector<Integer> r;
  for (Integer i = 0; i < AList->GetCount(); ++i) r.push_back(AList->GetItem(i)->GetAsInteger());
  return r;
}

// Adds up the events of every value it is attached to and never starts over, so a test that reuses
// it compares the count with one taken earlier.
class TCountingListener : public TInterfaced<TInterfacedObject, INxValueEventListener> {
 public:
  void Receive(const TIntfPtr<INxValueEvent>& AEvent) override {
    ++Count;
    LastCode = AEvent->GetCode();
  }
  int Count = 0;
  Integer LastCode = 0;
};

// A value written to a stream and read back into a new value of the type; the stream's size
// in ASize when asked.
INxValuePtr StreamedBack(const INxValuePtr& AValue, TNxValueType AType, Int64* ASize = nullptr) {
  TBytesStream stream;
  AValue->SaveToStream(&stream);
  // The size is taken before loading, so it tells what saving alone wrote.
  if (ASize) *ASize = stream.Size();
  // Saving leaves the position behind the written bytes; without going back to the start, loading
  // would find nothing to read.
  stream.SetPosition(0);
  INxValuePtr back = NewValue(AType);
  back->LoadFromStream(&stream);
  return back;
}

TEST(Values, Conversions) {
  auto i = NewValue(valInteger);
  // A text must be a number as a whole: the leading 12 is not picked out, and the result is 0.
  i->SetAsString(u"12abc");
  EXPECT_EQ(i->GetAsInteger(), 0);
  // The fraction is cut off toward zero, so -2.7 gives -2 and not -3.
  i->SetAsFloat(-2.7);
  EXPECT_EQ(i->GetAsInteger(), -2);
  // A float outside the 32-bit range becomes 0; it is not clamped to the nearest limit.
  i->SetAsFloat(1e300);
  EXPECT_EQ(i->GetAsInteger(), 0);
  // The two questions use different measures of zero: 0.0000004 is small enough to count as false,
  // yet it is not the default value, which would be exactly zero.
  auto f = NewFloatValue(0.0000004);
  EXPECT_FALSE(f->GetAsBoolean());
  EXPECT_FALSE(f->HasDefaultValue());
  EXPECT_EQ(NewFloatValue(2.5)->GetAsString(), u"2.5");
  auto b = NewValue(valBoolean);
  // The word for true is matched without regard to case, but the digit 1 is no such word, although
  // an integer value of 1 answers true.
  b->SetAsString(u"TRUE");
  EXPECT_TRUE(b->GetAsBoolean());
  b->SetAsString(u"1");
  EXPECT_FALSE(b->GetAsBoolean());
  auto s = NewStringValue(u"5");
  EXPECT_EQ(s->GetAsFloat(), 5.0);
  EXPECT_FALSE(s->GetAsBoolean());
  const TGUID guid = ZUDGuid::CreateNew();
  auto g = NewGUIDValue(guid);
  // A GUID value's own text has 26 characters and differs from the ZUDGuid::ToString form. The
  // setter must read both, as the next two checks show.
  EXPECT_EQ(g->GetAsString().size(), 26u);
  auto g2 = NewValue(valGUID);
  g2->SetAsString(g->GetAsString());
  EXPECT_EQ(g2->GetAsGUID(), guid);
  g2->SetAsString(ZUDGuid::ToString(guid));
  EXPECT_EQ(g2->GetAsGUID(), guid);
  auto l = NewValue(valList);
  EXPECT_EQ(l->GetAsInteger(), 0);
  // Setting a text on a list value stores it as an item of the string kind, not as text to be
  // parsed into items.
  l->SetAsString(u"x");
  ASSERT_EQ(l->GetAsList()->GetCount(), 1);
  EXPECT_EQ(l->GetAsList()->GetItem(0)->GetDataType(), valString);
  // Text data behaves much like a string, so a clone could easily come back as valString; the kind
  // has to survive.
  EXPECT_EQ(NewValue(valTextData)->Clone()->GetDataType(), valTextData);
}

TEST(Values, ComparisonAndStreams) {
  auto a = NewValue(valBinaryData);
  a->SetAsBinary({1, 2});
  auto c = NewValue(valBinaryData);
  c->SetAsBinary({1, 3});
  // Binary comparison only tells equal from different: unequal data answers 1 from both sides. It
  // gives no order that a sort could rely on.
  EXPECT_EQ(a->CompareWith(c), 1);
  EXPECT_EQ(c->CompareWith(a), 1);
  EXPECT_EQ(a->CompareWith(a->Clone()), 0);
  // Floats compare with a tolerance, so a difference of 0.0000001 counts as equal.
  EXPECT_EQ(NewFloatValue(1.0000001)->CompareWith(NewFloatValue(1.0)), 0);
  EXPECT_THROW(NewIntegerValue(1)->CompareWith(nullptr), EAssertionFailed);

  Int64 size = 0;
  EXPECT_EQ(StreamedBack(NewStringValue(u"abc"), valString, &size)->GetAsString(), u"abc");
  // Three characters of two bytes each make 6, which leaves no room for a length prefix or a
  // terminator.
  EXPECT_EQ(size, 6);
  // An integer needs four bytes. With two available the load raises an error instead of giving a
  // partly read number.
  TBytesStream shortStream(TBytes{1, 2});
  EXPECT_THROW(NewValue(valInteger)->LoadFromStream(&shortStream), EReadError);
  TBytesStream guidStream;
  const TGUID guid = ZUDGuid::CreateNew();
  NewGUIDValue(guid)->SaveToStream(&guidStream);
  EXPECT_EQ(guidStream.Size(), 16);
}

// Numbers at the extremes of their types and streams of odd sizes: the conversions of the
// table, and never a value read past the stream's bytes.
TEST(Values, ExtremesAndOddStreams) {
  // The fixed seed gives the same 2000 numbers on every run, so a failure can be repeated. The
  // generator yields 32 unsigned bits, and the cast spreads them over negative and positive
  // integers.
  std::mt19937 random(5132);
  std::vector<Integer> ints = {INT_MIN, INT_MIN + 1, -1, 0, 1, INT_MAX - 1, INT_MAX};
  for (int k = 0; k < 2000; ++k) ints.push_back(static_cast<Integer>(random()));
  for (Integer v : ints) {
    auto i = NewIntegerValue(v);
    ASSERT_EQ(i->GetAsString(), IntToStr(v));
    ASSERT_EQ(i->GetAsFloat(), double(v));
    ASSERT_EQ(i->GetAsBoolean(), v != 0);
    auto s = NewStringValue(IntToStr(v));
    ASSERT_EQ(s->GetAsInteger(), v);
    auto back = NewValue(valInteger);
    back->SetAsString(IntToStr(v));
    ASSERT_EQ(back->GetAsInteger(), v);
    // The fraction points away from zero, so rounding would miss: -5 becomes -5.75 and must come
    // back as -5. At INT_MAX the float is 2147483647.75, which lies above the largest integer and
    // must still be accepted, because its whole part fits.
    back->SetAsFloat(double(v) + (v < 0 ? -0.75 : 0.75));
    ASSERT_EQ(back->GetAsInteger(), v) << v;  // toward zero
    ASSERT_EQ(NewFloatValue(double(v) + (v < 0 ? -0.5 : 0.5))->GetAsInteger(), v);
    ASSERT_EQ(i->CompareWith(NewIntegerValue(v)), 0);
    Int64 size = 0;
    ASSERT_EQ(StreamedBack(i, valInteger, &size)->GetAsInteger(), v);
    ASSERT_EQ(size, 4);
  }
  // Integer texts one past the 32-bit range are no integers.
  for (const String& text : {u"2147483648", u"-2147483649", u"99999999999999999999", u"", u"-"}) {
    // Overflow must not wrap: 2147483648 cut to 32 bits would be INT_MIN, while the expected
    // answer is 0.
    auto s = NewStringValue(text);
    EXPECT_EQ(s->GetAsInteger(), 0) << StringToUtf8(text);
  }
  // Floats no integer can hold: no undefined conversion, whatever the integer is.
  for (double f : {1e300, -1e300, 2147483648.0, -2147483649.0, std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    auto i = NewValue(valInteger);
    // The results are dropped on purpose, since no particular number is expected here. The calls
    // only have to return without raising.
    i->SetAsFloat(f);
    (void)i->GetAsInteger();
    (void)NewFloatValue(f)->GetAsInteger();
    (void)NewFloatValue(f)->GetAsString();
  }
  // A string value takes half the stream's size in characters; an odd last byte is not
  // read past, and a text of any code units comes back whole.
  for (const String& text : {String(u"ab"), String(1, char16_t(0xD800)) + u"x", String(u"\U0001F600"),
                            String(3, u'\0'), String()}) {
    // The lone surrogate would be lost in a strict conversion to UTF-8, and the three zero
    // characters would vanish if a zero ended the text. Both come back because the stream carries
    // the code units as they are.
    EXPECT_EQ(StreamedBack(NewStringValue(text), valString)->GetAsString(), text);
  }
  // Five bytes halve to two characters, so the final 'c' is dropped without an error, unlike the
  // short integer stream, which raises.
  TBytesStream odd(TBytes{'a', 0, 'b', 0, 'c'});
  auto s = NewValue(valString);
  s->LoadFromStream(&odd);
  EXPECT_EQ(s->GetAsString(), u"ab");
  TBytesStream bytes(TBytes{1, 2, 3});
  auto b = NewValue(valBinaryData);
  b->LoadFromStream(&bytes);
  EXPECT_EQ(b->GetAsBinary(), (TBytes{1, 2, 3}));
}

// A list value answers every kind from its first item and takes every kind as one new
// item; it shares its list, and none clears it. Other kinds read their list form as one
// item of their own kind (text data stays text data).
TEST(Values, ListValueAndListForms) {
  auto l = NewValue(valList);
  // With no first item to ask, the list value answers with the zero value of the requested kind.
  EXPECT_EQ(l->GetAsGUID(), TGUID{});
  EXPECT_TRUE(l->GetAsBinary().empty());
  EXPECT_FALSE(l->GetAsBoolean());
  EXPECT_TRUE(l->HasDefaultValue());
  auto inner = NewValueList();
  inner->Add(2.5);
  inner->Add(Integer(7));
  // From here on inner is the very list l works on, so the setters called on l below can be
  // checked by looking at inner.
  l->SetAsList(inner);
  EXPECT_EQ(l->GetAsList().get(), inner.get());
  // The first item alone decides: 2.5 is cut to 2, and the 7 behind it is not consulted.
  EXPECT_EQ(l->GetAsInteger(), 2);
  EXPECT_EQ(l->GetAsString(), u"2.5");
  struct Set {
    std::function<void(const INxValuePtr&)> set;
    TNxValueType kind;
  } sets[] = {{[](const INxValuePtr& v) { v->SetAsInteger(5); }, valInteger},
              {[](const INxValuePtr& v) { v->SetAsFloat(0.5); }, valFloat},
              {[](const INxValuePtr& v) { v->SetAsBoolean(true); }, valBoolean},
              {[](const INxValuePtr& v) { v->SetAsString(u"x"); }, valString},
              {[](const INxValuePtr& v) { v->SetAsGUID(TGUID{1, 2, 3, {4}}); }, valGUID},
              {[](const INxValuePtr& v) { v->SetAsBinary({1, 2}); }, valBinaryData}};
  // The list starts with two items, and each setter must leave exactly one. A setter that only
  // appended would make the count grow from round to round.
  for (const Set& c : sets) {
    c.set(l);
    ASSERT_EQ(inner->GetCount(), 1) << int(c.kind);
    EXPECT_EQ(inner->GetItem(0)->GetDataType(), c.kind);
  }
  // A null list empties the shared list in place and does not put a new one in its stead, so
  // holders of inner see it become empty.
  l->SetAsList(nullptr);
  EXPECT_EQ(l->GetAsList().get(), inner.get());
  EXPECT_EQ(inner->GetCount(), 0);
  // Compared by their counts; a clone holds clones of the items.
  auto three = NewValue(valList);
  for (Integer i = 1; i <= 3; ++i) three->GetAsList()->Add(i);
  // The result is the difference of the counts: 3 - 0 = 3. The integer below is compared through
  // its list form of one item, which gives 3 - 1 = 2, and its value 9 plays no part.
  EXPECT_EQ(three->CompareWith(l), 3);
  EXPECT_EQ(three->CompareWith(NewIntegerValue(9)), 2);
  auto c = three->Clone();
  // The original's item is changed after cloning. If the clone shared its items, it would now read
  // 100 instead of 1.
  three->GetAsList()->GetItem(0)->SetAsInteger(100);
  EXPECT_EQ(c->GetAsList()->GetItem(0)->GetAsInteger(), 1);
  three->ResetToDefaultValue();
  EXPECT_EQ(three->GetAsList()->GetCount(), 0);

  struct Form {
    INxValuePtr value;
    TNxValueType kind;
  } forms[] = {{NewIntegerValue(-9), valInteger}, {NewFloatValue(0.5), valFloat},
               {NewBooleanValue(true), valBoolean}, {NewStringValue(u"s"), valString},
               {NewValue(valTextData), valTextData}, {NewGUIDValue(TGUID{1, 2, 3, {4}}), valGUID},
               {NewValue(valBinaryData), valBinaryData}};
  for (const Form& f : forms) {
    auto list = f.value->GetAsList();
    ASSERT_EQ(list->GetCount(), 1) << int(f.kind);
    EXPECT_EQ(list->GetItem(0)->GetDataType(), f.kind);
    EXPECT_EQ(list->GetItem(0)->CompareWith(f.value), 0) << int(f.kind);
  }
  auto i = NewIntegerValue(3);
  // A value that is not a list takes the first item of the list it is given, converted to its own
  // kind. An empty list has none, so the old 3 becomes the default 0 and is not kept.
  i->SetAsList(NewValueList());
  EXPECT_EQ(i->GetAsInteger(), 0);
  auto texts = NewValueList();
  texts->Add(u"42");
  i->SetAsList(texts);
  EXPECT_EQ(i->GetAsInteger(), 42);
}

// The type names and the factory, the stream bytes of each kind, the announcements of the
// setters (none from loading or resetting, none for a clone), and the comparisons of texts
// by the locale and of integers at their extremes.
TEST(Values, TypeNamesStreamBytesAnnouncementsAndOrder) {
  // The names stand in the order of the enum's numbers, because t serves both as index and as
  // type. A kind added or moved in the enum needs the same change here and in the loops up to 8.
  const char16_t* names[] = {u"Integer", u"Float", u"Boolean", u"String", u"GUID", u"TextData", u"BinaryData", u"List"};
  for (int t = 0; t < 8; ++t) {
    EXPECT_EQ(ValueTypeToStr(TNxValueType(t)), names[t]);
    EXPECT_EQ(StrToValueType(UpperCase(String(names[t]))), TNxValueType(t));
    EXPECT_EQ(NewValue(TNxValueType(t))->GetDataType(), TNxValueType(t));
    EXPECT_TRUE(NewValue(TNxValueType(t))->HasDefaultValue()) << t;
  }
  // The number 8 is one past the last kind. Only the first 17 characters, the length of the fixed
  // words, are compared, so the rest of the message may vary.
  EXPECT_EQ(nx_test::MessageOf<EAssertionFailed>([] { NewValue(TNxValueType(8)); }).substr(0, 17), u"Assertion failure");
  EXPECT_THROW(StrToValueType(u"Int"), EAssertionFailed);
  EXPECT_THROW(StrToValueType(u""), EAssertionFailed);

  // The list holds an item on purpose: its stream form is still empty, so contents saved this way
  // do not come back. The tree and XML forms carry them.
  auto lv = NewValue(valList);
  lv->GetAsList()->Add(Integer(1));
  // The expected bytes are little-endian: -2 is 0xFFFFFFFE and is written as FE FF FF FF. In a
  // GUID the first three fields are reversed in this way, while the last eight bytes keep their
  // order.
  struct Bytes {
    INxValuePtr value;
    TBytes bytes;
  } streams[] = {{NewBooleanValue(true), {1}},
                 {NewBooleanValue(false), {0}},
                 {NewIntegerValue(-2), {0xFE, 0xFF, 0xFF, 0xFF}},
                 {NewFloatValue(1.0), {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
                 {NewGUIDValue(TGUID{0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}}),
                  {4, 3, 2, 1, 6, 5, 8, 7, 9, 10, 11, 12, 13, 14, 15, 16}},
                 {lv, {}}};
  for (const Bytes& b : streams) {
    TBytesStream st;
    b.value->SaveToStream(&st);
    // The buffer is cut to Size(), so any spare room behind the written bytes does not count as
    // content.
    EXPECT_EQ(TBytes(st.Bytes().begin(), st.Bytes().begin() + st.Size()), b.bytes) << int(b.value->GetDataType());
  }

  TIntfPtr<TCountingListener> listener(NxCreate<TCountingListener>());
  for (int t = 0; t < 8; ++t) {
    EXPECT_THROW(NewValue(TNxValueType(t))->SaveToStream(nullptr), EAssertionFailed) << t;
    EXPECT_THROW(NewValue(TNxValueType(t))->LoadFromStream(nullptr), EAssertionFailed) << t;
    EXPECT_THROW(NewValue(TNxValueType(t))->SaveToTree(nullptr), EAssertionFailed) << t;
    EXPECT_THROW(NewValue(TNxValueType(t))->AddListener(nullptr), EAssertionFailed) << t;
    auto v = NewValue(TNxValueType(t));
    v->AddListener(listener);
    // One listener serves all eight kinds and its count keeps growing, so only the difference from
    // this point belongs to the current value.
    const int before = listener->Count;
    v->SetAsInteger(1);
    v->SetAsFloat(1);
    v->SetAsBoolean(true);
    v->SetAsString(u"1");
    v->SetAsGUID(TGUID{});
    v->SetAsBinary({1});
    v->SetAsList(NewValueList());
    // Seven setters give seven events, one for each call. This holds for a list value too,
    // although its setters both empty and refill the list.
    EXPECT_EQ(listener->Count - before, 7) << t;
    // Sixteen bytes are enough for the largest fixed-size kind, the GUID. The smaller fixed-size
    // kinds read only their part, so the same stream content serves every kind.
    TBytesStream st(TBytes{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    v->LoadFromStream(&st);
    v->Clone()->SetAsInteger(3);
    EXPECT_EQ(listener->Count - before, 7) << t;
    v->RemoveListener(listener.get());
  }
  // A binary value's tree form is the node's binary data.
  auto bin = NewValue(valBinaryData);
  bin->SetAsBinary({5, 6, 7});
  auto tree = NewBinaryDataTree();
  bin->SaveToTree(tree);
  EXPECT_EQ(tree->GetAsData(), (TBytes{5, 6, 7}));
  auto back = NewValue(valBinaryData);
  back->LoadFromTree(tree);
  EXPECT_EQ(back->GetAsBinary(), (TBytes{5, 6, 7}));

  // By code units 'B' (0x42) would come before 'a' (0x61); the locale's order puts the letter a
  // first whatever its case.
  EXPECT_LT(NewStringValue(u"a")->CompareWith(NewStringValue(u"B")), 0);
  EXPECT_GT(NewStringValue(u"B")->CompareWith(NewStringValue(u"a")), 0);
  EXPECT_LT(NewStringValue(u"\u010D")->CompareWith(NewStringValue(u"d")), 0);
  // Subtracting would overflow here: INT_MIN - INT_MAX wraps to 1 in 32 bits and would report the
  // smaller number as the larger.
  EXPECT_LT(NewIntegerValue(INT_MIN)->CompareWith(NewIntegerValue(INT_MAX)), 0);
  EXPECT_GT(NewIntegerValue(INT_MAX)->CompareWith(NewIntegerValue(INT_MIN)), 0);
  EXPECT_EQ(NewBooleanValue(false)->CompareWith(NewBooleanValue(true)), -1);
  for (TNxValueType t : {valFloat, valString, valGUID, valBinaryData, valList})
    EXPECT_THROW(NewValue(t)->CompareWith(nullptr), EAssertionFailed) << int(t);
}

TEST(Values, ListenersAreWeakAndCounted) {
  TIntfPtr<TCountingListener> listener(NxCreate<TCountingListener>());
  auto v = NewIntegerValue(1);
  // The same listener is added twice and each entry counts: one change brings two events. A single
  // RemoveListener then ends both, as the unchanged count after the last setter shows.
  v->AddListener(listener);
  v->AddListener(listener);
  v->SetAsInteger(2);
  EXPECT_EQ(listener->Count, 2);
  EXPECT_EQ(listener->LastCode, 1);
  v->ResetToDefaultValue();
  EXPECT_EQ(listener->Count, 2);
  v->RemoveListener(listener.get());
  v->SetAsInteger(3);
  EXPECT_EQ(listener->Count, 2);
  // The entry holds no reference of its own.
  EXPECT_EQ(listener->RefCount(), 1);
}

TEST(Values, WeakReferenceAnswersAsItsObject) {
  auto list = NewValueList();
  auto ref = NewWeakRef(TIntfPtr<IInterface>(list.get()));
  EXPECT_TRUE(Supports<INxValueList>(ref));
  // This drops the last counted reference to the list. The weak reference itself stays usable and
  // from then on answers that there is no object and no interface.
  list = nullptr;
  EXPECT_FALSE(ref->GetObj());
  EXPECT_FALSE(Supports<INxValueList>(ref));
}

TEST(ValueLists, SortedDuplicatesAndOrder) {
  auto list = NewValueList();
  // No duplicates policy is set yet, and the second 3 is dropped silently, so ignoring is what a
  // new list does.
  list->SetSorted(true);
  list->Add(3);
  list->Add(1);
  list->Add(3);
  EXPECT_EQ(Ints(list), (std::vector<Integer>{1, 3}));
  list->SetDuplicates(dupError);
  EXPECT_TRUE(nx_test::RaisesWith<Exception>([&] { list->Add(3); }, "Duplicitná hodnota \"3\" v zozname"));
  EXPECT_EQ(list->GetCount(), 2);
  // Placing or swapping items by index could break the sorted order, so both calls are refused
  // while the list is sorted.
  EXPECT_THROW(list->Insert(5, 0), EAssertionFailed);
  EXPECT_THROW(list->Exchange(0, 1), EAssertionFailed);

  auto ordered = NewValueList();
  ordered->SetSorted(true);
  ordered->Add(1);
  ordered->Add(5);
  ordered->Add(9);
  ordered->GetItem(0)->SetAsInteger(7);  // the list hears of it and moves the value
  EXPECT_EQ(Ints(ordered), (std::vector<Integer>{5, 7, 9}));
  bool found = true;
  auto probe = NewIntegerValue(4);
  // The list holds 5, 7, 9 at this point, so it is the 7 that becomes 1 and moves to the front.
  ordered->GetItem(1)->SetAsInteger(1);
  EXPECT_EQ(Ints(ordered), (std::vector<Integer>{1, 5, 9}));
  // The 4 is absent, so the answer is the place where it would go, between 1 and 5. The flag was
  // set to true beforehand to prove that the search writes it.
  EXPECT_EQ(ordered->BinarySearch(probe, found), 1);
  EXPECT_FALSE(found);
  ordered->SetDuplicates(dupAccept);
  ordered->Add(5);
  // The list is now 1, 5, 5, 9, and the search must answer the first of the equal values, not
  // whichever one it happens to hit.
  EXPECT_EQ(ordered->BinarySearch(NewIntegerValue(5), found), 1);
  EXPECT_TRUE(found);

  auto plain = NewValueList();
  plain->Add(u"a");
  plain->Add(u"b");
  // The value searched for is a new object, so the match is by content and not by pointer.
  EXPECT_EQ(plain->IndexOf(NewStringValue(u"b")), 1);
  EXPECT_EQ(NewValueList()->AsString(u", "), u"");
  auto nums = NewValueList();
  nums->Add(1);
  nums->Add(2);
  EXPECT_EQ(nums->AsString(u", "), u"1, 2");
}

TEST(ValueLists, ListDiesBeforeItsValues) {
  INxValuePtr survivor;
  {
    auto list = NewValueList();
    list->SetSorted(true);
    list->Add(1);
    list->Add(2);
    // This reference keeps the value alive after the list is destroyed, so by then the list must
    // have stopped listening to it.
    survivor = list->GetItem(0);
  }
  // The list is gone; changing the value must not reach it (AddressSanitizer watches).
  survivor->SetAsInteger(10);
  EXPECT_EQ(survivor->GetAsInteger(), 10);

  // A removed value no longer moves within the list.
  auto list = NewValueList();
  list->SetSorted(true);
  list->Add(1);
  list->Add(5);
  auto removed = list->Remove(0);
  removed->SetAsInteger(9);
  EXPECT_EQ(Ints(list), (std::vector<Integer>{5}));
}

TEST(ValueLists, StringsXmlAndTreeForms) {
  TStringList lines;
  lines.Add(u"a");
  lines.Add(u"b");
  lines.Add(u"c");
  auto list = NewValueList();
  list->LoadFromStrings(&lines);
  EXPECT_EQ(list->GetCount(), 3);
  EXPECT_EQ(list->GetItem(2)->GetDataType(), valString);
  TStringList target;
  target.Add(u"x");
  // Saving appends to the target and does not clear it: the one line already there and the three
  // items make 4.
  list->SaveToStrings(&target);
  EXPECT_EQ(target.Count(), 4);

  auto mixed = NewValueList();
  mixed->Add(5);
  mixed->Add(u"text");
  auto guids = NewValueList();
  const TGUID g1 = ZUDGuid::CreateNew(), g2 = ZUDGuid::CreateNew();
  guids->Add(g1);
  guids->Add(g2);
  mixed->Add(guids);

  TNxXMLTree xml;
  xml.NewRootElement(u"Values");
  mixed->SaveToXML(&xml);
  // The document goes through UTF-8 bytes and a second parse, so the check covers what is really
  // written and not only the tree in memory.
  TBytesStream bytes;
  xml.SaveToStream(&bytes, u"UTF-8");
  bytes.SetPosition(0);
  TNxXMLTree reread;
  reread.LoadFromStream(&bytes);
  auto fromXml = NewValueList();
  fromXml->LoadFromXML(&reread);
  ASSERT_EQ(fromXml->GetCount(), 3);
  EXPECT_EQ(fromXml->GetItem(0)->GetDataType(), valInteger);
  EXPECT_EQ(fromXml->GetItem(0)->GetAsInteger(), 5);
  EXPECT_EQ(fromXml->GetItem(1)->GetAsString(), u"text");
  auto nested = fromXml->GetItem(2)->GetAsList();
  ASSERT_EQ(nested->GetCount(), 2);
  EXPECT_EQ(nested->GetItem(1)->GetAsGUID(), g2);

  auto tree = NewBinaryDataTree();
  // The binary item is added after the XML part, so only the tree form is tested with it and the
  // count rises from 3 to 4.
  auto bin = NewValue(valBinaryData);
  bin->SetAsBinary({0, 1, 2});
  mixed->Add(bin);
  mixed->SaveToTree(tree);
  auto fromTree = NewValueList();
  fromTree->LoadFromTree(tree);
  ASSERT_EQ(fromTree->GetCount(), 4);
  EXPECT_EQ(fromTree->GetItem(2)->GetAsList()->GetItem(0)->GetAsGUID(), g1);
  EXPECT_EQ(fromTree->GetItem(3)->GetAsBinary(), (TBytes{0, 1, 2}));
  // A child without a recorded type is refused, since there is nothing to tell which kind of value
  // to create.
  auto untyped = NewBinaryDataTree();
  untyped->AddChild(u"Value");
  EXPECT_THROW(NewValueList()->LoadFromTree(untyped), EAssertionFailed);
}

// A sorted list that holds a zero (or an empty text) takes back every item it saved: each
// item is read whole before the list's order and duplicates policy see it.
TEST(ValueLists, SortedListsLoadEveryItemTheySaved) {
  for (TDuplicates policy : {dupIgnore, dupError, dupAccept}) {
    SCOPED_TRACE(static_cast<int>(policy));
    auto MakeSorted = [&] {
      auto l = NewValueList();
      l->SetSorted(true);
      l->SetDuplicates(policy);
      return l;
    };
    auto list = MakeSorted();
    // The zero matters because a new integer also starts as 0. If items were added first and
    // filled afterwards, a fresh one would meet the stored 0 as a duplicate, to be dropped or to
    // raise an error.
    list->Add(0);
    list->Add(3);
    list->Add(-2);

    TNxXMLTree xml;
    xml.NewRootElement(u"Values");
    list->SaveToXML(&xml);
    auto fromXml = MakeSorted();
    fromXml->LoadFromXML(&xml);
    EXPECT_EQ(Ints(fromXml), (std::vector<Integer>{-2, 0, 3}));

    auto tree = NewBinaryDataTree();
    list->SaveToTree(tree);
    auto fromTree = MakeSorted();
    fromTree->LoadFromTree(tree);
    EXPECT_EQ(Ints(fromTree), (std::vector<Integer>{-2, 0, 3}));

    TStringList lines;
    // The empty text plays the same part for strings. It sorts first, which gives the leading
    // comma in the expected text.
    lines.Add(u"");
    lines.Add(u"b");
    lines.Add(u"a");
    auto fromLines = MakeSorted();
    fromLines->LoadFromStrings(&lines);
    EXPECT_EQ(fromLines->AsString(u","), u",a,b");
  }
  // A real duplicate in the stored form still meets the policy.
  TNxXMLTree twice;
  twice.NewRootElement(u"Values");
  // The document is built by hand because a sorted list that ignores or refuses duplicates would
  // not take the second 4 through Add. The cursor visits each item to set its type and returns to
  // the root before loading.
  twice.IncludeElement(u"Item", u"4");
  twice.IncludeElement(u"Item", u"4");
  twice.GoToFirstChildElement();
  twice.SetAttribute(u"type", u"Integer");
  twice.GoToNextSiblingElement();
  twice.SetAttribute(u"type", u"Integer");
  twice.GoToRootElement();
  auto ignoring = NewValueList();
  ignoring->SetSorted(true);
  ignoring->LoadFromXML(&twice);
  EXPECT_EQ(Ints(ignoring), (std::vector<Integer>{4}));
  auto refusing = NewValueList();
  refusing->SetSorted(true);
  refusing->SetDuplicates(dupError);
  EXPECT_TRUE(nx_test::RaisesWith<Exception>([&] { refusing->LoadFromXML(&twice); }, "Duplicitná hodnota \"4\" v zozname"));
}

TEST(ValueLists, DeepNestingFromOutsideIsRefused) {
  std::string doc = "<r>";
  // The document is well formed and the parser accepts it; the refusal comes from the value list.
  // Reading nested lists without a depth limit would use more stack with each level.
  for (int i = 0; i < 1000; ++i) doc += "<Item type=\"List\">";
  for (int i = 0; i < 1000; ++i) doc += "</Item>";
  doc += "</r>";
  TNxXMLTree xml;
  TBytesStream stream(TBytes(doc.begin(), doc.end()));
  xml.LoadFromStream(&stream);
  EXPECT_THROW(NewValueList()->LoadFromXML(&xml), EInvalidOperation);
}

TEST(ValueLists, CloneAndAssign) {
  auto list = NewValueList();
  list->Add(3);
  list->Add(1);
  auto clone = list->Clone();
  clone->GetItem(0)->SetAsInteger(30);
  EXPECT_EQ(list->GetItem(0)->GetAsInteger(), 3);
  auto sorted = NewValueList();
  sorted->SetSorted(true);
  // The target keeps its own sorting and the source's order is not copied: 3, 1 arrives as 1, 3.
  sorted->Assign(list);
  EXPECT_EQ(Ints(sorted), (std::vector<Integer>{1, 3}));
  EXPECT_EQ(ValueTypeToStr(valBinaryData), u"BinaryData");
  EXPECT_EQ(StrToValueType(u"textdata"), valTextData);
  EXPECT_THROW(StrToValueType(u"Nothing"), EAssertionFailed);
}

// Random adds and value changes on sorted lists under each duplicates policy (integers
// at the 32-bit extremes among them) against a sorted model: accept inserts before the
// first equal value, error raises the duplicate text and keeps the list, ignore keeps
// it silently; a changed value moves to the first place of its equals; the searches
// answer the first equal value or the insertion place.
TEST(ValueLists, RandomSortedListsUnderEachDuplicatesPolicy) {
  std::mt19937 rng(5134);
  // Twelve steps draw from only six numbers, so duplicates come up often, and the extremes expose
  // any comparison by subtraction.
  const Integer pool[] = {INT32_MIN, -7, 0, 1, 5, INT32_MAX};
  for (int round = 0; round < 1500; ++round) {
    // The remainder gives each policy 500 of the 1500 rounds.
    TDuplicates dup = std::array{dupIgnore, dupAccept, dupError}[round % 3];
    auto list = NewValueList();
    list->SetSorted(true);
    list->SetDuplicates(dup);
    std::vector<Integer> model;
    for (int step = 0; step < 12; ++step) {
      Integer v = pool[rng() % std::size(pool)];
      // Points to the first model value not less than v, which is both the place of the first
      // equal value and the insertion place if there is none.
      auto lower = std::lower_bound(model.begin(), model.end(), v);
      bool met = lower != model.end() && *lower == v;
      // About two steps in three add a value. An empty model forces an add, because there would be
      // no item to change and the remainder by its size would divide by zero.
      if (rng() % 3 || model.empty()) {
        if (met && dup == dupError) {
          ASSERT_TRUE(nx_test::RaisesWith<Exception>([&] { list->Add(v); },
                                                     "Duplicitná hodnota \"" + StringToUtf8(IntToStr(v)) + "\" v zozname"));
        } else {
          list->Add(v);
          if (!met || dup == dupAccept) model.insert(lower, v);
        }
      } else {
        Integer at = Integer(rng() % model.size());
        // The duplicates policy governs adding, not changing. With 0 and 5 in the list, setting
        // the 5 to 0 leaves 0, 0 even when duplicates are ignored or refused, so the model
        // reinserts without asking the policy.
        list->GetItem(at)->SetAsInteger(v);
        model.erase(model.begin() + at);
        // The place is searched anew, because erasing invalidates the earlier iterator and may
        // shift the position.
        model.insert(std::lower_bound(model.begin(), model.end(), v), v);
      }
      ASSERT_EQ(Ints(list), model) << round << "/" << step;
    }
    for (Integer v : pool) {
      auto lower = std::lower_bound(model.begin(), model.end(), v);
      // The flag starts as the opposite of the expected answer, so a search that leaves it
      // untouched fails. With 0 and 5 in the model, looking for 1 must give place 1, false, and -1
      // from IndexOf.
      bool has = lower != model.end() && *lower == v, found = !has;
      ASSERT_EQ(list->BinarySearch(NewIntegerValue(v), found), Integer(lower - model.begin()));
      ASSERT_EQ(found, has);
      ASSERT_EQ(list->IndexOf(NewIntegerValue(v)), has ? Integer(lower - model.begin()) : -1);
    }
  }
}

}  // namespace
