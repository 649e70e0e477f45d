/*
 * Checks buckets, which hold one value of a tagged kind and convert it on request, and the
 * collections that own them. The conversion tests build buckets from TNxBucketData and compare
 * which getters answer, what they return and where they refuse, with ConvertCode and Accepted
 * turning refusals into plain results. The collection tests make buckets with S, read the order
 * back with Keys and, where events matter, listen through Recorder. Bucket and collection are tied
 * both ways: adding a bucket sets its owner, and freeing it takes it off the owner's list.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "base/lib/Core/objects/business/uBuckets.h"
#include "nx/zud/runtime/uError.h"
#include "tests/support/FailureReports.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/Texts.h"

namespace {

// Gives 0 when the conversion returns and the error code when it raises NxError, checking on the
// way that the refusal is fatal. Other exceptions pass through to the test.
Integer ConvertCode(const std::function<void()>& AConvert) {
  try {
    AConvert();
  } catch (const NxError& e) {
    EXPECT_EQ(e.Severity(), esFatal);
    return e.ErrorCode();
  }
  return 0;
}

// Every getter of one bucket: true when it answers, false when it refuses with 1001.
std::vector<bool> Accepted(const TNxBucket& b) {
  // The order here is the column order of the table in ConversionsAcceptExactlyTheirKinds, so a
  // getter added or moved must be added or moved there too. All of them run on the same bucket,
  // one after another.
  std::vector<std::function<void()>> getters = {
      [&] { b.GetAsInteger(); },   [&] { b.GetAsBoolean(); },    [&] { b.GetAsChar(); },
      [&] { b.GetAsExtended(); },  [&] { b.GetAsString(); },     [&] { b.GetAsPointer(); },
      [&] { b.GetAsPChar(); },     [&] { b.GetAsObject(); },     [&] { b.GetAsClass(); },
      [&] { b.GetAsWideChar(); },  [&] { b.GetAsWideString(); }, [&] { b.GetAsCurrency(); },
      [&] { b.GetAsVariant(); },   [&] { b.GetAsInterface(); },
  };
  std::vector<bool> r;
  for (auto& g : getters) {
    Integer code = ConvertCode(g);
    EXPECT_TRUE(code == 0 || code == cNxErrBucketConvert);
    r.push_back(code == 0);
  }
  return r;
}

// Its class name is the text expected from object and class buckets.
class TProbe : public TObject {};

// Each row gives one kind and a flag for each getter. The integer row, for example, has 1 under
// Int, Ext, Str, Curr and Var, so GetAsBoolean on an integer must refuse. The int64 row has no 1
// at all: that kind can be stored but no getter converts it.
TEST(Bucket, ConversionsAcceptExactlyTheirKinds) {
  // These are handed to buckets by address, so they have to live at least as long as the buckets
  // built from them.
  static const char16_t wide[] = u"široký text";
  static const char ansi[] = "abc";
  static const int64_t big = 5;
  TProbe probe;
  struct Case {
    const char* name;
    TNxBucketData data;
    // Int Bool Char Ext Str Ptr PChar Obj Class WChar WStr Curr Var Intf
    std::vector<bool> accepted;
  };
  const std::vector<Case> cases = {
      {"integer", TNxBucketData::OfInteger(7), {1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0}},
      {"boolean", TNxBucketData::OfBoolean(true), {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
      {"char", TNxBucketData::OfChar('x'), {1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
      {"extended", TNxBucketData::OfExtended(2.5), {1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0}},
      {"short string", TNxBucketData::OfShortString("abc"), {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
      {"pointer", TNxBucketData::OfPointer(nullptr), {0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1}},
      {"pchar", TNxBucketData::OfPChar(ansi), {0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
      {"object", TNxBucketData::OfObject(&probe), {0, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0}},
      {"class", TNxBucketData::OfClass(typeid(TProbe)), {0, 0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0}},
      {"wide char", TNxBucketData::OfWideChar(u'ž'), {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 1, 0}},
      {"pwidechar", TNxBucketData::OfPWideChar(wide), {0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0}},
      {"ansi string", TNxBucketData::OfAnsiString("abc"), {0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0}},
      {"currency", TNxBucketData::OfCurrency(Currency::FromScaled(12345)), {0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0}},
      {"variant", TNxBucketData::OfVariant(Variant(3)), {1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 0}},
      {"interface", TNxBucketData::OfInterface(nullptr), {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 1}},
      {"wide string", TNxBucketData::OfWideString(u"w"), {0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 1, 0}},
      {"int64", TNxBucketData::OfInt64(&big), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"string", TNxBucketData::OfString(u"s"), {0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0}},
  };
  // Guards the table itself, since a row lost in editing would otherwise go unnoticed.
  ASSERT_EQ(cases.size(), 18u);
  for (const Case& c : cases) {
    TNxBucket b(c.data);
    EXPECT_EQ(Accepted(b), c.accepted) << c.name;
  }
}

TEST(Bucket, ConvertedValues) {
  // Together 2.5 giving 2 and 3.5 giving 4 pin down rounding of halves to even: rounding up would
  // give 3 for the first, cutting off would give 3 for the second. As currency, 2.5 is 25000
  // because the scaled value counts ten-thousandths.
  TNxBucket half(TNxBucketData::OfExtended(2.5));
  EXPECT_EQ(half.GetAsInteger(), 2);
  EXPECT_DOUBLE_EQ(half.GetAsExtended(), 2.5);
  EXPECT_DOUBLE_EQ(half.GetAsVariant().AsDouble(), 2.5);
  EXPECT_EQ(half.GetAsCurrency().Scaled, 25000);
  EXPECT_EQ(TNxBucket(TNxBucketData::OfExtended(3.5)).GetAsInteger(), 4);

  TNxBucket yes(TNxBucketData::OfBoolean(true)), no(TNxBucketData::OfBoolean(false));
  EXPECT_EQ(yes.GetAsString(), u"true");
  EXPECT_EQ(no.GetAsString(), u"false");

  // A short string holds at most 255 characters; a longer text is cut, not refused.
  std::string long300(300, 'a');
  EXPECT_EQ(TNxBucket(TNxBucketData::OfShortString("short text")).GetAsString(), u"short text");
  EXPECT_EQ(TNxBucket(TNxBucketData::OfShortString(long300)).GetAsString().size(), 255u);

  static const char16_t wide[] = u"celý široký text";
  TNxBucket w(TNxBucketData::OfPWideChar(wide));
  EXPECT_EQ(w.GetAsString(), u"celý široký text");
  EXPECT_EQ(w.GetAsWideString(), u"celý široký text");

  // 12345 ten-thousandths are 1.2345. The variant keeps the currency type and the scaled number,
  // so no digits pass through a float.
  TNxBucket money(TNxBucketData::OfCurrency(Currency::FromScaled(12345)));
  EXPECT_DOUBLE_EQ(money.GetAsExtended(), 1.2345);
  EXPECT_EQ(money.GetAsVariant().VarType(), varCurrency);
  EXPECT_EQ(money.GetAsVariant().Data().VCurrency, 12345);
  EXPECT_EQ(TNxBucket(TNxBucketData::OfInteger(3)).GetAsCurrency().Scaled, 30000);
  EXPECT_EQ(TNxBucket(TNxBucketData::OfChar('A')).GetAsInteger(), 65);
  EXPECT_EQ(TNxBucket(TNxBucketData::OfChar('\x9e')).GetAsString(), u"ž");  // windows-1250
  EXPECT_EQ(TNxBucket(TNxBucketData::OfClass(typeid(TProbe))).GetAsString(), u"TProbe");
  TProbe probe;
  EXPECT_EQ(TNxBucket(TNxBucketData::OfObject(&probe)).GetAsString(), u"TProbe");
  // The key of a bucket is its text form, which is why collections can sort and search buckets of
  // different kinds.
  EXPECT_EQ(TNxBucket(TNxBucketData::OfObject(&probe)).GetKey(), u"TProbe");

  EXPECT_EQ(nx_test::MessageOf<NxError>([] { TNxBucket(TNxBucketData::OfInteger(1)).GetAsPointer(); }),
            u"BucketConvert not possible to have pointers coded as variant integer");
  // Extended to integer is an allowed pair of kinds, as 2.5 showed; here the value is what does
  // not fit, and the code is the same as for a refused kind.
  EXPECT_EQ(ConvertCode([] { TNxBucket(TNxBucketData::OfExtended(1e300)).GetAsInteger(); }), cNxErrBucketConvert);
}

// Values at the edges of their kinds convert by the conversion rules or refuse with a
// clear error; none may reach an undefined conversion.
TEST(Bucket, ValuesAtTheEdgesOfTheirKinds) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  // Floats that no 32-bit integer or currency holds are refused.
  for (const double v : {nan, inf, -inf, 2147483647.5, -2147483648.6, 1e300, -1e300}) {
    SCOPED_TRACE(v);
    TNxBucket b(TNxBucketData::OfExtended(v));
    // The limits apply after rounding: 2147483647.5 goes to the even 2147483648, one above
    // INT_MAX, and -2147483648.6 goes to -2147483649, one below INT_MIN.
    EXPECT_THROW(b.GetAsInteger(), Exception);
  }
  for (const double v : {nan, inf, -inf, 1e300, -1e300, 922337203685477.6, -922337203685478.0}) {
    SCOPED_TRACE(v);
    TNxBucket b(TNxBucketData::OfExtended(v));
    // Currency is a 64-bit count of ten-thousandths ending at 9223372036854775807.
    // 922337203685477.6 would need about 9223372036854776000 and so lies just outside.
    EXPECT_THROW(b.GetAsCurrency(), Exception);
  }
  // The largest of each still converts.
  EXPECT_EQ(TNxBucket(TNxBucketData::OfExtended(2147483646.5)).GetAsInteger(), 2147483646);
  // The lower limit is reached exactly, while 2147483646.5 above is a half that goes down to the
  // even 2147483646 and so stays in range.
  EXPECT_EQ(TNxBucket(TNxBucketData::OfExtended(-2147483648.0)).GetAsInteger(), INT_MIN);
  // Every 32-bit integer fits into a currency, but the product needs 64 bits, hence the widening
  // before the multiplication.
  EXPECT_EQ(TNxBucket(TNxBucketData::OfInteger(INT_MIN)).GetAsCurrency().Scaled, Int64(INT_MIN) * 10000);
  EXPECT_EQ(TNxBucket(TNxBucketData::OfInteger(INT_MAX)).GetAsCurrency().Scaled, Int64(INT_MAX) * 10000);
  const Currency lowest = Currency::FromScaled(INT64_MIN);
  // The lowest scaled value has no positive counterpart in 64 bits, so a conversion that first
  // took its absolute value would overflow.
  EXPECT_DOUBLE_EQ(TNxBucket(TNxBucketData::OfCurrency(lowest)).GetAsExtended(), -922337203685477.5808);
  EXPECT_FALSE(TNxBucket(TNxBucketData::OfCurrency(lowest)).GetAsString().empty());
  // A single-byte character is a code from 0 to 255.
  for (const char c : {'\xE1', '\xFF', '\x80'}) {
    TNxBucket b(TNxBucketData::OfChar(c));
    // Where plain char is signed, '\xE1' is -31; the expected code is 225, so the byte must be
    // widened as unsigned.
    EXPECT_EQ(b.GetAsInteger(), Integer(static_cast<unsigned char>(c)));
    EXPECT_EQ(b.GetAsVariant().AsInteger(), Integer(static_cast<unsigned char>(c)));
  }
  EXPECT_EQ(TNxBucket(TNxBucketData::OfChar('\x8A')).GetAsString(), u"\u0160");  // windows-1250
  // Texts given by no pointer read as empty.
  EXPECT_EQ(TNxBucket(TNxBucketData::OfPChar(nullptr)).GetAsString(), u"");
  EXPECT_EQ(TNxBucket(TNxBucketData::OfPWideChar(nullptr)).GetAsString(), u"");
  EXPECT_EQ(TNxBucket(TNxBucketData::OfPWideChar(nullptr)).GetAsWideString(), u"");
  // A variant that does not convert raises the variant's own error.
  EXPECT_THROW(TNxBucket(TNxBucketData::OfVariant(Variant(u"abc"))).GetAsInteger(), Exception);
  // Only the base class Exception is expected here, since the error belongs to the variant and
  // need not carry the bucket's code.
  EXPECT_THROW(TNxBucket(TNxBucketData::OfVariant(Variant(1e20))).GetAsInteger(), Exception);
  EXPECT_THROW(TNxBucket(TNxBucketData::OfVariant(Variant(nan))).GetAsCurrency(), Exception);
}

// Floating-point and currency texts: general format, at most 15 significant digits,
// the decimal separator of the current format settings.
TEST(Bucket, FloatAndCurrencyTextsKeepFifteenDigits) {
  // Taken from the current settings, so the expected texts hold under any locale.
  const String sep(1, FormatSettings().DecimalSeparator);
  const struct {
    double value;
    String text;
  } floats[] = {
      {2.5, u"2" + sep + u"5"},
      {1.0 / 3.0, u"0" + sep + u"333333333333333"},
      {0.1 + 0.2, u"0" + sep + u"3"},
      {123456789012345.0, u"123456789012345"},
      {1e15, u"1E15"},
      {0.0001, u"0" + sep + u"0001"},
      {-7.0, u"-7"},
  };
  // 0.1 + 0.2 is slightly more than 0.3 as a double, and the excess lies beyond the fifteenth
  // digit, so it vanishes. 123456789012345 has exactly 15 digits and stays plain, while 1e15 would
  // need 16 and switches to the exponent form.
  for (const auto& f : floats) EXPECT_EQ(TNxBucket(TNxBucketData::OfExtended(f.value)).GetAsString(), f.text) << f.value;
  EXPECT_EQ(TNxBucket(TNxBucketData::OfCurrency(Currency::FromScaled(12345))).GetAsString(), u"1" + sep + u"2345");
  // A pointer reads as its address in the %p form: upper-case hexadecimal digits, one
  // pair per byte of an address, no prefix.
  const void* address = reinterpret_cast<const void*>(uintptr_t(0xAB12));
  // AB12 takes four digits and zeros fill the rest: twelve of them with 8-byte addresses, four
  // with 4-byte ones.
  EXPECT_EQ(TNxBucket(TNxBucketData::OfPointer(address)).GetAsString(), String(sizeof(void*) * 2 - 4, u'0') + u"AB12");
  EXPECT_EQ(TNxBucket(TNxBucketData::OfPointer(nullptr)).GetAsString(), String(sizeof(void*) * 2, u'0'));
  // The value is -922337203685477.5808. Its whole part already uses all 15 digits, so the fraction
  // is rounded away and no separator remains.
  EXPECT_EQ(TNxBucket(TNxBucketData::OfCurrency(Currency::FromScaled(INT64_MIN))).GetAsString(), u"-922337203685478");
  for (const double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    EXPECT_FALSE(TNxBucket(TNxBucketData::OfExtended(v)).GetAsString().empty());
}

// Floats to integers and to currency units round to the nearest, halves to even,
// compared with the rounding of the floating-point unit over random values.
TEST(Bucket, FloatRoundingAgreesWithHalvesToEvenOverRandomValues) {
  // The fixed seed makes the generator repeat its sequence, so a failing value can be met again.
  std::mt19937_64 rnd(8162);
  std::uniform_int_distribution<int> halves(-4000000, 4000000);
  // Both ranges stay inside what an integer and a currency can hold, so no drawn value is refused
  // and each one tests rounding alone.
  std::uniform_real_distribution<double> wide(-2.1e9, 2.1e9), money(-9e14, 9e14);
  for (int round = 0; round < 20000; ++round) {
    const double h = halves(rnd) / 2.0;  // exact halves and whole numbers
    const double w = wide(rnd);
    for (const double v : {h, w}) {
      TNxBucket b(TNxBucketData::OfExtended(v));
      // std::nearbyint follows the current rounding mode, which by default is to nearest with
      // halves to even.
      ASSERT_EQ(b.GetAsInteger(), Integer(std::nearbyint(v))) << v;
    }
    // Odd rounds draw large amounts. Even rounds draw values on or next to half a currency unit: 5
    // / 20000.0 is 0.00025, about 2.5 ten-thousandths.
    const double m = round % 2 ? money(rnd) : halves(rnd) / 20000.0;
    ASSERT_EQ(TNxBucket(TNxBucketData::OfExtended(m)).GetAsCurrency().Scaled, Int64(std::nearbyint(m * 10000))) << m;
  }
}

TEST(Bucket, CloneKeepsTheValueAndNotifyCallsTheHandler) {
  TNxBucket b(TNxBucketData::OfString(u"kľúč"));
  // The clone is a separate bucket that the caller has to free.
  std::unique_ptr<TNxBucket> c(b.Clone());
  EXPECT_EQ(c->DataType(), bkString);
  EXPECT_EQ(c->GetKey(), u"kľúč");
  // Starts at a value neither Notify call passes, so 7 can only come from the handler.
  Integer code = -1;
  b.Notify(nullptr, 5);  // no handler: nothing
  b.SetOnNotify([&](TObject*, Integer e) { code = e; });
  b.Notify(nullptr, 7);
  EXPECT_EQ(code, 7);
}

// Attach stores handlers that capture this, so a Recorder must stay where it is and live longer
// than the collection. The recorded bucket pointers may belong to freed buckets and are good for
// comparing only.
struct Recorder {
  std::vector<std::pair<TNxBucket*, TNxBucketEventType>> events;
  Integer changes = 0;
  void Attach(TNxBasicCollection& c) {
    c.SetOnBucketNotify([this](TNxBucket* b, TNxBucketEventType e) { events.push_back({b, e}); });
    c.SetOnChange([this](TObject*) { ++changes; });
  }
};

// The new bucket belongs to the caller until a collection accepts it.
TNxBucket* S(const char16_t* AText) { return new TNxBucket(TNxBucketData::OfString(AText)); }

// An empty slot shows as "nil", so lists with null entries can be compared too.
std::vector<String> Keys(const TNxContainer& c) {
  std::vector<String> r;
  for (Integer i = 0; i < c.GetCount(); ++i) r.push_back(c.GetBucket(i) ? c.GetBucket(i)->GetKey() : u"nil");
  return r;
}

TEST(BasicCollection, AFreedBucketLeavesItsCollection) {
  Recorder r;  // outlives the collection, whose end it still hears
  TNxBasicCollection c;
  r.Attach(c);
  TNxBucket* a = S(u"a");
  TNxBucket* b = S(u"b");
  EXPECT_EQ(c.Add(a), 0);
  EXPECT_EQ(c.Add(b), 1);
  EXPECT_EQ(a->Owner(), &c);
  ASSERT_EQ(r.events.size(), 2u);
  EXPECT_EQ(r.events[0].second, beInsert);
  delete a;
  ASSERT_EQ(r.events.size(), 3u);
  // The bucket is gone by now; its old address is compared, not followed.
  EXPECT_EQ(r.events[2], std::make_pair(a, beRemove));
  EXPECT_EQ(Keys(c), (std::vector<String>{u"b"}));
}

// Freeing a bucket runs its owner's handler from a destructor, where a failure cannot be
// passed on: it is reported, and the bucket still leaves its collection.
TEST(BasicCollection, AHandlerThatRaisesWhileABucketIsFreedIsReportedAndTheBucketStillLeaves) {
  // Declared before the collection, so it is still there to take reports when the collection and
  // its remaining bucket are destroyed.
  nx_test::TFailureReports reports;
  TNxBasicCollection c;
  Integer removals = 0;
  c.SetOnBucketNotify([&](TNxBucket*, TNxBucketEventType e) {
    // Insertions pass quietly; only a removal raises, so both Add calls succeed and the failure
    // falls into the freeing of a bucket.
    if (e != beRemove) return;
    ++removals;
    throw EAbort(u"handler refused");
  });
  TNxBucket* a = S(u"a");
  c.Add(a);
  c.Add(S(u"b"));
  TObject::Free(a);
  EXPECT_EQ(removals, 1);
  // A report line names the place, the exception class and its message.
  EXPECT_EQ(reports.Lines(), (std::vector<String>{u"TNxBucket.Destroy (EAbort): handler refused"}));
  EXPECT_EQ(Keys(c), (std::vector<String>{u"b"}));
}

TEST(BasicCollection, ABucketAddedToASecondCollectionLeavesTheFirst) {
  TNxBasicCollection first, second;
  TNxBucket* a = S(u"a");
  first.Add(a);
  second.Add(a);
  EXPECT_EQ(first.GetCount(), 0);
  EXPECT_EQ(second.IndexOf(a), 0);
  EXPECT_EQ(a->Owner(), &second);
  // Adding moves a bucket between collections, but adding it again where it is already listed is
  // an error and leaves the count alone.
  EXPECT_THROW(second.Add(a), EListError);
  EXPECT_EQ(second.GetCount(), 1);
}

TEST(BasicCollection, ListOperations) {
  Recorder r;  // outlives the collection, whose end it still hears
  TNxBasicCollection c;
  r.Attach(c);
  for (auto t : {u"c", u"a", u"b"}) c.Add(S(t));
  c.Insert(1, S(u"x"));
  EXPECT_EQ(Keys(c), (std::vector<String>{u"c", u"x", u"a", u"b"}));
  // From c, x, a, b the exchange makes b, x, a, c. Move then takes b out and puts it at index 2 of
  // the shortened list, giving x, a, b, c.
  c.Exchange(0, 3);
  c.Move(0, 2);
  EXPECT_EQ(Keys(c), (std::vector<String>{u"x", u"a", u"b", u"c"}));
  EXPECT_EQ(c.First()->GetKey(), u"x");
  EXPECT_EQ(c.Last()->GetKey(), u"c");
  EXPECT_EQ(c.ItemByKey(u"b"), c.GetBucket(2));
  EXPECT_EQ(c.ItemByKey(u"B"), nullptr);
  c.Sort();
  EXPECT_EQ(Keys(c), (std::vector<String>{u"a", u"b", u"c", u"x"}));
  // Dropping a leaves b, c, x, and Remove answers with the index x had, which is 2.
  c.Delete(0);
  EXPECT_EQ(c.Remove(c.GetBucket(2)), 2);
  EXPECT_EQ(Keys(c), (std::vector<String>{u"b", u"c"}));
  // A null entry is allowed and takes a slot; Pack removes such slots, so the count returns to 2.
  c.Add(nullptr);
  c.Pack();
  EXPECT_EQ(c.GetCount(), 2);
  // A lower bound only: eleven altering calls have run by here, and the exact number of
  // notifications is left open.
  EXPECT_GT(r.changes, 9);
  EXPECT_THROW(c.GetBucket(2), EListError);
  EXPECT_THROW(c.Exchange(0, 5), EListError);
  // A bucket is listed once: a second entry would outlive the bucket when it is freed.
  EXPECT_THROW(c.Add(c.GetBucket(0)), EListError);
  EXPECT_THROW(c.Insert(1, c.GetBucket(0)), EListError);
  EXPECT_EQ(Keys(c), (std::vector<String>{u"b", u"c"}));
  c.Clear();
  EXPECT_TRUE(c.IsEmpty());
  // On an empty collection First and Last raise; they do not return null.
  EXPECT_THROW(c.First(), EListError);
  EXPECT_THROW(c.Last(), EListError);
}

TEST(BasicCollection, SortingAndKeysFollowTheLocaleAndHostileIndicesAreListErrors) {
  TNxBasicCollection c;
  for (auto t : {u"d", u"B", u"\u010D", u"a", u"A", u"c", u"b"}) c.Add(S(t));
  c.Sort();  // case-sensitive, lower case first, č a letter of its own after c
  EXPECT_EQ(Keys(c), (std::vector<String>{u"a", u"A", u"b", u"B", u"c", u"\u010D", u"d"}));
  // Search works on the sorted list by exact key: the lower-case letter is found at its sorted
  // place, its upper-case form is not.
  EXPECT_EQ(c.ItemByKey(u"\u010D"), c.GetBucket(5));
  EXPECT_EQ(c.ItemByKey(u"\u010C"), nullptr);
  EXPECT_EQ(c.ItemByKey(u""), nullptr);

  const std::vector<String> before = Keys(c);
  // The calls are only stored here and run in the loop below. The extreme indices would expose
  // index arithmetic that overflows before the range check.
  const std::vector<std::function<void()>> hostile = {
      [&] { c.Delete(-1); },          [&] { c.Delete(INT_MAX); },    [&] { c.GetBucket(INT_MIN); },
      [&] { c.Exchange(INT_MIN, 0); }, [&] { c.Move(0, INT_MAX); },   [&] { c.Move(-1, 0); },
  };
  for (size_t i = 0; i < hostile.size(); ++i) {
    EXPECT_THROW(hostile[i](), EListError) << i;
    EXPECT_EQ(Keys(c), before) << i;
  }
  // The list holds seven buckets, so 8 would leave a gap. Index 7, the place right after the last
  // one, is not among the refused positions.
  for (const Integer at : {INT_MIN, -1, 8, INT_MAX}) {
    TNxBucket* outside = S(u"z");
    EXPECT_THROW(c.Insert(at, outside), EListError) << at;
    EXPECT_EQ(outside->Owner(), nullptr) << at;  // still the caller's
    delete outside;
    EXPECT_EQ(Keys(c), before) << at;
  }
}

// Exists to show that Clone builds a plain TNxBasicCollection even when called on a derived
// collection.
class TDerivedCollection : public TNxBasicCollection {};

TEST(BasicCollection, CloneAndImportCopyEveryBucket) {
  TDerivedCollection d;
  d.Add(S(u"a"));
  d.Add(new TNxBucket(TNxBucketData::OfInteger(4)));
  std::unique_ptr<TNxCollection> clone(d.Clone());
  const TNxCollection& cloned = *clone;
  EXPECT_EQ(typeid(cloned), typeid(TNxBasicCollection));
  EXPECT_EQ(Keys(*clone), (std::vector<String>{u"a", u"4"}));
  // The clone must hold buckets of its own: a bucket has one owner, so sharing them would take
  // them away from d.
  EXPECT_NE(clone->GetBucket(0), d.GetBucket(0));
  EXPECT_EQ(clone->GetBucket(0)->Owner(), clone.get());
  TNxBasicCollection target;
  target.Add(S(u"z"));
  // Importing appends copies after what is already there. The source keeps its two buckets, unlike
  // with Add, which moves a bucket.
  target.ImportContainer(&d);
  EXPECT_EQ(Keys(target), (std::vector<String>{u"z", u"a", u"4"}));
  EXPECT_EQ(d.GetCount(), 2);
}

// Supplies only what this test needs to create a container, leaving IndexOf and IsEmpty to the
// base; a count of 0 is what makes it empty.
class TPlainContainer : public TNxContainer {
 public:
  Integer GetCount() const override { return 0; }
  TNxBucket* GetBucket(Integer) const override { return nullptr; }
  void Clear() override {}
  void ImportContainer(TNxContainer*) override {}
};

TEST(Container, IndexOfIsNotImplementedInTheBase) {
  TPlainContainer c;
  EXPECT_TRUE(c.IsEmpty());
  EXPECT_THROW(c.IndexOf(nullptr), ENotImplemented);
}

}  // namespace
