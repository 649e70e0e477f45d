// The typed reads of the object-aware evaluator checked against a model written from their
// rules: variables of every parameter kind, with values at the ends of their ranges and
// texts outside ASCII, read through a field list in every typed form (fixed seed, printed).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "base/lib/Core/data/uParamValues.h"
#include "base/lib/Core/expressions/uEvalObj.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/FormatFloat.h"
#include "tests/base/lib/Core/RptExprTestSupport.h"

using namespace nx_test;

namespace {

// The value kind a parameter of each data type gives, and its value as the model sees it.
struct TModelValue {
  // A data type that ModelOfParam has no case for keeps this kind, so it counts as an error value
  // and not as a zero.
  TRptEvResultType Kind = resError;
  Int64 Int = 0;
  double Float = 0;
  String Text;
  bool Bool = false;
};

// The value is read back from the parameter, not taken from the tables, so whatever the parameter
// did to it on storing is the same for the model and the evaluator. What the model checks is the
// conversion that follows.
TModelValue ModelOfParam(const TNxParameter* P, TNxDataType AType, bool ADateAsString) {
  TModelValue v;
  switch (AType) {
    case dtString:
    case dtMemo:
      v.Kind = resString;
      v.Text = P->GetAsString();
      break;
    case dtSmallint:
    case dtInteger:
    case dtWord:
      v.Kind = resInt;
      v.Int = P->GetAsInteger();
      break;
    case dtInt64:
      v.Kind = resInt;
      v.Int = P->GetAsInt64();
      break;
    case dtBoolean:
      v.Kind = resBool;
      v.Bool = P->GetAsBoolean();
      break;
    case dtFloat:
    case dtCurrency:
      v.Kind = resDouble;
      v.Float = P->GetAsFloat();
      break;
    case dtDate:
    case dtTime:
    case dtDateTime:
      // A date has two faces: its text when the evaluator works with dates as strings, otherwise
      // its number of days. The flag has to match the mode of the call being checked; in the test
      // below only the text form sets it.
      if (ADateAsString) {
        v.Kind = resString;
        v.Text = P->GetAsString();
      } else {
        v.Kind = resDouble;
        v.Float = P->GetAsDateTime();
      }
      break;
    default:
      break;
  }
  return v;
}

// Every character up to and including the space counts as blank, so an empty text, spaces and a
// tab are all blank, while a no-break space is not.
bool Blank(const String& S) {
  for (char16_t c : S)
    if (c > u' ') return false;
  return true;
}

// A 64-bit decimal integer: an optional sign and digits, nothing else, within range.
bool ModelParseInt64(const String& S, Int64& AValue) {
  size_t i = 0;
  bool negative = false;
  // The index moves past either sign, but only a minus sets the flag.
  if (i < S.size() && (S[i] == u'-' || S[i] == u'+')) negative = S[i++] == u'-';
  // Refuses an empty text and a lone sign, which the digit loop below would otherwise accept as
  // zero.
  if (i == S.size()) return false;
  unsigned __int128 magnitude = 0;
  for (; i < S.size(); ++i) {
    if (S[i] < u'0' || S[i] > u'9') return false;
    magnitude = magnitude * 10 + (S[i] - u'0');
    // The limit is checked after each digit, so the magnitude never grows past ten times 2^63 and
    // cannot overflow 128 bits, however long the text is. 2^63 itself passes here because it is
    // valid with a minus.
    if (magnitude > (static_cast<unsigned __int128>(1) << 63)) return false;
  }
  // 9223372036854775808 is 2^63: one above the largest value without a minus, but exactly the
  // smallest value with one.
  if (!negative && magnitude == (static_cast<unsigned __int128>(1) << 63)) return false;
  // The negation is done in 128 bits, where -2^63 can be formed without overflow. AValue is
  // written only on success, so a caller keeps its own starting value after a failure.
  AValue = negative ? static_cast<Int64>(-static_cast<__int128>(magnitude)) : static_cast<Int64>(magnitude);
  return true;
}

struct TCase {
  TNxDataType Type;
  int Slot;  // which value of the type's table
};

const TNxDataType cTypes[] = {dtString,  dtMemo,  dtSmallint, dtInteger, dtWord, dtInt64,
                              dtBoolean, dtFloat, dtCurrency, dtDate,    dtTime, dtDateTime};

// Texts for the string kinds: blanks, both 64-bit limits with their neighbours just outside,
// near-numbers such as "12a" and "1,5", and a character that takes two UTF-16 units.
const String cTexts[] = {u"",
                         u"   ",
                         u"\t",
                         u"x",
                         u"Žluťoučký kôň",
                         u"0",
                         u"-0",
                         u"12",
                         u"-9223372036854775808",
                         u"9223372036854775807",
                         u"9223372036854775808",
                         u"-9223372036854775809",
                         u"99999999999999999999999",
                         u"12a",
                         u"1,5",
                         u"\U0001F600",
                         u"ÁNO",
                         u"31.12.2024"};
// The smallest 32-bit value is written as a subtraction because 2147483648 does not fit a 32-bit
// int literal.
const Int64 cInts[] = {0, 1, -1, 32767, -32768, 65535, 2147483647, -2147483647 - 1};
// 4294967298 is 2^32 + 2, so a read that passed through 32 bits would give 2 and show up as a
// mismatch.
const Int64 cInt64s[] = {0,          1, -1, std::numeric_limits<Int64>::max(), std::numeric_limits<Int64>::min(),
                         4294967298, -4294967298};
// 0.0000004 and 0.000001 lie on the two sides of the limit at which a number becomes true. 2.5 and
// 3.5 are ties that round to 2 and 4, and 9.2e18 is still just inside the 64-bit range while 1e300
// is far beyond it.
const double cFloats[] = {0.0,    0.0000004, -0.0000004, 0.000001, -0.000001, 2.5,     3.5,     -2.5, -3.5, 0.25,
                          1e15,   -1e15,     1e300,      -1e300,   1e-300,    123.456, 9.2e18,  -9.2e18};
const double cCurrencies[] = {0.0, 0.0001, -0.0001, 2.5, -2.5, 922337203685477.0, -922337203685477.0};
// The ends are 1 January of year 1 (-693593) and 31 December 9999 (2958465), the limits of
// ModelEncodeDate below; 45657 is 31 December 2024. The fraction 0.999988 is about one second
// before midnight.
const double cDates[] = {0.0, 1.0, -693593.0, 2958465.0, 45657.0, 45657.999988, 2.5};
const double cTimes[] = {0.0, 0.5, 0.999988};

// The slot wraps round the table of the type, so any non-negative number is valid: slot 20 of the
// 18 texts is entry 2, the tab. Types without a case leave the parameter unset.
void SetValue(TNxParameter* P, TNxDataType AType, int ASlot) {
  switch (AType) {
    case dtString:
    case dtMemo:
      P->SetAsString(cTexts[ASlot % std::size(cTexts)]);
      break;
    case dtSmallint:
      // The integer table is shared, so values outside the type are pulled to its nearest end:
      // 65535 is stored as 32767 here, and -1 as 0 in the Word case below.
      P->SetAsInteger(static_cast<Integer>(std::clamp<Int64>(cInts[ASlot % std::size(cInts)], -32768, 32767)));
      break;
    case dtWord:
      P->SetAsInteger(static_cast<Integer>(std::clamp<Int64>(cInts[ASlot % std::size(cInts)], 0, 65535)));
      break;
    case dtInteger:
      P->SetAsInteger(static_cast<Integer>(cInts[ASlot % std::size(cInts)]));
      break;
    case dtInt64:
      P->SetAsInt64(cInt64s[ASlot % std::size(cInt64s)]);
      break;
    case dtBoolean:
      P->SetAsBoolean(ASlot % 2 == 1);
      break;
    case dtFloat:
      P->SetAsFloat(cFloats[ASlot % std::size(cFloats)]);
      break;
    case dtCurrency:
      P->SetAsFloat(cCurrencies[ASlot % std::size(cCurrencies)]);
      break;
    case dtDate:
    case dtDateTime:
      P->SetAsDateTime(cDates[ASlot % std::size(cDates)]);
      break;
    case dtTime:
      P->SetAsDateTime(cTimes[ASlot % std::size(cTimes)]);
      break;
    default:
      break;
  }
}

// Halves to even; false where the double has no 64-bit integer.
bool ModelRound(double AValue, Int64& AResult) {
  // The range is tested in negated form so that not-a-number, for which every comparison is false,
  // is refused as well.
  if (!(AValue > -9223372036854775808.0 - 1 && AValue < 9223372036854775808.0)) return false;
  const double r = std::nearbyint(AValue);  // the default rounding mode: to nearest, ties to even
  // A cast of a double outside the Int64 range is undefined, so the range is checked once more on
  // the rounded value. The upper bound is exclusive because 2^63 is a double but not an Int64.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) return false;
  AResult = static_cast<Int64>(r);
  return true;
}

}  // namespace

