/*
 * Pins down how a Variant converts, calculates, compares, copies and holds arrays. Single checks
 * come first, with reference counts read directly to show what copies share. The rule tests then
 * run tables of rows through VarAsType, VarBinaryOp and VarCompareOp, and ExpectSame compares each
 * converted or calculated result by type as well as value, so a right number in the wrong width
 * fails. The last two tests repeat the integer rules for operands of different widths and at the
 * 32-bit and 64-bit limits.
 */
#include <gtest/gtest.h>

#include "platform/classes/Variants.h"

namespace {

TEST(Variant, ConversionsByTheVariantRules) {
  EXPECT_EQ(Variant(42).AsString(), u"42");
  EXPECT_EQ(Variant(String(u"17")).AsInteger(), 17);
  EXPECT_EQ(Variant(2.5).AsInt64(), 2);  // banker's rounding
  EXPECT_EQ(Variant(3.5).AsInt64(), 4);
  EXPECT_TRUE(Variant(String(u"True")).AsBoolean());
  EXPECT_FALSE(Variant(0).AsBoolean());
  // True is stored as all bits set, which reads as -1 in a number. The arithmetic and comparison
  // tables below rest on the same value.
  EXPECT_EQ(Variant(true).AsInteger(), -1);
  // Empty converts to the neutral value of the target type, here an empty text, while Null a few
  // lines down refuses the same conversion.
  EXPECT_EQ(Variant().AsString(), u"");
  EXPECT_DOUBLE_EQ(Variant::FromCurrency(12.3456).AsDouble(), 12.3456);
  EXPECT_THROW(Variant(String(u"abc")).AsInteger(), EVariantTypeCastError);
  EXPECT_THROW(Variant::Null().AsInteger(), EVariantTypeCastError);
  EXPECT_THROW(Variant::Null().AsString(), EVariantTypeCastError);
  // A text that reads only as a float converts as the float does, within 64 bits.
  EXPECT_THROW(Variant(String(u"9223372036854775808")).AsInt64(), EVariantTypeCastError);
  // Far below the smallest 32-bit value, so the conversion raises instead of clamping or wrapping.
  EXPECT_THROW(Variant(String(u"-1e300")).AsInteger(), EVariantTypeCastError);
}

TEST(Variant, StringsAndArraysAreSharedBetweenCopies) {
  Variant a(String(u"x"));
  Variant b = a;
  // Equal pointers show that the copy took a reference to the same text and did not duplicate it.
  EXPECT_EQ(a.Data().VUString, b.Data().VUString);
  EXPECT_EQ(a.Data().VUString->RefCount.load(), 2);
  b.Clear();
  // Clear gave back only b's reference; the text lives on for a.
  EXPECT_EQ(a.Data().VUString->RefCount.load(), 1);

  Variant bytes = Variant::FromBytes({1, 2, 3});
  EXPECT_TRUE(bytes.IsArray());
  EXPECT_EQ(bytes.ArrayLowBound(), 0);
  EXPECT_EQ(bytes.ArrayHighBound(), 2);
  Variant copy = bytes;
  EXPECT_EQ(copy.AsBytes(), (TBytes{1, 2, 3}));
  // No implicit wrapping: a plain number is not taken for an array of one byte.
  EXPECT_THROW(Variant(1).AsBytes(), EVariantTypeCastError);
}

// The base is virtual so that a class joining this interface with others that also derive
// virtually from IInterface holds a single IInterface.
class IThing : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{A1C0F4D2-55B4-4C4E-8F23-0B8E1F6C9D11}");
};
class TThing : public TInterfaced<TInterfacedObject, IThing> {};

TEST(Variant, InterfacesAreCounted) {
  TIntfPtr<IThing> t = new TThing;
  // A plain pointer used to read the count; it adds no reference itself, so t must stay alive as
  // long as obj is used.
  auto* obj = dynamic_cast<TThing*>(t.get());
  {
    Variant v{TIntfPtr<IInterface>(t)};
    // One reference is t's and one is v's; the temporary pointer that v was built from has already
    // released its own.
    EXPECT_EQ(obj->RefCount(), 2);
    Variant w = v;
    EXPECT_EQ(obj->RefCount(), 3);
  }
  // v and w released theirs at the end of the block, which leaves t's.
  EXPECT_EQ(obj->RefCount(), 1);
}

}  // namespace

