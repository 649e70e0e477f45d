// The GUI side's text helpers: thousand separators put in and taken out by the calling
// thread's locale, numbers read with a chosen decimal separator (refused, not cut, beyond 127
// characters), quoted parts removed, id field names, bit values and the item/index lists.
#include "base/lib/Core/shared/uGUIFunc.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "nx/zud/runtime/Thread.Vars.h"
#include "nx/zud/numbers/iFormatSettings.h"
#include "platform/runtime/Locale.h"

namespace guifunc_test {

String WithLocale(const char16_t* APattern) {
  // "_" stands for the locale's thousand separator, "," for its decimal separator.
  const TFormatSettings fs = ZUDFormatSettings::New();
  String s = APattern;
  for (WideChar& c : s) {
    if (c == u'_') c = fs.ThousandSeparator;
  }
  return s;
}

// AWork's text, made on a thread of its own whose settings have these separators.
String OnThreadWithSeparators(WideChar AThousand, WideChar ADecimal, const std::function<String()>& AWork) {
  String seen;
  std::thread([&] {
    TFormatSettings fs = SlovakLocaleFormatSettings();
    fs.ThousandSeparator = AThousand;
    fs.DecimalSeparator = ADecimal;
    SetThreadLocaleFormatSettings(fs);
    seen = AWork();
    RunThreadFinalizeProcs();
  }).join();
  return seen;
}

TEST(GUIFunc, ThousandSeparatorsGoInAndComeOut) {
  struct TCase {
    const char16_t* Text;
    const char16_t* Expected;
  } cases[] = {
      {u"-1234567.891", u"-1_234_567.891"},
      {u"+1234", u"+1_234"},
      {u"123", u"123"},
      {u"123456E123456", u"123_456E123456"},
      {u"1234567,5", u"1_234_567,5"},
      {u"", u""},
      {u"-", u"-"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(InsertThousandSeparators(c.Text, true), WithLocale(c.Expected)) << StringToUtf8(c.Text);
    EXPECT_EQ(InsertThousandSeparators(c.Text, false), String(c.Text));
    EXPECT_EQ(StripThousandSeparators(InsertThousandSeparators(c.Text, true)), String(c.Text));
  }
}

TEST(GUIFunc, NumbersAreReadWithTheChosenSeparatorOnly) {
  const WideChar comma = u',';
  double v = -1;
  EXPECT_TRUE(TextToFloatWithSeparator(u"1,5", v, &comma));
  EXPECT_DOUBLE_EQ(v, 1.5);
  EXPECT_TRUE(TextToFloatWithSeparator(u"-2,5E2", v, &comma));
  EXPECT_DOUBLE_EQ(v, -250);
  v = 7;
  for (const char16_t* bad : {u"1 5", u"1.5", u"1\u00A0000,5", u"abc"}) {
    EXPECT_FALSE(TextToFloatWithSeparator(bad, v, &comma)) << StringToUtf8(bad);
    EXPECT_EQ(v, 7) << "the value stays untouched";
  }
  // Beyond 127 characters the text is refused instead of read cut short.
  EXPECT_TRUE(TextToFloatWithSeparator(String(127, u'1'), v, &comma));
  EXPECT_FALSE(TextToFloatWithSeparator(String(128, u'1'), v, &comma));
  // Without a separator of the caller's the locale's is used.
  const String locale = String(u"3") + ZUDFormatSettings::New().DecimalSeparator + u"25";
  EXPECT_TRUE(TextToFloatWithSeparator(locale, v, nullptr));
  EXPECT_DOUBLE_EQ(v, 3.25);
}

TEST(GUIFunc, NumberTextsFollowTheCallingThreadsSettings) {
  // Numbers are written with the calling thread's own separators, whatever the
  // process-wide settings say; a locale without a thousand separator groups nothing.
  struct TCase {
    WideChar Thousand, Decimal;
    double Value;
    Integer Digits;
    const char16_t* Expected;
  } cases[] = {
      {u',', u'.', 1234.5, 2, u"1,234.50"},
      {u'\u00A0', u',', -1234567.891, 2, u"-1\u00A0234\u00A0567,89"},
      {0, u'.', 1234.5, 2, u"1234.50"},
      {u'.', u',', 999, 0, u"999"},
  };
  for (const TCase& c : cases) {
    const String seen = OnThreadWithSeparators(c.Thousand, c.Decimal, [&] { return FloatToNumberStr(c.Value, 15, c.Digits); });
    EXPECT_EQ(StringToUtf8(seen), StringToUtf8(c.Expected));
  }
}

TEST(GUIFunc, SmallTextTestsAndValues) {
  for (const char16_t* yes : {u"FIRM_ID", u"firm_id", u"ObjId", u"_ID"}) EXPECT_TRUE(IsIdFieldName(yes)) << StringToUtf8(yes);
  for (const char16_t* no : {u"ID", u"OBJIDX", u"FIRMID"}) EXPECT_FALSE(IsIdFieldName(no)) << StringToUtf8(no);
  EXPECT_TRUE(IsNumeric(u""));
  EXPECT_TRUE(IsNumeric(u"0123"));
  EXPECT_FALSE(IsNumeric(u"12a"));
  EXPECT_FALSE(IsNumeric(u"-1"));
  EXPECT_TRUE(IsSameText(u"Platba", u"PLATBA"));
  EXPECT_EQ(RemoveQuotedText(u"meno \"Ján\" a \"Eva\" spolu"), u"meno  a  spolu");
  EXPECT_EQ(RemoveQuotedText(u"pred \"neuzavreté"), u"pred ");
  EXPECT_EQ(BoolToYesNoText(true), u"Áno");
  EXPECT_EQ(BoolToYesNoText(false), u"Nie");
  EXPECT_EQ(BitValue(4), 16);
  EXPECT_EQ(BitValue(0), 1);
  EXPECT_EQ(BitValue(-3), 1);
  EXPECT_EQ(BitValue(33), 2);
}

TEST(GUIFunc, ItemsAndTheirIndexesFillTheGivenLists) {
  TStringList strings, values;
  strings.Add(u"staré");
  FillStringsWithIndexes({u"Prvý", u"Druhý"}, &strings, &values);
  EXPECT_EQ(strings.Text(), u"Prvý\r\nDruhý\r\n");
  EXPECT_EQ(values.Text(), u"0\r\n1\r\n");
  FillStringsWithIndexes({u"Jediný"}, nullptr, &values);
  EXPECT_EQ(values.Text(), u"0\r\n");
}

// Cases worked out by hand from the rules, one per rule the tests above do not reach: where
// the integer part ends (an exponent before the decimal mark, the locale's own mark), the
// significant digits of a number text, case ignored for the ASCII letters only, the id
// names at their edges, quotes at the ends, shifts at the integer's extremes, lists left
// out.
TEST(GUIFunc, TheRulesAtTheirEdges) {
  struct TSepCase {
    WideChar Thousand, Decimal;
    const char16_t* Text;
    const char16_t* Expected;
  } separators[] = {
      {u' ', u',', u"12345E6.7", u"12 345E6.7"},
      {u' ', u',', u"12345e6", u"12 345e6"},
      {u' ', u'/', u"1234567/5", u"1 234 567/5"},
      {u' ', u'/', u"1234.5678", u"1 234.5678"},
      {u'.', u',', u"-1234567", u"-1.234.567"},
  };
  for (const TSepCase& c : separators) {
    const String seen = OnThreadWithSeparators(c.Thousand, c.Decimal, [&] { return InsertThousandSeparators(c.Text, true); });
    EXPECT_EQ(StringToUtf8(seen), StringToUtf8(c.Expected)) << StringToUtf8(c.Text);
  }
  struct TNumCase {
    double Value;
    Integer Precision, Digits;
    const char16_t* Expected;
  } numbers[] = {
      {1234.5678, 6, 3, u"1,234.570"},
      {1234.5678, 15, 0, u"1,235"},
      {-1234.5, 15, 2, u"-1,234.50"},
      {0.0, 15, 2, u"0.00"},
      {999999.996, 15, 2, u"1,000,000.00"},
  };
  for (const TNumCase& c : numbers) {
    const String seen = OnThreadWithSeparators(u',', u'.', [&] { return FloatToNumberStr(c.Value, c.Precision, c.Digits); });
    EXPECT_EQ(StringToUtf8(seen), StringToUtf8(c.Expected)) << c.Value << " " << c.Precision << " " << c.Digits;
  }
  const WideChar dot = u'.';
  double v = 7;
  EXPECT_FALSE(TextToFloatWithSeparator(u"", v, &dot));
  EXPECT_FALSE(TextToFloatWithSeparator(u"e", v, &dot));
  EXPECT_FALSE(TextToFloatWithSeparator(u"+", v, &dot));
  EXPECT_EQ(v, 7);
  EXPECT_TRUE(TextToFloatWithSeparator(u"1e3", v, &dot));
  EXPECT_DOUBLE_EQ(v, 1000);
  (void)TextToFloatWithSeparator(u"1E400", v, &dot);  // out of range: no fault
  (void)TextToFloatWithSeparator(u"1E-400", v, &dot);
  EXPECT_FALSE(IsSameText(u"ČAJ", u"čaj"));
  EXPECT_TRUE(IsSameText(u"čAJ", u"čaj"));
  EXPECT_TRUE(IsSameText(u"", u""));
  EXPECT_FALSE(IsSameText(u"a", u"ab"));
  for (const char16_t* yes : {u"X_iD", u"OBJID", u"objid", u"_id"}) EXPECT_TRUE(IsIdFieldName(yes)) << StringToUtf8(yes);
  for (const char16_t* no : {u"", u"OBJI", u"A_IDX", u"XOBJID", u"_I"}) EXPECT_FALSE(IsIdFieldName(no)) << StringToUtf8(no);
  EXPECT_EQ(RemoveQuotedText(u"\"\""), u"");
  EXPECT_EQ(RemoveQuotedText(u"a\"b\"c\"d"), u"ac");
  EXPECT_EQ(RemoveQuotedText(u"\""), u"");
  EXPECT_EQ(RemoveQuotedText(u"abc"), u"abc");
  EXPECT_FALSE(IsNumeric(u"\uFF10"));
  EXPECT_EQ(BitValue(31), INT32_MIN);
  EXPECT_EQ(BitValue(32), 1);
  EXPECT_EQ(BitValue(INT32_MAX), INT32_MIN);
  EXPECT_EQ(BitValue(INT32_MIN), 1);
  TStringList strings;
  strings.Add(u"staré");
  FillStringsWithIndexes({u"A"}, &strings, nullptr);
  EXPECT_EQ(strings.Text(), u"A\r\n");
  FillStringsWithIndexes({u"A"}, nullptr, nullptr);
  FillStringsWithIndexes({}, &strings, nullptr);
  EXPECT_EQ(strings.Count(), 0);
}

}  // namespace guifunc_test