// Every parameter kind at its extremes, read through a field list as a bare name and in
// square brackets, in each of the five typed forms, as the conversion table says.
TEST(RptObjectReference, TypedReadsOfEveryParameterKind) {
  TRptChannelScope scope;
  TNxFieldListEvaluator e;
  e.SetReportChannel(scope.Channel);
  const unsigned seed = 20241231;
  // The output of mt19937 is laid down by the C++ standard, so the seed gives the same draws
  // everywhere. Adding, removing or reordering a draw in the loop changes every case after it.
  std::mt19937 random(seed);
  int failures = 0;
  // One wrong rule would fail in hundreds of rounds, so the loop ends once twenty failures have
  // been reported.
  for (int round = 0; round < 3000 && failures < 20; ++round) {
    const TNxDataType type = cTypes[random() % std::size(cTypes)];
    const int slot = static_cast<int>(random() % 64);
    TNxFieldList fields;
    TNxParameter* p = fields.Add(u"VALUE", u"hodnota", type);
    SetValue(p, type, slot);
    // The bracketed form is in lower case although the field was added as VALUE, so the lookup
    // must ignore case as well.
    const String expr = random() % 2 ? u"VALUE" : u"[value]";
    const int form = static_cast<int>(random() % 5);
    // Only form 4, the text read, treats dates as strings; the other forms see the same parameter
    // as a number of days.
    const TModelValue v = ModelOfParam(p, type, form == 4);
    const std::string trace = "seed " + std::to_string(seed) + " round " + std::to_string(round) + " type " +
                              std::to_string(type) + " value '" + StringToUtf8(p->GetAsString()) + "' form " +
                              std::to_string(form);
    String error;
    bool ok = false;
    // The error text is captured by reference, so the message shows what the evaluator wrote
    // during the call, not the empty text of this moment.
    const auto fail = [&](const std::string& AWhat) {
      ADD_FAILURE() << trace << ": " << AWhat << " (error '" << StringToUtf8(error) << "')";
      ++failures;
    };
    switch (form) {
      case 0: {  // Boolean
        bool b = false;
        ok = e.TryEvalFieldsAsBoolean(&fields, expr, b, error);
        bool want = false;
        if (v.Kind == resInt) want = v.Int != 0;
        // Numbers closer to zero than 0.0000005 count as false whatever their sign: 0.0000004
        // gives false, -0.000001 gives true.
        if (v.Kind == resDouble) want = std::fabs(v.Float) >= 0.0000005;
        // A text is true when it holds anything but blanks; its content is not interpreted, so "0"
        // is true as well.
        if (v.Kind == resString) want = !Blank(v.Text);
        if (v.Kind == resBool) want = v.Bool;
        // Within 1e-12 of the limit the outcome hangs on the last bits of the double, so such a
        // value is not judged. The break leaves the switch and the next round follows.
        if (v.Kind == resDouble && std::fabs(std::fabs(v.Float) - 0.0000005) < 1e-12) break;
        if (!ok || b != want) fail("Boolean " + std::to_string(b));
        break;
      }
      case 1: {  // integer
        Int64 i = 0;
        ok = e.TryEvalFieldsAsInteger(&fields, expr, i, error);
        Int64 want = 0;
        bool wantOk = true;
        String wantError;
        if (v.Kind == resInt) want = v.Int;
        if (v.Kind == resDouble) wantOk = ModelRound(v.Float, want);
        // The assignment inside the condition is intended: it records whether the text is an
        // integer and, if it is not, builds the exact message, for example "'12a' is not a valid
        // integer value".
        if (v.Kind == resString && !(wantOk = ModelParseInt64(v.Text, want)))
          wantError = u"'" + v.Text + u"' is not a valid integer value";
        if (v.Kind == resBool) want = v.Bool ? 1 : 0;
        // The value is compared only after a successful read. The exact message is known for texts
        // alone; for a double without an integer the next check merely asks that some message is
        // there.
        if (ok != wantOk || (ok && i != want) || (!wantError.empty() && error != wantError))
          fail("integer " + std::to_string(i) + " want " + std::to_string(want));
        if (!ok && error.empty()) fail("a failure without a message");
        break;
      }
      case 2: {  // float
        // Starting from -1 keeps an output that the call never wrote from passing as a correct
        // zero.
        double f = -1;
        ok = e.TryEvalFieldsAsFloat(&fields, expr, f, error);
        if (v.Kind == resString) break;  // parsed with the format settings: the fixed table covers it
        // The comparison below can be exact because both sides widen the integer in the same way:
        // 9223372036854775807 becomes 9223372036854775808.0 on each.
        double want = v.Kind == resInt ? static_cast<double>(v.Int) : v.Kind == resBool ? (v.Bool ? 1 : 0) : v.Float;
        if (!ok || f != want) fail("float " + std::to_string(f));
        break;
      }
      case 3: {  // date-time
        TDateTime d = -1;
        ok = e.TryEvalFieldsAsDateTime(&fields, expr, d, error);
        if (v.Kind == resString) {
          // For a text only the failure is judged here: it must reset the output from -1 to 0.
          // Texts that do parse are left to the DottedDates test.
          if (!ok && d != 0) fail("a failed date that is not the null date");
          break;
        }
        // Any number is taken as a count of days with no calendar check, so even 1e300 from a
        // float field must come back unchanged.
        double want = v.Kind == resInt ? static_cast<double>(v.Int) : v.Kind == resBool ? (v.Bool ? 1 : 0) : v.Float;
        if (!ok || d != want) fail("date " + std::to_string(d));
        break;
      }
      case 4: {  // text: dates arrive as their text
        String s;
        ok = e.TryEvalFieldsAsString(&fields, expr, s, error);
        String want;
        if (v.Kind == resInt) want = IntToStr(v.Int);
        if (v.Kind == resDouble) want = FloatToStr(v.Float);
        if (v.Kind == resString) want = v.Text;
        if (v.Kind == resBool) want = v.Bool ? u"Áno" : u"Nie";
        if (!ok || s != want) fail("text '" + StringToUtf8(s) + "' want '" + StringToUtf8(want) + "'");
        // One evaluator serves all rounds, so a mode left on would turn the dates of later numeric
        // reads into text.
        if (e.DateAsString()) fail("the date mode stays on after the call");
        break;
      }
    }
  }
}

