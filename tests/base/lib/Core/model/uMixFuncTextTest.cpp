/*
 * Pins the text helpers to fixed results: file placeholders, float formatting and truncation,
 * macro lists, the Slovak record-count sentences and minimum form sizes. Two small format
 * providers drive the pattern lookup: one translates a single name, the other answers nothing but
 * records what it was asked. Truncation is checked both against literals and against a slower
 * route through text. Each test builds its own data, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <iomanip>
#include <vector>

#include "base/lib/Core/data/uParams.h"
#include "base/lib/Core/shared/uCoreFunc.h"
#include "base/lib/Core/model/uMixFunc.h"
#include "platform/classes/Classes.h"

namespace {

TEST(MixFunc, ExpandFileMacros) {
  struct {
    const char16_t* tmpl;
    const char16_t* expected;
  } cases[] = {
      {u"%3 %4 %5", u"a.abo a abo"},
      {u"copy %1 /archiv/", u"copy /in/a.abo /archiv/"},
      {u"%2|%2", u"/in/|/in/"},
      {u"bez makier", u"bez makier"},
  };
  for (auto& c : cases) EXPECT_EQ(ExpandFileMacros(c.tmpl, u"/in/", u"a.abo"), c.expected);
  // Without a dot the whole name is the stem and the extension is empty, which leaves the
  // template's own dot at the end.
  EXPECT_EQ(ExpandFileMacros(u"%4.%5", u"", u"noext"), u"noext.");
}

TEST(MixFunc, FloatTextHelpers) {
  EXPECT_EQ(FormatFloatText(u"#.##", 0.25, nullptr, u"."), u".25");
  EXPECT_EQ(FormatFloatText(u"0.00", 1234.5, nullptr, u","), u"1234,50");
  // 2.25 is exact in binary, so this is a true half: it goes up to 2.3, where rounding to even
  // would give 2.2.
  EXPECT_EQ(FormatFloatTextCh(u"0.0", 2.25, u'.', nullptr), u"2.3");
  EXPECT_TRUE(IsPlainFloatPattern(u""));
  EXPECT_TRUE(IsPlainFloatPattern(u"#,##0.00e"));
  EXPECT_FALSE(IsPlainFloatPattern(u"#,##0.00E+"));  // "+" is not plain
  EXPECT_FALSE(IsPlainFloatPattern(u"Mena"));
  // The product is 28.999999999999996 as a double, so a plain cast would give 28; rounding to 15
  // digits first gives 29.
  EXPECT_EQ(TruncFloatText(0.29 * 100), 29);
  EXPECT_EQ(TruncFloatText(1234.5), 1234);
  EXPECT_EQ(TruncFloatText(-1234.5), -1234);
  // Outside the 64-bit range the truncation fails instead of wrapping to a wrong value.
  EXPECT_EQ(TruncFloatText(9.2233720368547e18), static_cast<int64_t>(9.2233720368547e18));
  // The third value shows the tight limit: as a double, 9223372036854775807.0 becomes 2^63, one
  // more than the largest 64-bit integer.
  for (double v : {1e300, -1e300, 9223372036854775807.0, 9.2233720368547758e18 * 100})
    EXPECT_THROW(TruncFloatText(v), EInvalidOp) << v;
}

// The truncation agrees with truncating the value's 15-digit text read back, on amounts
// in hundredths, values next to integers on both sides (at every count of digits) and
// values whose rounding to 15 digits decides the integer.
TEST(MixFunc, TruncFloatTextIsTheTruncationOfTheFifteenDigitText) {
  auto viaText = [](double v) { return static_cast<int64_t>(std::trunc(StrToFloatDot(FloatToStrDot(v)))); };
  std::vector<double> values = {0.0, 0.5, 0.9999999999999999, 1.0, 999.99999999999997, 999.9999999999991,
                                1233.9999999999998, 99999999999999.98, 999999999999999.9, 1e15 - 0.5, 4503599627370495.5};
  // Dividing and multiplying back leaves some amounts a hair off the integer, the case the
  // 15-digit rounding is there for.
  for (int cents = 0; cents < 200000; cents += 7) values.push_back(cents / 100.0 * 100);
  for (double p = 1; p < 1e16; p *= 10)
    for (double d : {1e-16, 1e-15, 4e-15, 5e-15, 6e-15, 1e-14, 4e-14, 5e-14, 1e-13, 1e-12, 1e-9})
      for (double base : {p, p * 3 + 0.5, p * 7}) {
        values.push_back(std::nextafter(base, 0.0));
        values.push_back(base * (1 - d));
        values.push_back(base * (1 + d));
      }
  for (double v : values) {
    EXPECT_EQ(TruncFloatText(v), viaText(v)) << std::setprecision(17) << v;
    EXPECT_EQ(TruncFloatText(-v), viaText(-v)) << std::setprecision(17) << -v;
  }
}

class TProvider : public TInterfaced<TInterfacedObject, INxFormatProvider> {
 public:
  // An empty answer means the name is unknown.
  String TranslateDisplayFormat(const String& name) override { return name == u"Mena" ? u"0.00" : u""; }
};

TEST(MixFunc, FormatProviderTranslatesNamedPatterns) {
  TIntfPtr<INxFormatProvider> p = new TProvider;
  // The provider compares with "Mena" exactly, so the blanks must be trimmed before it is asked.
  EXPECT_EQ(FormatFloatText(u" Mena ", 3.5, p.get(), u"."), u"3.50");
  EXPECT_EQ(FormatFloatText(u"   ", 3.5, p.get(), u"."), u"3.5");  // "#########0.###"
  EXPECT_EQ(FormatFloatText(u"#.#", 3.25, p.get(), u"."), u"3.3");  // plain: not asked
}

TEST(MixFunc, ReplaceMacrosFromStrings) {
  TStringList list;
  list.Add(u"%MENO%=Ján %PRIEZVISKO%");
  list.Add(u"%PRIEZVISKO%=Novák");
  // Takes two replacements: %meno% gives "Ján %PRIEZVISKO%", and the name inside that value then
  // gives "Novák".
  EXPECT_EQ(ReplaceMacrosFromStrings(u"Pán %meno%", &list, false), u"Pán Ján Novák");
  EXPECT_EQ(ReplaceMacrosFromStrings(u"%MENO%", &list, true), u"JÁN NOVÁK");
  EXPECT_EQ(ReplaceMacrosFromStrings(u"text", nullptr, false), u"text");
  TStringList loop;
  loop.Add(u"A=xAx");
  String r = ReplaceMacrosFromStrings(u"A", &loop, false);  // ends although the value holds its name
  EXPECT_FALSE(r.empty());
}

TEST(MixFunc, RecordTextsAndFormSizes) {
  // Wording follows Slovak plurals: one form for 1, one for 2 to 4, one for the rest, negatives
  // included. Zero has its own sentence after deleting, but the question uses the general form.
  struct {
    int count;
    const char16_t* deleted;
    const char16_t* question;
  } cases[] = {
      {0, u"Neboli vymazané žiadne záznamy.", u"Naozaj chcete vymazať 0 označených záznamov?"},
      {1, u"Bol vymazaný 1 záznam.", u"Naozaj chcete vymazať 1 označený záznam?"},
      {3, u"Boli vymazané 3 záznamy.", u"Naozaj chcete vymazať 3 označené záznamy?"},
      {5, u"Bolo vymazaných 5 záznamov.", u"Naozaj chcete vymazať 5 označených záznamov?"},
      {-2, u"Bolo vymazaných -2 záznamov.", u"Naozaj chcete vymazať -2 označených záznamov?"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(DeletedRecordsText(c.count), c.deleted);
    EXPECT_EQ(DeleteMarkedRecordsQuestion(c.count), c.question);
  }
  TSizeConstraints sc;
  SetFormSizeConstraints(&sc, 1);
  EXPECT_EQ(sc.MinWidth, 400);
  EXPECT_EQ(sc.MinHeight, 300);
  SetFormSizeConstraints(&sc, 2);
  EXPECT_EQ(sc.MinWidth, 900);
  TSizeConstraints untouched;
  SetFormSizeConstraints(&untouched, 4);
  EXPECT_EQ(untouched.MinWidth, 0);
  // A null target is accepted and ignored.
  SetFormSizeConstraints(nullptr, 1);
}

// A provider that knows no pattern: it is asked with the trimmed pattern, and the pattern
// is then used as given.
class TSilentProvider : public TInterfaced<TInterfacedObject, INxFormatProvider> {
 public:
  String TranslateDisplayFormat(const String& name) override {
    Asked.push_back(name);
    return u"";
  }
  std::vector<String> Asked;
};

TEST(MixFunc, ProviderWithoutAnAnswerAndTheRestOfTheHelpers) {
  // Held by its concrete type, so the test can read Asked afterwards.
  TIntfPtr<TSilentProvider> p(new TSilentProvider);
  EXPECT_EQ(FormatFloatText(u"0.0", 2.25, p.get(), u","), u"2,3");  // plain: not asked
  EXPECT_TRUE(p->Asked.empty());
  // The blanks make the pattern not plain, so the provider is asked; they then come out as literal
  // text around 2.500.
  EXPECT_EQ(FormatFloatText(u"  0.000 ", 2.5, p.get(), u"."), u"  2.500 ");
  EXPECT_EQ(p->Asked, (std::vector<String>{u"0.000"}));
  for (const char16_t* plain : {u"#", u",", u".", u"0", u"E", u"e", u"##0.00E0"}) EXPECT_TRUE(IsPlainFloatPattern(plain));
  for (const char16_t* other : {u" ", u"-", u"+", u"1", u"x", u"0.0;-0.0"}) EXPECT_FALSE(IsPlainFloatPattern(other));
  EXPECT_EQ(TruncFloatText(-0.5), 0);
  EXPECT_EQ(TruncFloatText(4.35 * 100), 435);
  // With several dots only the last one splits the name: the stem is vypis.2024 and the extension
  // abo.
  EXPECT_EQ(ExpandFileMacros(u"%1|%2|%3|%4|%5", u"/in/", u"vypis.2024.abo"),
            u"/in/vypis.2024.abo|/in/|vypis.2024.abo|vypis.2024|abo");
  EXPECT_EQ(ExpandFileMacros(u"%6 %0 %", u"/in/", u"a.abo"), u"%6 %0 %");

  // The members of a parameter list by their names, values as text; the first of two
  // lines of one name gives the value.
  TNxParameters params;
  params.GetOrCreateParam(dtString, u"%A%")->SetAsString(u"x%B%");
  params.GetOrCreateParam(dtInteger, u"%B%")->SetAsInteger(5);
  // [%a%] becomes [x%B%] and then [x5], the integer parameter being inserted as text.
  EXPECT_EQ(ReplaceMacrosFromParams(u"[%a%]", &params, false), u"[x5]");
  EXPECT_EQ(ReplaceMacrosFromParams(u"[%a%]", nullptr, false), u"[%a%]");
  TStringList list;
  list.Add(u"N=prvý");
  list.Add(u"N=druhý");
  EXPECT_EQ(ReplaceMacrosFromStrings(u"N n", &list, true), u"PRVÝ PRVÝ");
  TStringList empty;
  EXPECT_EQ(ReplaceMacrosFromStrings(u"N", &empty, false), u"N");

  struct {
    // Kinds 0 to 3 set a minimum size; 4 and 255 are unknown and must leave the starting 1 and 2
    // alone.
    int kind, width, height;
  } kinds[] = {{0, 900, 550}, {1, 400, 300}, {2, 900, 550}, {3, 900, 550}, {4, 1, 2}, {255, 1, 2}};
  for (auto& k : kinds) {
    TSizeConstraints sc{1, 2, 3, 4};
    SetFormSizeConstraints(&sc, static_cast<uint8_t>(k.kind));
    EXPECT_EQ(sc.MinWidth, k.width) << k.kind;
    EXPECT_EQ(sc.MinHeight, k.height) << k.kind;
    EXPECT_EQ(sc.MaxWidth, 3) << k.kind;
    EXPECT_EQ(sc.MaxHeight, 4) << k.kind;
  }
  EXPECT_EQ(DeletedRecordsText(2), u"Boli vymazané 2 záznamy.");
  EXPECT_EQ(DeletedRecordsText(4), u"Boli vymazané 4 záznamy.");
  // INT_MIN has no positive counterpart in an int, so the wording must not depend on negating the
  // count.
  EXPECT_EQ(DeletedRecordsText(INT_MIN), u"Bolo vymazaných -2147483648 záznamov.");
  EXPECT_EQ(DeleteMarkedRecordsQuestion(4), u"Naozaj chcete vymazať 4 označené záznamy?");
  EXPECT_EQ(DeleteMarkedRecordsQuestion(INT_MAX), u"Naozaj chcete vymazať 2147483647 označených záznamov?");
}

}  // namespace
