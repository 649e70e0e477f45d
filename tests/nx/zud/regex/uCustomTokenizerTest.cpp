#include "nx/zud/regex/uCustomTokenizer.h"

#include <gtest/gtest.h>

namespace custom_tokenizer_test {

enum : Integer { tkEof, tkNumber, tkIdent, tkBlank, tkNewLine, tkUnknown };

// A reader of numbers and names that skips blanks and line breaks.
class TTestTokenizer : public TNxCustomTokenizer {
 public:
  explicit TTestTokenizer(const String& AText) : TNxCustomTokenizer(AText) {
    fTokens = {{u"Eof", u"$"},           {u"Number", u"[0-9]+"}, {u"Ident", u"[a-z_][a-z0-9_]*"},
               {u"Blank", u"[ \\t\\r\\n]+"},   {u"NewLine", u"\\r\\n"}, {u"Unknown", u""}};
  }
  using TNxCustomTokenizer::UnexpectedToken;

 protected:
  bool IsIgnoredToken(Integer AToken) override { return AToken == tkBlank || AToken == tkNewLine; }
};

std::vector<std::pair<Integer, String>> ReadAll(TNxCustomTokenizer& t) {
  std::vector<std::pair<Integer, String>> out;
  for (int guard = 0; guard < 100; ++guard) {
    String v;
    const Integer k = t.Next(v);
    out.emplace_back(k, v);
    if (k == tkEof) break;
  }
  return out;
}


TEST(TNxCustomTokenizer, ReadsTokensCaseInsensitivelySkippingIgnoredOnes) {
  TTestTokenizer t(u"Abc 12\r\n  x_1 #");
  const std::vector<std::pair<Integer, String>> expected = {
      {tkIdent, u"Abc"}, {tkNumber, u"12"}, {tkIdent, u"x_1"}, {tkUnknown, u"#"}, {tkEof, u""}};
  EXPECT_EQ(ReadAll(t), expected);
  // At the end it stays at the end.
  String v = u"x";
  EXPECT_EQ(t.Next(v), tkEof);
  EXPECT_EQ(v, u"");
}

TEST(TNxCustomTokenizer, PushBackReturnsTheLastTokenOnce) {
  TTestTokenizer t(u"a 1");
  String v;
  ASSERT_EQ(t.Next(v), tkIdent);
  t.PushLastTokenBack();
  EXPECT_EQ(t.GetRemainingText(), u"a 1");
  EXPECT_THROW(t.PushLastTokenBack(), EAssertionFailed);
  v.clear();
  EXPECT_EQ(t.Next(v), tkIdent);
  EXPECT_EQ(v, u"a");
  EXPECT_EQ(t.GetRemainingText(), u" 1");
  EXPECT_EQ(t.Next(v), tkNumber);
  EXPECT_EQ(t.GetActualOffset(), 3);
}

TEST(TNxCustomTokenizer, ErrorsNameLineAndColumn) {
  const String text = u"a\r\nbb 12 cc";
  {
    TTestTokenizer t(text);
    String v;
    t.Next(v);  // a
    t.Next(v);  // bb
    try {
      t.CheckNext(tkIdent, v);  // 12
      FAIL() << "no error";
    } catch (const ENxTokenError& e) {
      EXPECT_EQ(e.Message(), u"Bol očakávaný symbol \"Ident\", ale vrátený bol symbol \"Number\" s hodnotou \"12\" - "
                             u"riadok 2, stĺpec 6.\r\n\r\n" + text);
    }
  }
  {
    TTestTokenizer t(text);
    String v;
    t.Next(v);
    try {
      t.UnexpectedToken();
      FAIL() << "no error";
    } catch (const ENxTokenError& e) {
      EXPECT_EQ(e.Message(),
                u"Symbol \"Ident\" s hodnotou \"a\" nebol očakávaný - riadok 1, stĺpec 2.\r\n\r\n" + text);
    }
  }
  {
    TTestTokenizer t(u"1\r\n\r\n  %");
    String v;
    t.Next(v);
    ASSERT_EQ(t.Next(v), tkUnknown);
    try {
      t.UnknownToken();
      FAIL() << "no error";
    } catch (const ENxTokenError& e) {
      EXPECT_EQ(e.Message(), u"Neznámy symbol \"%\" - riadok 3, stĺpec 4\r\n\r\n1\r\n\r\n  %");
    }
  }
}

TEST(TNxCustomTokenizer, LineBreaksAndEmptyText) {
  TTestTokenizer t(u"");
  String v;
  EXPECT_EQ(t.Next(v), tkEof);
  EXPECT_EQ(t.GetLine(), 1);
  // Ignored text at the end gives the end.
  TTestTokenizer blanks(u"x \r\n ");
  EXPECT_EQ(blanks.Next(v), tkIdent);
  EXPECT_EQ(blanks.Next(v), tkEof);
  EXPECT_EQ(t.GetColumn(), 1);
  // A lone CR or LF is no line break for the count; the column is that of the reading
  // position, after the last token.
  TTestTokenizer u(u"a\rb\nc\r\nd");
  for (int i = 0; i < 4; ++i) u.Next(v);
  EXPECT_EQ(v, u"d");
  EXPECT_EQ(u.GetLine(), 2);
  EXPECT_EQ(u.GetColumn(), 2);
}

class TWordTokenizer : public TNxCustomTokenizer {
 public:
  explicit TWordTokenizer(const String& AText) : TNxCustomTokenizer(AText) {
    fTokens = {{u"Eof", u"$"},    {u"Number", u"[0-9]+"}, {u"Ident", u"čaj|[a-z]+"},
               {u"Blank", u" +"}, {u"NewLine", u""},      {u"Unknown", u"."}};
  }