// Doubles beyond the 64-bit integers, and not-a-number, have no integer: the integer read
// fails with a message instead of an undefined conversion.
TEST(RptObjectReference, IntegerReadOfDoublesWithoutAnInteger) {
  TRptChannelScope scope;
  TNxFieldListEvaluator e;
  e.SetReportChannel(scope.Channel);
  // The first value is 2^63, one above the largest Int64. The second is the nearest double below
  // -2^63, since doubles of that size are 2048 apart.
  const double cases[] = {9223372036854775808.0, -9223372036854777856.0, 1e300, -1e300,
                          std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
  for (double value : cases) {
    TNxFieldList fields;
    fields.Add(u"V", u"", dtFloat)->SetAsFloat(value);
    Int64 i = 7;
    String error;
    EXPECT_FALSE(e.TryEvalFieldsAsInteger(&fields, u"V", i, error)) << value << " gave " << i;
    EXPECT_FALSE(error.empty()) << value;
    // The variant with a default hides the failure and must hand back exactly the default it was
    // given.
    EXPECT_EQ(e.EvalFieldsAsIntegerDef(&fields, u"V", -5), -5) << value;
  }
  TNxFieldList fields;
  // -2^63 is an exact double and the smallest Int64, so the lower end of the range is inclusive,
  // unlike the upper one.
  fields.Add(u"V", u"", dtFloat)->SetAsFloat(-9223372036854775808.0);
  Int64 i = 0;
  String error;
  EXPECT_TRUE(e.TryEvalFieldsAsInteger(&fields, u"V", i, error));
  EXPECT_EQ(i, std::numeric_limits<Int64>::min());
}

namespace {

// Days since 30 December 1899 of a proleptic Gregorian date; false outside years 1-9999.
bool ModelEncodeDate(Int64 AYear, Int64 AMonth, Int64 ADay, double& ADate) {
  // The month is checked before it is used as an index into the table of lengths. ADate is not
  // touched when the date is refused.
  if (AYear < 1 || AYear > 9999 || AMonth < 1 || AMonth > 12 || ADay < 1) return false;
  // Century years are leap years only when divisible by 400, so 29.2.2000 exists and 29.2.1900
  // does not.
  const bool leap = (AYear % 4 == 0 && AYear % 100 != 0) || AYear % 400 == 0;
  const int lengths[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (ADay > lengths[AMonth - 1]) return false;
  // Days from 1 January of year 1 to the date, then shifted to the 1899 origin.
  const Int64 y = AYear - 1;
  // Counts the whole years before the date, with one day more for each leap year among them. For
  // 2024, y is 2023 and the sum is 738395 + 505 - 20 + 5 = 738885.
  Int64 days = y * 365 + y / 4 - y / 100 + y / 400;
  for (int m = 0; m < AMonth - 1; ++m) days += lengths[m];
  // The first day of a month adds nothing. 31 December 2024 comes to 738885 + 335 + 30 = 739250,
  // and the shift below turns that into 45657.
  days += ADay - 1;
  ADate = static_cast<double>(days - 693593);
  return true;
}

// Takes the next token of AText separated by '.', leading separators skipped, and leaves
// the rest with its leading separators skipped.
String ModelExtractToken(String& AText) {
  size_t b = 0;
  while (b < AText.size() && AText[b] == u'.') ++b;
  size_t e = b;
  while (e < AText.size() && AText[e] != u'.') ++e;
  const String token = AText.substr(b, e - b);
  while (e < AText.size() && AText[e] == u'.') ++e;
  AText = AText.substr(e);
  return token;
}

// Any text that is no valid date gives 0, which is also the number of 30 December 1899, so a
// caller cannot tell the two apart.
double ModelParseDottedDate(const String& AText) {
  size_t b = 0, e = AText.size();
  while (b < e && AText[b] == u' ') ++b;
  while (e > b && AText[e - 1] == u' ') --e;
  String rest = AText.substr(b, e - b);
  if (rest == u".  .") return 0;
  // The declarators are evaluated from left to right, and each call shortens the rest, so the day
  // must come before the month. What remains is the year with any further dots still in it:
  // "1.2.2024.5" leaves "2024.5", which is no integer, and the result is 0.
  const String day = ModelExtractToken(rest), month = ModelExtractToken(rest);
  Int64 d = 0, m = 0, y = 0;
  double date = 0;
  if (!ModelParseInt64(day, d) || !ModelParseInt64(month, m) || !ModelParseInt64(rest, y)) return 0;
  // Numbers that parse may still name no day, such as 31.2.2024 or a month of -1; these also end
  // as 0.
  return ModelEncodeDate(y, m, d, date) ? date : 0;
}

}  // namespace

// Random day.month.year texts, sound and broken, with dates at the ends of the calendar.
TEST(RptObjectReference, DottedDates) {
  const unsigned seed = 1899;
  std::mt19937 random(seed);
  // The pieces meet the calendar rules head on: 1900, 2100 and 2023 have no 29 February while 2000
  // and 2024 do, 10000 is one year too many, and the long run of nines does not fit 64 bits.
  const char16_t* pieces[] = {u"0",  u"1",  u"29", u"28", u"30", u"31", u"32",   u"02",   u"2",     u"12",
                              u"13", u"-1", u"1x", u"",   u"9999", u"10000", u"0001", u"1900", u"2024", u"2023",
                              u"2000", u"2100", u"99999999999999999999", u"Á"};
  for (int round = 0; round < 5000; ++round) {
    String text(random() % 3, u' ');
    const int parts = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < parts; ++i) {
      // Adds one dot, or two in about one case of eight, to check that repeated separators count
      // as one.
      if (i > 0) text += String(1 + random() % 2 * (random() % 4 == 0), u'.');
      text += pieces[random() % std::size(pieces)];
    }
    // One text in eight is replaced by the empty date mask, which random pieces would never form.
    // Trailing spaces are still added after it.
    if (random() % 8 == 0) text = u".  .";
    text += String(random() % 3, u' ');
    ASSERT_EQ(ParseDottedDate(text), ModelParseDottedDate(text))
        << "seed " << seed << " round " << round << " text '" << StringToUtf8(text) << "'";
  }
}

// Every value kind into every field type of a change of many records, and into 32- and
// 64-bit output parameters: what is set, and which line is reported.
TEST(RptObjectReference, MultiChangeAndExecutiveByKind) {
  TRptChannelScope scope;
  TNxRptEvaluator e;
  e.SetReportChannel(scope.Channel);
  struct {
    const char16_t* expr;
    TRptEvResultType kind;
  } values[] = {{u"-2147483649", resInt},  {u"9223372036854775807", resInt}, {u"1/4", resDouble},
                {u"-1e300", resDouble},    {u"'31.12.2024'", resString},     {u"'Žltý'", resString},
                {u"1<2", resBool},         {u"1/0", resError}};
  // The first six types take some kinds of value. The last two, Int64 and Guid, are never set by
  // this call, whatever the expression gives.
  const TNxDataType fieldTypes[] = {dtString, dtMemo, dtInteger, dtBoolean, dtFloat, dtDateTime, dtInt64, dtGuid};
  for (const auto& v : values) {
    for (TNxDataType type : fieldTypes) {
      SCOPED_TRACE(StringToUtf8(v.expr) + " into type " + std::to_string(type));
      TOwnedPtr<TNxParameters> params(NxCreate<TNxParameters>());
      TNxParameter* target = params->NewFromDataType(type, u"T");
      // Kept so that a refused value can be shown to leave the target as it was.
      const String before = target->GetAsString();
      TNxBusinessFieldDescRecord field;
      field.Name = u"POLE";
      field.DataType = type;
      TStringList errors;
      e.FieldsMultiChange(v.expr, &field, target, &errors);
      // The conversions are narrow: text fields take only texts, an integer goes to integer and
      // float fields but not to a date, and a date takes a double or a text. All other pairs are
      // refused.
      const bool accepted = (v.kind == resString && (type == dtString || type == dtMemo)) ||
                            (v.kind == resInt && (type == dtInteger || type == dtFloat)) ||
                            (v.kind == resBool && type == dtBoolean) ||
                            ((v.kind == resDouble || v.kind == resString) && type == dtDateTime) ||
                            (v.kind == resDouble && type == dtFloat);
      // These two types are neither set nor reported. Only an expression that itself fails, such
      // as 1/0, still adds its line.
      const bool silent = type == dtInt64 || type == dtGuid;
      if (accepted || (silent && v.kind != resError)) {
        EXPECT_EQ(errors.Count(), 0);
      } else {
        ASSERT_EQ(errors.Count(), 1);
        EXPECT_EQ(errors[0], u"Chyba vo výraze položky \"POLE\"");
      }
      if (!accepted) EXPECT_EQ(target->GetAsString(), before);
      const TRptEvResult r = e.Eval(v.expr);
      // An integer too wide for the field keeps its low 32 bits without an error: -2147483649
      // arrives as 2147483647, and 9223372036854775807 as -1.
      if (accepted && type == dtInteger) EXPECT_EQ(target->GetAsInteger(), static_cast<Integer>(r.intResult));
      if (accepted && type == dtFloat)
        EXPECT_EQ(target->GetAsFloat(), r.Kind == resInt ? static_cast<double>(r.intResult) : r.dblResult);
      // A text reaches a date field through the day.month.year rules, so 'Žltý' is accepted
      // without an error line and stores 0.
      if (accepted && type == dtDateTime)
        EXPECT_EQ(target->GetAsDateTime(), r.Kind == resString ? ModelParseDottedDate(r.strResult) : r.dblResult);
    }
    // Fresh parameters for each expression, so the zero expected after a failed evaluation cannot
    // be left over from an earlier one.
    TOwnedPtr<TNxParameters> params(NxCreate<TNxParameters>());
    TNxParameter* i32 = params->NewFromDataType(dtInteger, u"I");
    TNxParameter* i64 = params->NewFromDataType(dtInt64, u"L");
    const TRptEvResult r = e.Eval(v.expr);
    const TNxEvalRptAExecutiveResult r32 = e.EvalRptAExecutive(v.expr, i32);
    const TNxEvalRptAExecutiveResult r64 = e.EvalRptAExecutive(v.expr, i64);
    // Only integer and error results are checked below; for the other kinds the two calls merely
    // have to return.
    if (v.kind == resInt) {
      EXPECT_EQ(r32.ExceptionType, NxEvETNone) << StringToUtf8(v.expr);
      EXPECT_EQ(i32->GetAsInteger(), static_cast<Integer>(static_cast<uint32_t>(r.intResult))) << StringToUtf8(v.expr);
      EXPECT_EQ(i64->GetAsInt64(), r.intResult) << StringToUtf8(v.expr);
    }
    if (v.kind == resError) {
      EXPECT_EQ(r32.ExceptionType, NxEvETException);
      EXPECT_EQ(r64.ExceptionError, u"Nie je možné deliť nulou");
      EXPECT_EQ(i32->GetAsInteger(), 0);
    }
  }
}

// Hostile dotted names through the parameter tree, a field list and a dataset-less object
// evaluator: each ends in a value or an error value, never a crash.
TEST(RptObjectReference, HostileDottedNames) {
  TRptChannelScope scope;
  TNxObjectEvaluator e;
  e.SetReportChannel(scope.Channel);
  TOwnedPtr<TNxParameters> params(NxCreate<TNxParameters>());
  // A list parameter is what gives a dotted name something to descend into: A.B is valid, whereas
  // S and L are plain values and O holds a null object, so a step below any of them must fail.
  TNxParameter* a = params->NewFromDataType(dtList, u"A");
  a->NewFromDataType(dtInteger, u"B")->SetAsInteger(7);
  params->NewFromDataType(dtString, u"S")->SetAsString(u"text");
  params->NewFromDataType(dtInt64, u"L")->SetAsInt64(std::numeric_limits<Int64>::min());
  params->New<TNxObjectParameter>(u"O")->SetAsObject(nullptr);
  struct {
    const char16_t* expr;
    const char16_t* shown;  // nullptr: an error value
  } cases[] = {{u"[A.B]", u"7"},   {u"[A.]", nullptr},   {u"[.A]", nullptr},  {u"[A..B]", nullptr},
               {u"[A.B.C]", nullptr}, {u"[S.X]", nullptr}, {u"[L.X]", nullptr}, {u"[O.X]", nullptr},
               {u"[.]", nullptr},  {u"[A.X]", nullptr},  {u"[Á.B]", nullptr}, {u"[L]", u"-9223372036854775808"}};
  // [L] also checks that the smallest 64-bit integer is shown digit for digit, with no detour
  // through a double.
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.expr));
    const TNxEvalDisplayResult r = e.EvalDisplay(TNxObjectEvaluator::TObj(), params.get(), c.expr, u"");
    if (c.shown) {
      EXPECT_FALSE(r.IsError()) << StringToUtf8(r.ExceptionError);
      EXPECT_EQ(r.Data, c.shown);
    } else {
      EXPECT_TRUE(r.IsError());
      EXPECT_FALSE(r.ExceptionError.empty());
    }
  }
  TNxFieldListEvaluator f;
  f.SetReportChannel(scope.Channel);
  TNxFieldList fields;
  fields.Add(u"X", u"", dtInteger)->SetAsInteger(1);
  fields.AddObjectLink(u"LINK", u"", ZUDGuid::CreateNew())->SetAsString(u"0000000000");
  // X is a plain integer field, so nothing can follow its dot, not even a blank, and NONE does not
  // exist. The failure must come back as the kind of the result, not as an exception.
  for (const char16_t* expr : {u"[X.]", u"[X. ]", u"[.X]", u"[X.Y]", u"[NONE.Y]"}) {
    const TRptEvResult r = f.EvalFields(&fields, expr);
    EXPECT_EQ(r.Kind, resError) << StringToUtf8(expr);
  }
}

