/*
 * Exercises text helpers that expand macros, format numbers and word record counts, plus the
 * minimum sizes set for forms. Most expectations are literal texts, so separators, Slovak endings
 * and rounding are compared exactly. The format provider defined here stands between a pattern
 * name and the numeric pattern it means.
 */
#include <gtest/gtest.h>

#include "base/lib/Core/uMixFunc.h"
#include "platform/Classes.h"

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
  // A name without an extension gives an empty %5; the dot left at the end comes from the template
  // itself.
  EXPECT_EQ(ExpandFileMacros(u"%4.%5", u"", u"noext"), u"noext.");
}

TEST(MixFunc, FloatTextHelpers) {
  EXPECT_EQ(FormatFloatText(u"#.##", 0.25, nullptr, u"."), u".25");
  EXPECT_EQ(FormatFloatText(u"0.00", 1234.5, nullptr, u","), u"1234,50");
  // 2.25 is exact in binary, so this is a true tie: it must go away from zero to 2.3, where
  // rounding to even would give 2.2.
  EXPECT_EQ(FormatFloatTextCh(u"0.0", 2.25, u'.', nullptr), u"2.3");
  EXPECT_TRUE(IsPlainFloatPattern(u""));
  EXPECT_TRUE(IsPlainFloatPattern(u"#,##0.00e"));
  EXPECT_FALSE(IsPlainFloatPattern(u"#,##0.00E+"));  // "+" is not plain
  EXPECT_FALSE(IsPlainFloatPattern(u"Mena"));
  // As a double, 0.29 * 100 falls just below 29 and a plain cast would yield 28, so the truncation
  // has to absorb that binary error first.
  EXPECT_EQ(TruncFloatText(0.29 * 100), 29);
  EXPECT_EQ(TruncFloatText(1234.5), 1234);
  EXPECT_EQ(TruncFloatText(-1234.5), -1234);
  // Outside the 64-bit range the truncation fails instead of wrapping to a wrong value.
  EXPECT_EQ(TruncFloatText(9.2233720368547e18), static_cast<int64_t>(9.2233720368547e18));
  // 9223372036854775807.0 is stored as 2^63, one more than the largest int64_t, so it belongs with
  // the failing values.
  for (double v : {1e300, -1e300, 9223372036854775807.0, 9.2233720368547758e18 * 100})
    EXPECT_THROW(TruncFloatText(v), EInvalidOp) << v;
}

// Knows one name, compared exactly, and answers any other with an empty text.
class TProvider : public TInterfaced<TInterfacedObject, INxFormatProvider> {
 public:
  String TranslateDisplayFormat(const String& name) override { return name == u"Mena" ? u"0.00" : u""; }
};

TEST(MixFunc, FormatProviderTranslatesNamedPatterns) {
  TIntfPtr<INxFormatProvider> p = new TProvider;
  // The provider matches only the bare name, so the blanks around it have to be gone before it is
  // asked.
  EXPECT_EQ(FormatFloatText(u" Mena ", 3.5, p.get(), u"."), u"3.50");
  EXPECT_EQ(FormatFloatText(u"   ", 3.5, p.get(), u"."), u"3.5");  // "#########0.###"
  EXPECT_EQ(FormatFloatText(u"#.#", 3.25, p.get(), u"."), u"3.3");  // plain: not asked
}

TEST(MixFunc, ReplaceMacrosFromStrings) {
  TStringList list;
  list.Add(u"%MENO%=Ján %PRIEZVISKO%");
  list.Add(u"%PRIEZVISKO%=Novák");
  // Names match regardless of case, and macros inside an inserted value are expanded too: %meno%
  // gives "Ján %PRIEZVISKO%", whose macro then becomes "Novák".
  EXPECT_EQ(ReplaceMacrosFromStrings(u"Pán %meno%", &list, false), u"Pán Ján Novák");
  EXPECT_EQ(ReplaceMacrosFromStrings(u"%MENO%", &list, true), u"JÁN NOVÁK");
  EXPECT_EQ(ReplaceMacrosFromStrings(u"text", nullptr, false), u"text");
  TStringList loop;
  loop.Add(u"A=xAx");
  String r = ReplaceMacrosFromStrings(u"A", &loop, false);  // ends although the value holds its name
  EXPECT_FALSE(r.empty());
}

TEST(MixFunc, RecordTextsAndFormSizes) {
  // Slovak wording changes at 1, at 2 to 4 and from 5 up. Zero has its own deletion sentence but
  // shares the question form of five, and a negative count also takes the form of five.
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
  // Kind 4 sets no minimum, so the width keeps its initial 0; the null call after it must simply
  // return.
  SetFormSizeConstraints(&untouched, 4);
  EXPECT_EQ(untouched.MinWidth, 0);
  SetFormSizeConstraints(nullptr, 1);
}

}  // namespace