 protected:
  bool IsIgnoredToken(Integer AToken) override { return AToken == tkBlank; }
};

TEST(TNxCustomTokenizer, TextsOutsideAscii) {
  using Tokens = std::vector<std::pair<Integer, String>>;
  struct TCase {
    const char* Name;
    String Text;
    Tokens Expected;
  } cases[] = {
      // Case-insensitive also beyond ASCII.
      {"Slovak capitals", u"ČAJ Čaj", {{tkIdent, u"ČAJ"}, {tkIdent, u"Čaj"}, {tkEof, u""}}},
      // The text is read by 16-bit units: a character beyond the BMP is two of them.
      {"beyond the BMP", u"a\U0001F600b",
       {{tkIdent, u"a"}, {tkUnknown, u"\xD83D"}, {tkUnknown, u"\xDE00"}, {tkIdent, u"b"}, {tkEof, u""}}},
      // A lone surrogate is read as an unknown character, not an error.
      {"lone high surrogate", u"a\xD800" u"b", {{tkIdent, u"a"}, {tkUnknown, u"\xD800"}, {tkIdent, u"b"}, {tkEof, u""}}},
      {"lone low surrogate at the end", u"1\xDC00", {{tkNumber, u"1"}, {tkUnknown, u"\xDC00"}, {tkEof, u""}}},
      {"NUL", String(u"a\0" u"1", 3), {{tkIdent, u"a"}, {tkUnknown, String(u"\0", 1)}, {tkNumber, u"1"}, {tkEof, u""}}},
  };
  for (const TCase& c : cases) {
    TWordTokenizer t(c.Text);
    EXPECT_EQ(ReadAll(t), c.Expected) << c.Name;
  }
}

TEST(TNxCustomTokenizer, AVeryLongTextIsReadInLinearTime) {
  String text;
  for (int i = 0; i < 100000; ++i) text += u"ab 12 ";
  TWordTokenizer t(text);
  int count = 0;
  String v;
  for (Integer k = t.Next(v); k != tkEof; k = t.Next(v)) ++count;
  EXPECT_EQ(count, 200000);
  const String word(1000000, u'x');
  TWordTokenizer w(word);
  EXPECT_EQ(w.Next(v), tkIdent);
  EXPECT_EQ(v.size(), word.size());
  EXPECT_EQ(w.Next(v), tkEof);
}

TEST(TNxCustomTokenizer, AnErrorForAKindOutsideTheTableStillSaysWhere) {
  TWordTokenizer t(u"x");
  String v;
  t.Next(v);
  try {
    t.CheckNext(99, v);
    FAIL() << "no error";
  } catch (const ENxTokenError& e) {
    EXPECT_NE(e.Message().find(u"riadok 1, stĺpec 2."), String::npos) << StringToUtf8(e.Message());
  }
}

// A table as a descendant may write it: a pattern that does not compile, one that could
// match nothing, or no entries at all.
class TTableTokenizer : public TNxCustomTokenizer {
 public:
  TTableTokenizer(const String& AText, std::vector<TNxTokenRec> ATable) : TNxCustomTokenizer(AText) {
    fTokens = std::move(ATable);
  }
};

TEST(TNxCustomTokenizer, TablesThatCouldStopTheReading) {
  using Tokens = std::vector<std::pair<Integer, String>>;
  {
    // A pattern that does not compile is the expression engine's clear error.
    TTableTokenizer t(u"a(1", {{u"Eof", u"$"}, {u"Broken", u"("}, {u"Other", u"."}});
    String v;
    try {
      t.Next(v);
      FAIL() << "no error";
    } catch (const ENxRegex& e) {
      EXPECT_EQ(e.Message(), u"Chyba pri uskutočňovaní regulárneho výrazu (Required value is null)");
    }
  }
  {
    // A pattern that may match the empty text is not taken where it would: no endless read.
    TTableTokenizer t(u"a12", {{u"Eof", u"$"}, {u"Digits", u"[0-9]*"}, {u"Other", u"."}});
    EXPECT_EQ(ReadAll(t), (Tokens{{2, u"a"}, {1, u"12"}, {0, u""}}));
  }
  {
    TTableTokenizer t(u"abc", {});
    String v = u"x";
    EXPECT_EQ(t.Next(v), 0);
    EXPECT_EQ(v, u"");
  }
}

TEST(TNxCustomTokenizer, PercentSignsInTheValueAndTheTextAreShownAsTyped) {
  const String text = u"%d%s %n";
  TTableTokenizer t(text, {{u"Eof", u"$"}, {u"Word", u"%[a-z]"}, {u"Blank", u" "}, {u"Other", u"."}});
  String v;
  ASSERT_EQ(t.Next(v), 1);
  EXPECT_EQ(v, u"%d");
  try {
    t.UnknownToken();
    FAIL() << "no error";
  } catch (const ENxTokenError& e) {
    EXPECT_EQ(e.Message(), u"Neznámy symbol \"%d\" - riadok 1, stĺpec 3\r\n\r\n" + text);
  }
}

// Blanks are ignored; their pattern also matches the empty text, which must not stall
// the reading.
class TLooseBlanks : public TNxCustomTokenizer {
 public:
  enum : Integer { lbEof, lbBlank, lbWord, lbOther };
  explicit TLooseBlanks(const String& AText) : TNxCustomTokenizer(AText) {
    fTokens = {{u"Eof", u"$"}, {u"Blank", u" *"}, {u"Word", u"[a-z]+"}, {u"Other", u"."}};
  }

 protected:
  bool IsIgnoredToken(Integer AToken) override { return AToken == lbBlank; }
};

TEST(TNxCustomTokenizer, AnIgnoredKindThatMatchesNothingDoesNotStopTheReading) {
  TLooseBlanks t(u"ab  cd,e");
  const std::vector<std::pair<Integer, String>> expected = {{TLooseBlanks::lbWord, u"ab"},
                                                             {TLooseBlanks::lbWord, u"cd"},
                                                             {TLooseBlanks::lbOther, u","},
                                                             {TLooseBlanks::lbWord, u"e"},
                                                             {TLooseBlanks::lbEof, u""}};
  EXPECT_EQ(ReadAll(t), expected);
}

}  // namespace custom_tokenizer_test