namespace {

// Only a to z are changed, so names differing in the case of an accented letter stay different.
// The text is taken by value and the caller's copy is left alone.
String UpperAscii(String S) {
  for (char16_t& c : S)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return S;
}

String ModelNameMapValue(const std::vector<String>& ALines, const String& AName, bool APrefix) {
  for (const String& line : ALines) {
    // The line is split at its first '=', so the value may contain more of them: "DOC=x=y" gives
    // "x=y".
    const size_t eq = line.find(u'=');
    if (eq != String::npos && UpperAscii(line.substr(0, eq)) == UpperAscii(AName)) {
      const String value = line.substr(eq + 1);
      if (!value.empty() || !APrefix) return value;
      // Leaving at the first exact name means that a later line with the same name and a real
      // value is not looked for as such. The prefix search starts again from the top: with
      // "DOCX={A}" and "DOC=", the name DOC gives {A}.
      break;  // an empty value: the prefix search follows
    }
  }
  if (!APrefix) return String();
  for (const String& line : ALines)
    if (UpperAscii(line).rfind(UpperAscii(AName), 0) == 0) {
      // The first line that begins with the name decides, even if its value is empty. An empty
      // name is a prefix of every line and so picks the first one.
      const size_t eq = line.find(u'=');
      return eq == String::npos ? String() : line.substr(eq + 1);
    }
  return String();
}

}  // namespace