// ---------------------------------------------------------------------------
// The variant rule table (platform/classes/README.md, "Variant rules"), row by row.

namespace {

String S(const char16_t* s) { return String(s); }

// A value and its type, compared exactly (type and payload).
void ExpectSame(const Variant& actual, const Variant& expected, const char* what) {
  // The type is checked first: Integer 5 and Int64 5 would read as the same text below. A failed
  // ASSERT leaves only this helper, so the caller's loop goes on with its next row.
  ASSERT_EQ(actual.VarType(), expected.VarType()) << what << ": " << VarTypeAsText(actual.VarType()).size();
  // Empty and Null have no payload beyond their type, and asking Null for its text would raise.
  if (expected.IsEmpty() || expected.IsNull()) return;
  // Doubles are compared within a few units in the last place; the other types by their text, so
  // an integer is matched digit for digit.
  if (expected.VarType() == varDouble)
    EXPECT_DOUBLE_EQ(actual.AsDouble(), expected.AsDouble()) << what;
  else
    EXPECT_EQ(actual.AsString(), expected.AsString()) << what;
}

// Each row converts one value with VarAsType and states either the exact result or that the
// conversion raises.
TEST(VariantRules, Conversions) {
  struct Row {
    const char* name;
    Variant value;
    TVarType to;
    Variant expected;  // Empty with fails set: the conversion raises
    bool fails;
  };
  // Text uses a comma as its decimal sign in both directions: "12,5" reads as 12.5 and 1.5 is
  // written "1,5". Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Range is
  // checked against the target: 3000000000 is above 2147483647 and fails as Integer but fits
  // Int64, and 300 is above 255 and fails as Byte. Empty turns into 0, empty text or False, while
  // Null converts only to Null.
  const Row rows[] = {
      {"text 12 to Integer", Variant(S(u"12")), varInteger, Variant(12), false},
      {"text ' 12' to Integer", Variant(S(u" 12")), varInteger, Variant(12), false},
      {"text 12,5 to Double", Variant(S(u"12,5")), varDouble, Variant(12.5), false},
      {"text 2,5 to Integer (banker's)", Variant(S(u"2,5")), varInteger, Variant(2), false},
      {"text abc to Integer", Variant(S(u"abc")), varInteger, Variant(), true},
      {"text 3000000000 to Integer", Variant(S(u"3000000000")), varInteger, Variant(), true},
      {"text 3000000000 to Int64", Variant(S(u"3000000000")), varInt64, Variant(int64_t(3000000000)), false},
      {"Double 2.5 to Integer", Variant(2.5), varInteger, Variant(2), false},
      {"Double 3.5 to Integer", Variant(3.5), varInteger, Variant(4), false},
      {"Double to Integer out of range", Variant(1e10), varInteger, Variant(), true},
      {"Boolean True to Integer", Variant(true), varInteger, Variant(-1), false},
      {"Boolean True to text", Variant(true), varUString, Variant(S(u"True")), false},
      {"Integer 0 to Boolean", Variant(0), varBoolean, Variant(false), false},
      {"Integer 7 to Boolean", Variant(7), varBoolean, Variant(true), false},
      {"text true to Boolean", Variant(S(u"true")), varBoolean, Variant(true), false},
      {"text 0 to Boolean", Variant(S(u"0")), varBoolean, Variant(false), false},
      {"text yes to Boolean", Variant(S(u"yes")), varBoolean, Variant(), true},
      {"Double 1.5 to text", Variant(1.5), varUString, Variant(S(u"1,5")), false},
      {"Int64 to text", Variant(int64_t(1) << 40), varUString, Variant(S(u"1099511627776")), false},
      {"Empty to Integer", Variant(), varInteger, Variant(0), false},
      {"Empty to text", Variant(), varUString, Variant(S(u"")), false},
      {"Empty to Boolean", Variant(), varBoolean, Variant(false), false},
      {"Null to Integer", Variant::Null(), varInteger, Variant(), true},
      {"Null to text", Variant::Null(), varUString, Variant(), true},
      {"Null to Boolean", Variant::Null(), varBoolean, Variant(), true},
      {"Null to Null", Variant::Null(), varNull, Variant::Null(), false},
      {"Integer 300 to Byte", Variant(300), varByte, Variant(), true},
      {"array to Integer", Variant::ArrayOfVariants({{0, 1}}), varInteger, Variant(), true},
  };
  for (const Row& r : rows) {
    if (r.fails) {
      // Passes for any class derived from EVariantError, so these rows fix that the conversion
      // fails, not which error it gives.
      EXPECT_THROW(VarAsType(r.value, r.to), EVariantError) << r.name;
      continue;
    }
    ExpectSame(VarAsType(r.value, r.to), r.expected, r.name);
  }
  // Byte narrowing keeps the value.
  EXPECT_EQ(VarAsType(Variant(200), varByte).Data().VByte, 200);
}

// Each row applies one operator and states the result with its type, so the table also fixes when
// a result widens or becomes a Double.
TEST(VariantRules, Arithmetic) {
  using enum TVarOp;
  struct Row {
    const char* name;
    Variant left;
    TVarOp op;
    Variant right;
    // The type matters: Variant(5) expects an Integer, Variant(int64_t(5)) an Int64.
    Variant expected;
  };
  // Two texts join, "12" + "3" giving "123", but a text beside a number is read as one, "12" + 1
  // giving 13. Null on either side makes the result Null, even where the other side is the text
  // "x", which is no number. True counts as -1, so True + 1 is 0. Division by opDivide gives a
  // Double even when exact. opIntDivide cuts towards zero, -7 by 2 giving -3 and not -4, and
  // rounds Doubles first: 7.5 becomes 8, and 8 by 2 is 4. Bitwise, 6 and 3 is 110 and 011, which
  // is 010 or 2.
  const Row rows[] = {
      {"Integer + Integer", Variant(2), opAdd, Variant(3), Variant(5)},
      {"Integer + Integer past 32 bits", Variant(INT32_MAX), opAdd, Variant(1), Variant(int64_t(INT32_MAX) + 1)},
      {"Int64 + Integer stays Int64", Variant(int64_t(2)), opAdd, Variant(3), Variant(int64_t(5))},
      {"Integer + Double", Variant(2), opAdd, Variant(0.5), Variant(2.5)},
      {"text + text joins", Variant(S(u"12")), opAdd, Variant(S(u"3")), Variant(S(u"123"))},
      {"text 12 + Integer adds", Variant(S(u"12")), opAdd, Variant(1), Variant(13)},
      {"Integer + text 1,5 adds", Variant(1), opAdd, Variant(S(u"1,5")), Variant(2.5)},
      {"text + Empty joins", Variant(S(u"ab")), opAdd, Variant(), Variant(S(u"ab"))},
      {"Integer + Empty", Variant(4), opAdd, Variant(), Variant(4)},
      {"Empty + Empty", Variant(), opAdd, Variant(), Variant(0)},
      {"Boolean + Integer", Variant(true), opAdd, Variant(1), Variant(0)},
      {"Null + Integer", Variant::Null(), opAdd, Variant(1), Variant::Null()},
      {"text - Null", Variant(S(u"x")), opSubtract, Variant::Null(), Variant::Null()},
      {"Integer - Integer", Variant(2), opSubtract, Variant(5), Variant(-3)},
      {"Integer * Double", Variant(3), opMultiply, Variant(1.5), Variant(4.5)},
      {"Integer / Integer is Double", Variant(7), opDivide, Variant(2), Variant(3.5)},
      {"Integer / Integer exact is Double", Variant(6), opDivide, Variant(3), Variant(2.0)},
      {"div truncates", Variant(-7), opIntDivide, Variant(2), Variant(-3)},
      {"div of Doubles rounds first", Variant(7.5), opIntDivide, Variant(2), Variant(4)},
      {"mod keeps the sign of the left", Variant(-7), opModulus, Variant(3), Variant(-1)},
      {"and of Integers is bitwise", Variant(6), opAnd, Variant(3), Variant(2)},
      {"or of Integers", Variant(6), opOr, Variant(3), Variant(7)},
      {"xor of Integers", Variant(6), opXor, Variant(3), Variant(5)},
      {"and of Booleans", Variant(true), opAnd, Variant(false), Variant(false)},
      {"or of Boolean and text", Variant(false), opOr, Variant(S(u"True")), Variant(true)},
      {"xor of Booleans", Variant(true), opXor, Variant(true), Variant(false)},
      {"shl", Variant(1), opShiftLeft, Variant(4), Variant(16)},
      {"shr", Variant(256), opShiftRight, Variant(4), Variant(16)},
      {"Null and Boolean", Variant::Null(), opAnd, Variant(true), Variant::Null()},
  };
  for (const Row& r : rows) ExpectSame(VarBinaryOp(r.left, r.right, r.op), r.expected, r.name);
}

TEST(VariantRules, ArithmeticFailures) {
  using enum TVarOp;
  // The operator decides the error for a zero divisor, not the operand types: opDivide raises
  // EZeroDivide even for two Integers, while opIntDivide and opModulus raise EDivByZero.
  EXPECT_THROW(VarBinaryOp(Variant(1), Variant(0), opDivide), EZeroDivide);
  EXPECT_THROW(VarBinaryOp(Variant(1.0), Variant(0.0), opDivide), EZeroDivide);
  EXPECT_THROW(VarBinaryOp(Variant(1), Variant(0), opIntDivide), EDivByZero);
  // Empty counts as 0 beside a number, so it is a zero divisor too.
  EXPECT_THROW(VarBinaryOp(Variant(1), Variant(), opModulus), EDivByZero);
  EXPECT_THROW(VarBinaryOp(Variant(S(u"abc")), Variant(1), opAdd), EVariantTypeCastError);
  EXPECT_THROW(VarBinaryOp(Variant(INT64_MAX), Variant(1), opAdd), EVariantOverflowError);
  // The quotient would be 2 to the 63rd, one more than INT64_MAX; this is the one pair of 64-bit
  // integers whose division overflows.
  EXPECT_THROW(VarBinaryOp(Variant(INT64_MIN), Variant(-1), opIntDivide), EVariantOverflowError);
  EXPECT_THROW(VarBinaryOp(Variant::ArrayOfVariants({{0, 0}}), Variant(1), opAdd), EVariantInvalidOpError);
  // Comparison operators belong to VarCompareOp; VarBinaryOp refuses them even for plain Integers.
  EXPECT_THROW(VarBinaryOp(Variant(1), Variant(1), opCmpEQ), EVariantInvalidOpError);
}

TEST(VariantRules, UnaryOperators) {
  using enum TVarOp;
  ExpectSame(VarUnaryOp(Variant(5), opNegate), Variant(-5), "-Integer");
  // 2147483648 is one above the largest Integer, so the result becomes Int64. The cast in the
  // expected value comes before the minus, since negating INT32_MIN as an int would itself
  // overflow.
  ExpectSame(VarUnaryOp(Variant(INT32_MIN), opNegate), Variant(-int64_t(INT32_MIN)), "-MinInt widens");
  ExpectSame(VarUnaryOp(Variant(S(u"2,5")), opNegate), Variant(-2.5), "-text");
  ExpectSame(VarUnaryOp(Variant::Null(), opNegate), Variant::Null(), "-Null");
  ExpectSame(VarUnaryOp(Variant(true), opNot), Variant(false), "not Boolean");
  // Bitwise for numbers: turning over all the bits of 0 gives -1, whereas a Boolean is negated
  // logically.
  ExpectSame(VarUnaryOp(Variant(0), opNot), Variant(-1), "not Integer");
  ExpectSame(VarUnaryOp(Variant::Null(), opNot), Variant::Null(), "not Null");
  // Int64 is the widest result there is, so the negation that widened for an Integer raises here.
  EXPECT_THROW(VarUnaryOp(Variant(INT64_MIN), opNegate), EVariantOverflowError);
}

// Each row states all six answers because they cannot be derived from one another: with Null on
// one side or both, <, <=, > and >= are all false.
TEST(VariantRules, Comparisons) {
  using enum TVarOp;
  struct Row {
    const char* name;
    Variant left;
    Variant right;
    // results of = <> < <= > >=
    bool eq, ne, lt, le, gt, ge;
  };
  // Null equals only Null, and even then <= and >= are false. Empty takes the neutral value of the
  // other side, so it equals 0 and empty text alike, but not Null. Two texts compare by character
  // code: "a" is 97 and "B" is 66, so "a" is greater. Text beside a number is compared as a
  // number: "10" is above 9, although as text it would sort before "9".
  const Row rows[] = {
      {"Integer and Integer", Variant(1), Variant(2), false, true, true, true, false, false},
      {"Integer and Double", Variant(2), Variant(2.0), true, false, false, true, false, true},
      {"Int64 and Integer", Variant(int64_t(1) << 40), Variant(1), false, true, false, false, true, true},
      {"text and text, ordinal", Variant(S(u"a")), Variant(S(u"B")), false, true, false, false, true, true},
      {"text and text, equal", Variant(S(u"ab")), Variant(S(u"ab")), true, false, false, true, false, true},
      {"text 10 and Integer 9: numbers", Variant(S(u"10")), Variant(9), false, true, false, false, true, true},
      {"Boolean and Boolean", Variant(false), Variant(true), false, true, true, true, false, false},
      {"Boolean True and Integer -1", Variant(true), Variant(-1), true, false, false, true, false, true},
      {"Boolean and text", Variant(true), Variant(S(u"True")), true, false, false, true, false, true},
      {"Null and Null", Variant::Null(), Variant::Null(), true, false, false, false, false, false},
      {"Null and Integer", Variant::Null(), Variant(0), false, true, false, false, false, false},
      {"Integer and Null", Variant(0), Variant::Null(), false, true, false, false, false, false},
      {"Empty and Empty", Variant(), Variant(), true, false, false, true, false, true},
      {"Empty and 0", Variant(), Variant(0), true, false, false, true, false, true},
      {"Empty and empty text", Variant(), Variant(S(u"")), true, false, false, true, false, true},
      {"Empty and Null", Variant(), Variant::Null(), false, true, false, false, false, false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(VarCompareOp(r.left, r.right, opCmpEQ), r.eq) << r.name << " =";
    EXPECT_EQ(VarCompareOp(r.left, r.right, opCmpNE), r.ne) << r.name << " <>";
    EXPECT_EQ(VarCompareOp(r.left, r.right, opCmpLT), r.lt) << r.name << " <";
    EXPECT_EQ(VarCompareOp(r.left, r.right, opCmpLE), r.le) << r.name << " <=";
    EXPECT_EQ(VarCompareOp(r.left, r.right, opCmpGT), r.gt) << r.name << " >";
    EXPECT_EQ(VarCompareOp(r.left, r.right, opCmpGE), r.ge) << r.name << " >=";
  }
  // Even a test for equality raises when the text cannot be read as a number; it does not just
  // answer false.
  EXPECT_THROW(VarCompareOp(Variant(S(u"abc")), Variant(1), opCmpEQ), EVariantTypeCastError);
  EXPECT_THROW(VarCompareOp(Variant::ArrayOfVariants({{0, 0}}), Variant(1), opCmpEQ), EVariantInvalidOpError);
}

// Runs the same steps for one, two and three dimensions, each with a different low bound, so that
// swapped dimensions or an assumed base of 0 would show.
TEST(VariantRules, ArraysOfOneToThreeDimensions) {
  for (Integer dims = 1; dims <= 3; ++dims) {
    std::vector<Integer> bounds;
    // Bounds go in as low and high pairs, one after another: two dimensions give 1, 3, 2, 4.
    for (Integer d = 1; d <= dims; ++d) bounds.push_back(d), bounds.push_back(d + 2);  // d .. d+2
    Variant a = VarArrayCreate(bounds, varVariant);
    ASSERT_EQ(VarArrayDimCount(a), dims);
    for (Integer d = 1; d <= dims; ++d) {
      EXPECT_EQ(VarArrayLowBound(a, d), d);
      EXPECT_EQ(VarArrayHighBound(a, d), d + 2);
    }
    // There are two bounds to a dimension but one index, hence half the length.
    std::vector<Integer> first(bounds.size() / 2), last(bounds.size() / 2);
    // d counts from 0 here, unlike the bound calls above, which number dimensions from 1. For two
    // dimensions first is {1, 2} and last is {3, 4}.
    for (Integer d = 0; d < dims; ++d) first[d] = d + 1, last[d] = d + 3;
    // Elements of a new varVariant array start out Empty.
    EXPECT_TRUE(VarArrayGet(a, first).IsEmpty());
    VarArrayPut(a, Variant(S(u"first")), first);
    VarArrayPut(a, Variant(7), last);
    EXPECT_EQ(VarArrayGet(a, first).AsString(), u"first");
    EXPECT_EQ(VarArrayGet(a, last).AsInteger(), 7);
    std::vector<Integer> outside = last;
    // One past the high bound of the last dimension only, {3, 5} for two dimensions, so one bad
    // index among good ones must be enough to raise.
    outside.back() += 1;
    EXPECT_THROW(VarArrayGet(a, outside), EVariantBadIndexError) << dims;
    EXPECT_THROW(VarArrayPut(a, Variant(1), outside), EVariantBadIndexError) << dims;
    // Too few indexes is a different error from an index out of range. With one dimension this
    // list is empty.
    std::vector<Integer> tooFew(first.begin(), first.end() - 1);
    EXPECT_THROW(VarArrayGet(a, tooFew), EVariantInvalidArgError) << dims;
    // Asks for the bound of a dimension just past the last one. The cast to void gives both
    // branches of the conditional the same type.
    EXPECT_THROW(VarArrayDimCount(a) == 0 ? void() : (void)VarArrayLowBound(a, dims + 1), EVariantInvalidArgError);
  }
  // The high bound may lie at most one below the low bound: {0, -1} makes an empty array further
  // down, {0, -2} is refused.
  EXPECT_THROW(VarArrayCreate({0, -2}, varVariant), EVariantArrayCreateError);
  // Two dimensions of varByte are refused, though the loop above shows that varVariant takes up to
  // three.
  EXPECT_THROW(VarArrayCreate({0, 1, 0, 1}, varByte), EVariantArrayCreateError);
  EXPECT_THROW(VarArrayGet(Variant(1), {0}), EVariantInvalidArgError);
  // Asking a non-array for its dimension count is allowed and gives 0, while reading an element
  // from it raises.
  EXPECT_EQ(VarArrayDimCount(Variant(1)), 0);
  // An empty array: high bound below the low bound.
  Variant empty = VarArrayCreate({0, -1}, varVariant);
  // The bound comes back as given; the length is -1 - 0 + 1, that is 0.
  EXPECT_EQ(VarArrayHighBound(empty, 1), -1);
}

TEST(VariantRules, ArrayCopiesAreIndependentValues) {
  Variant a = VarArrayCreate({0, 1}, varVariant);
  VarArrayPut(a, Variant(1), {0});
  Variant b = a;
  // Writing through b must not show in a, whatever the two shared after the copy.
  VarArrayPut(b, Variant(2), {0});
  EXPECT_EQ(VarArrayGet(a, {0}).AsInteger(), 1);
  EXPECT_EQ(VarArrayGet(b, {0}).AsInteger(), 2);
  // An array stored into its own element holds the array as it was, not itself.
  VarArrayPut(a, a, {1});
  // The copy inside was taken before element 1 was written, so its own element 1 is still Empty
  // and no cycle arises.
  Variant inner = VarArrayGet(a, {1});
  EXPECT_TRUE(VarArrayGet(inner, {1}).IsEmpty());
  // Byte arrays take numbers in the byte range.
  Variant bytes = Variant::FromBytes({1, 2});
  Variant shared = bytes;
  // 255 is the largest value accepted; shared, copied before this write, must keep its 2.
  VarArrayPut(bytes, Variant(255), {1});
  EXPECT_EQ(bytes.AsBytes(), (TBytes{1, 255}));
  EXPECT_EQ(shared.AsBytes(), (TBytes{1, 2}));
  // One past the byte range raises instead of wrapping to 0.
  EXPECT_THROW(VarArrayPut(bytes, Variant(256), {0}), EVariantOverflowError);
}

}  // namespace

namespace {

// The integer operands of every width, against each other: result type, value and the
// overflow of 64 bits are the same for the common Integer/Integer case as for the rest.
TEST(VariantRules, IntegerArithmeticAcrossWidths) {
  using enum TVarOp;
  // These operands go through VarAsType because the row needs the narrow or unsigned type itself
  // and not just its value.
  const Variant byte255 = VarAsType(Variant(255), varByte);
  const Variant small = VarAsType(Variant(-300), varSmallint);
  const Variant word = VarAsType(Variant(65535), varWord);
  const Variant longWord = VarAsType(Variant(7), varLongWord);
  const Variant bigU = VarAsType(Variant(int64_t(1) << 40), varUInt64);
  struct Row {
    const char* name;
    Variant left;
    TVarOp op;
    Variant right;
    Variant expected;  // Empty: the operation overflows
  };
  // The operand types choose the narrowest result. Byte, SmallInt, Word and Integer give an
  // Integer that widens to Int64 when the value does not fit: -46340 * 46340 is -2147395600 and
  // stays, 46341 * 46341 is 2147488281 and widens. With Int64, LongWord or UInt64 on either side
  // the result is Int64 even when small, as 7 + 1 shows. Past 64 bits nothing wider is left and
  // the operation raises, also for 0 - MinInt64.
  const Row rows[] = {
      {"Integer + Integer", Variant(40), opAdd, Variant(2), Variant(42)},
      {"Integer - Integer", Variant(40), opSubtract, Variant(42), Variant(-2)},
      {"Integer * Integer", Variant(-6), opMultiply, Variant(7), Variant(-42)},
      {"Integer + Integer to MaxInt", Variant(INT32_MAX - 1), opAdd, Variant(1), Variant(INT32_MAX)},
      {"Integer + Integer past MaxInt", Variant(INT32_MAX), opAdd, Variant(INT32_MAX), Variant(int64_t(4294967294))},
      {"Integer - Integer to MinInt", Variant(INT32_MIN + 1), opSubtract, Variant(1), Variant(INT32_MIN)},
      {"Integer - Integer past MinInt", Variant(INT32_MIN), opSubtract, Variant(1), Variant(int64_t(INT32_MIN) - 1)},
      {"Integer - Integer MinInt - MaxInt", Variant(INT32_MIN), opSubtract, Variant(INT32_MAX),
       Variant(int64_t(INT32_MIN) - INT32_MAX)},
      {"Integer * Integer back inside", Variant(-46340), opMultiply, Variant(46340), Variant(-2147395600)},
      {"Integer * Integer past MaxInt", Variant(46341), opMultiply, Variant(46341), Variant(int64_t(2147488281))},
      {"Integer * Integer MinInt * -1", Variant(INT32_MIN), opMultiply, Variant(-1), Variant(int64_t(2147483648))},
      {"Integer * Integer MinInt * MinInt", Variant(INT32_MIN), opMultiply, Variant(INT32_MIN),
       Variant(int64_t(INT32_MIN) * INT32_MIN)},
      {"Int64 + Integer small stays Int64", Variant(int64_t(1)), opAdd, Variant(1), Variant(int64_t(2))},
      {"Integer - Int64 small stays Int64", Variant(5), opSubtract, Variant(int64_t(7)), Variant(int64_t(-2))},
      {"Int64 * Int64", Variant(int64_t(3)), opMultiply, Variant(int64_t(1) << 40), Variant(int64_t(3) << 40)},
      {"Int64 + Int64 to MaxInt64", Variant(INT64_MAX - 1), opAdd, Variant(int64_t(1)), Variant(INT64_MAX)},
      {"Int64 + Integer past MaxInt64", Variant(INT64_MAX), opAdd, Variant(1), Variant()},
      {"Int64 - Integer past MinInt64", Variant(INT64_MIN), opSubtract, Variant(1), Variant()},
      {"Integer - Int64 MinInt64", Variant(0), opSubtract, Variant(INT64_MIN), Variant()},
      {"Int64 * Integer past 64 bits", Variant(INT64_MAX), opMultiply, Variant(2), Variant()},
      {"Int64 * Integer MinInt64 * -1", Variant(INT64_MIN), opMultiply, Variant(-1), Variant()},
      {"Byte + Byte is Integer", byte255, opAdd, byte255, Variant(510)},
      {"SmallInt * Word is Integer", small, opMultiply, word, Variant(-19660500)},
      {"Word * Word past MaxInt", word, opMultiply, word, Variant(int64_t(65535) * 65535)},
      {"LongWord + Integer is Int64", longWord, opAdd, Variant(1), Variant(int64_t(8))},
      {"UInt64 - Integer is Int64", bigU, opSubtract, Variant(1), Variant((int64_t(1) << 40) - 1)},
      {"Boolean + Integer", Variant(true), opAdd, Variant(2), Variant(1)},
      {"Integer + Double", Variant(2), opAdd, Variant(0.25), Variant(2.25)},
  };
  for (const Row& r : rows) {
    // Empty can stand for overflow because no row here expects Empty as a real result.
    if (r.expected.IsEmpty()) {
      EXPECT_THROW(VarBinaryOp(r.left, r.right, r.op), EVariantOverflowError) << r.name;
      continue;
    }
    ExpectSame(VarBinaryOp(r.left, r.right, r.op), r.expected, r.name);
  }
}

// Each row gives one order, from which all six operators follow; that works because no row
// contains Null.
TEST(VariantRules, IntegerComparisonsAcrossWidths) {
  using enum TVarOp;
  struct Row {
    const char* name;
    Variant left;
    Variant right;
    int order;  // -1: left < right, 0: equal, 1: left > right
  };
  // The rows sit where shortcuts go wrong. Subtracting to compare MinInt with MaxInt would wrap
  // round in 32 bits and turn the order over. INT64_MAX and INT64_MAX - 1 become the same Double,
  // so they have to be compared as integers. LongWord 4000000000 read as a signed 32-bit number
  // would be -294967296 and fall below MaxInt. Against a Double the Integer must not pull the
  // other side down to 3, or 3.0000001 would compare equal.
  const Row rows[] = {
      {"Integer and Integer, equal", Variant(7), Variant(7), 0},
      {"Integer and Integer, less", Variant(-1), Variant(0), -1},
      {"Integer and Integer, MinInt and MaxInt", Variant(INT32_MIN), Variant(INT32_MAX), -1},
      {"Integer and Integer, MaxInt and MinInt", Variant(INT32_MAX), Variant(INT32_MIN), 1},
      {"Int64 and Integer, equal", Variant(int64_t(5)), Variant(5), 0},
      {"Integer and Int64 past 32 bits", Variant(INT32_MAX), Variant(int64_t(INT32_MAX) + 1), -1},
      {"Int64 and Int64, MinInt64 and MaxInt64", Variant(INT64_MIN), Variant(INT64_MAX), -1},
      {"Int64 and Int64 one apart at the top", Variant(INT64_MAX), Variant(INT64_MAX - 1), 1},
      {"Byte and Integer", VarAsType(Variant(200), varByte), Variant(-200), 1},
      {"LongWord and Integer", VarAsType(Variant(int64_t(4000000000)), varLongWord), Variant(INT32_MAX), 1},
      {"UInt64 and Int64 at MaxInt64", VarAsType(Variant(INT64_MAX), varUInt64), Variant(INT64_MAX), 0},
      {"Integer and Double just above", Variant(3), Variant(3.0000001), -1},
      {"Integer and Boolean True", Variant(-1), Variant(true), 0},
  };
  for (const Row& r : rows) {
    // An order of -1, for example, expects true from <>, < and <= and false from the other three.
    EXPECT_EQ(VarCompareOp(r.left, r.right, opCmpEQ), r.order == 0) << r.name << " =";
    EXPECT_EQ(VarCompareOp(r.left, r.right, opCmpNE), r.order != 0) << r.name << " <>";
    EXPECT_EQ(VarCompareOp(r.left, r.right, opCmpLT), r.order < 0) << r.name << " <";
    EXPECT_EQ(VarCompareOp(r.left, r.right, opCmpLE), r.order <= 0) << r.name << " <=";
    EXPECT_EQ(VarCompareOp(r.left, r.right, opCmpGT), r.order > 0) << r.name << " >";
    EXPECT_EQ(VarCompareOp(r.left, r.right, opCmpGE), r.order >= 0) << r.name << " >=";
  }
}

}  // namespace