// The channel's name map: the exact name first (any case), then with a prefix allowed the
// first line that begins with the name, over random maps (fixed seed, printed).
TEST(RptChannelReference, NameMapLookups) {
  TRptChannelScope scope;
  TIntfPtr<INxReportChannel> channel = scope.Channels->FindChannel(scope.Channel);
  ASSERT_TRUE(channel);
  TStrings* map = channel->GetNameMap();
  const unsigned seed = 11104;
  std::mt19937 random(seed);
  const char16_t* names[] = {u"DOC", u"doc", u"DOC.FIRM_ID", u"Doc.Firm_Id", u"DOC.FIRM", u"DOCX", u"ŽÁNER", u"D", u""};
  const char16_t* values[] = {u"", u"{A}", u"{B}", u"x=y", u"Ľ"};
  for (int round = 0; round < 2000; ++round) {
    std::vector<String> lines;
    map->Clear();
    for (int n = static_cast<int>(random() % 6); n > 0; --n) {
      lines.push_back(String(names[random() % std::size(names)]) + u"=" + values[random() % std::size(values)]);
      map->Add(lines.back());
    }
    const String name = names[random() % std::size(names)];
    const bool prefix = random() % 2 == 0;
    // The marker would survive if the lookup left its output alone when nothing is found; the
    // model expects an empty text then.
    String value = u"<untouched>";
    NameMapValue(channel.get(), value, name, prefix);
    String dump;
    for (const String& l : lines) dump += l + u" | ";
    ASSERT_EQ(value, ModelNameMapValue(lines, name, prefix))
        << "seed " << seed << " round " << round << " name '" << StringToUtf8(name) << "' prefix " << prefix << " map "
        << StringToUtf8(dump);
  }
  // The map belongs to the channel, not to this test, so the random lines are removed at the end.
  map->Clear();
}

// Calculate is called directly in these tests, so the text is first put through
// NormalizeExpression here, on a copy of its own.
String ChannelTestText(const String& AText) {
  String text = AText;
  return NormalizeExpression(text, u';');
}

// Function names reach the registry upper-cased, so the built-ins answer in any case;
// an unknown name is an error value, and without a channel no function is found.
TEST(RptChannelReference, FunctionNamesInAnyCase) {
  TRptChannelScope scope;
  TRptEvaluator e;
  e.SetReportChannel(scope.Channel);
  // The expected texts carry the kind in front, so "str a1" also says that joining a text and a
  // number gives a text. In ifcase the first argument is compared with each pair in turn, and the
  // lone last argument is the answer when none matches.
  const struct {
    const char16_t* text;
    const char16_t* value;
  } cases[] = {{u"if(1<2, 'a', 'b')", u"str a"},
               {u"iFcAsE(2, 1, 'one', 2, 'two', 'other')", u"str two"},
               {u"ifcase(3, 1, 'one', 'other')", u"str other"},
               {u"NXDATAPROTECTIONCATCH(protected(), 'masked')", u"str masked"},
               {u"join('a', 1)", u"str a1"}};
  for (const auto& c : cases)
    EXPECT_EQ(ValueText(e.Calculate(ChannelTestText(c.text))), String(c.value)) << StringToUtf8(c.text);
  EXPECT_EQ(e.Calculate(ChannelTestText(u"NOSUCHFUNCTION(1)")).Kind, resError);
  TRptEvaluator lonely;
  // The same IF answers on the real channel above, so the error here comes from the channel name
  // alone.
  lonely.SetReportChannel(u"no such channel");
  EXPECT_EQ(lonely.Calculate(ChannelTestText(u"IF(1<2, 'a', 'b')")).Kind, resError);
}

// A field of a business object reached through an object id: ids that are no real ids load
// nothing, a null class loads nothing, a failing load is an empty text, and the field's
// kind follows its data type.
TEST(RptChannelReference, ObjectFieldThroughAnObjectId) {
  TRptChannelScope scope;
  TIntfPtr<INxReportChannel> channel = scope.Channels->FindChannel(scope.Channel);
  const TGUID firmClass = ZUDGuid::CreateNew();
  // The name map ties the first two parts of a path to a packed class id; the part after the
  // second dot names the field of the object to be loaded.
  scope.NameMap()->Add(u"DOC.FIRM_ID=" + ZUDGuid::Pack(firmClass));
  scope.NameMap()->Add(u"DOC.NOCLASS=" + ZUDGuid::Pack(TGUID{}));
  TIntfPtr<TTestBusinessObject> firm(NxCreate<TTestBusinessObject>(firmClass, u"F000000001", nullptr));
  const struct {
    const char16_t* field;
    TNxDataType type;
    const char16_t* text;
  } fields[] = {{u"NAME", dtString, u"Žltá firma"},           {u"SMALL", dtSmallint, u"-32768"},
                {u"INT", dtInteger, u"-2147483648"},         {u"BIG", dtInt64, u"9223372036854775807"},
                {u"WORD", dtWord, u"65535"},                 {u"MEMO", dtMemo, u"riadok\r\nďalší"}};
  for (const auto& f : fields) {
    // Every value is set as text, and the field type given next decides which kind the lookup
    // returns.
    firm->SetNamedValue(f.field, f.text);
    firm->SetFieldType(f.field, f.type);
  }
  scope.Space->AddObject(firmClass, TIntfPtr<INxBusinessObject>(firm.get()));
  auto value = [&](const String& APath, const String& AOID) {
    TRptEvResult r;
    // The result starts as an error, so the "str " expected below proves that the call itself set
    // an empty text.
    r.Kind = resError;
    ObjectFieldValueByOID(channel.get(), r, String(), APath, AOID);
    return ValueText(r);
  };
  EXPECT_EQ(value(u"DOC.FIRM_ID.NAME", u"F000000001"), u"str Žltá firma");
  EXPECT_EQ(value(u"DOC.FIRM_ID.SMALL", u"F000000001"), u"int -32768");
  EXPECT_EQ(value(u"DOC.FIRM_ID.INT", u"F000000001"), u"int -2147483648");
  EXPECT_EQ(value(u"DOC.FIRM_ID.BIG", u"F000000001"), u"int 9223372036854775807");
  // A Word field comes back as text, unlike the other integer types checked here.
  EXPECT_EQ(value(u"DOC.FIRM_ID.WORD", u"F000000001"), u"str 65535");
  EXPECT_EQ(value(u"DOC.FIRM_ID.MEMO", u"F000000001"), u"str riadok\r\nďalší");
  // Taken after the successful reads, so the comparison below shows that the bad ids, the null
  // class and the unmapped name never reached the object space, and did not merely fail there.
  const size_t loads = scope.Space->LoadCalls().size();
  // Real ids here have ten characters; the last two in the list have nine and eleven.
  for (const char16_t* oid : {u"0000000000", u"", u"          ", u"F00000001", u"F0000000011"})
    EXPECT_EQ(value(u"DOC.FIRM_ID.NAME", oid), u"str ") << StringToUtf8(oid);
  EXPECT_EQ(value(u"DOC.NOCLASS.NAME", u"F000000001"), u"str ");
  EXPECT_EQ(value(u"DOC.UNMAPPED.NAME", u"F000000001"), u"str ");
  EXPECT_EQ(loads, scope.Space->LoadCalls().size());
  EXPECT_EQ(value(u"DOC.FIRM_ID", u"F000000001"), u"str ");  // no field after the second dot
  EXPECT_EQ(value(u"DOC.FIRM_ID.", u"F000000001"), u"str ");
  EXPECT_EQ(value(u"DOC.FIRM_ID.NAME", u"F000000002"), u"str ");  // no such object
  // Set last, because it affects every later load. The path that gave the firm's name at the start
  // must now give an empty text, and the failure must not escape as an exception.
  scope.Space->LoadFailure = u"Spojenie zlyhalo";
  EXPECT_EQ(value(u"DOC.FIRM_ID.NAME", u"F000000001"), u"str ");
}
