/*
 * Reads SQL texts into tokens and compares the kind and exact text of each one. The Tokens helper
 * drives the loop of Eof, GetCurrent and Next, and the table tests feed it pairs of a text and the
 * full token list expected. White space and comments are tokens too, so for a text read to its end
 * the expected pieces joined give back the input. Tests that expect ENotMatched and still need
 * what was read before it run the same loop by hand.
 */
#include "base/lib/Core/backend/sql/uSql.h"

#include "nx/zud/regex/iRegex.h"
#include "tests/support/ExceptionMessage.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

// A token reduced to what the tests compare. The text is the exact source spelling, so case,
// quotes and line breaks count. The defaulted equality is what lets whole TToks vectors be
// compared at once.
struct TTok {
  TNxSqlToken kind;
  String text;
  friend bool operator==(const TTok&, const TTok&) = default;
  friend std::ostream& operator<<(std::ostream& os, const TTok& t) {
    return os << "{" << int(t.kind) << ", \"" << StringToUtf8(t.text) << "\"}";
  }
};
using TToks = std::vector<TTok>;

// Every token of the text, read the way the users read them.
TToks Tokens(const String& AText) {
  TToks result;
  TIntfPtr<INxSqlTokenizer> t = TNxSqlTokenizer::New(AText);
  // Eof is asked before GetCurrent, so an empty text never asks for a token. When a step raises
  // ENotMatched the exception passes through and the tokens gathered so far are lost with result.
  while (!t->Eof()) {
    TIntfPtr<INxSqlToken> token = t->GetCurrent();
    result.push_back({token->GetToken(), token->GetValue()});
    t->Next();
  }
  return result;
}

TEST(SqlTokenizer, OrdinalsAndTheRuleTableAreFixed) {
  // Spot checks spread over the enumeration: a kind inserted in the middle moves every later
  // ordinal up by one, so nstSemicolon would no longer be 62.
  EXPECT_EQ(int(nstComment), 0);
  EXPECT_EQ(int(nstHaving), 9);
  EXPECT_EQ(int(nstUnionAll), 10);
  EXPECT_EQ(int(nstCase), 19);
  EXPECT_EQ(int(nstLeftParen), 29);
  EXPECT_EQ(int(nstNotEqual), 39);
  EXPECT_EQ(int(nstSectionORA), 49);
  EXPECT_EQ(int(nstLeftSquareBracket), 59);
  EXPECT_EQ(int(nstSemicolon), 62);
  Integer count = 0;
  const TNxSqlTokenizer::TRuleDef* rules = TNxSqlTokenizer::Rules(count);
  // An assertion that stops the test, because the checks below index the table as far as
  // rules[61].
  ASSERT_EQ(count, 62);
  // No rule yields nstBegin; every other kind has exactly one rule.
  std::vector<int> seen(63, 0);
  // Tallies the rules by the ordinal of their kind. The vector has 63 slots for ordinals 0 to 62;
  // a kind added to the enumeration needs a larger vector and a higher bound in the next loop.
  for (Integer i = 0; i < count; ++i) ++seen[rules[i].Token];
  for (int k = 0; k < 63; ++k) EXPECT_EQ(seen[size_t(k)], k == nstBegin ? 0 : 1) << k;
  // The place of a rule in the table is pinned as well as its presence. The identifier rule stands
  // last, which fits the results below: SELECT could also be spelled as a name, yet it is read as
  // the keyword.
  EXPECT_EQ(rules[0].Token, nstComment);
  EXPECT_EQ(rules[28].Token, nstSetNoCountOn);
  EXPECT_EQ(rules[38].Token, nstLineComment);
  EXPECT_EQ(rules[61].Token, nstIdent);
}

TEST(SqlTokenizer, SelectWithAParameter) {
  // Lower-case keywords are recognised and keep their spelling, and the colon is part of the
  // parameter's text.
  EXPECT_EQ(Tokens(u"select * from T where A = :P"),
            (TToks{{nstSelect, u"select"}, {nstWhiteSpace, u" "},  {nstAsterisk, u"*"},  {nstWhiteSpace, u" "},
                   {nstFrom, u"from"},     {nstWhiteSpace, u" "},  {nstIdent, u"T"},     {nstWhiteSpace, u" "},
                   {nstWhere, u"where"},   {nstWhiteSpace, u" "},  {nstIdent, u"A"},     {nstWhiteSpace, u" "},
                   {nstEqual, u"="},       {nstWhiteSpace, u" "},  {nstParameter, u":P"}}));
}

TEST(SqlTokenizer, TokenExamples) {
  struct TCase {
    String text;
    TToks tokens;
  };
  const std::vector<TCase> cases = {
      // keywords need word boundaries; two-word keywords are one token
      {u"SELECTED", {{nstIdent, u"SELECTED"}}},
      {u"1SELECT", {{nstNumber, u"1"}, {nstIdent, u"SELECT"}}},
      {u"UNION ALL", {{nstUnionAll, u"UNION ALL"}}},
      {u"UNIONALL", {{nstIdent, u"UNIONALL"}}},
      {u"union\r\n all", {{nstUnionAll, u"union\r\n all"}}},
      {u"ORDER\nBY", {{nstOrderBy, u"ORDER\nBY"}}},
      {u"group   by", {{nstGroupBy, u"group   by"}}},
      {u"SET NOCOUNT ON", {{nstSetNoCountOn, u"SET NOCOUNT ON"}}},
      {u"SET X", {{nstSet, u"SET"}, {nstWhiteSpace, u" "}, {nstIdent, u"X"}}},
      {u"BEGIN", {{nstIdent, u"BEGIN"}}},
      {u"END", {{nstEnd, u"END"}}},
      {u"END$X", {{nstIdent, u"END$X"}}},
      // comments
      {u"/* a\r\n b */x", {{nstComment, u"/* a\r\n b */"}, {nstIdent, u"x"}}},
      {u"/*a*/ /*b*/", {{nstComment, u"/*a*/"}, {nstWhiteSpace, u" "}, {nstComment, u"/*b*/"}}},
      {u"/* x", {{nstSlash, u"/"}, {nstAsterisk, u"*"}, {nstWhiteSpace, u" "}, {nstIdent, u"x"}}},
      {u"a--c\nb", {{nstIdent, u"a"}, {nstLineComment, u"--c\n"}, {nstIdent, u"b"}}},
      {u"--c\rstill", {{nstLineComment, u"--c\rstill"}}},
      {u"a -- end", {{nstIdent, u"a"}, {nstWhiteSpace, u" "}, {nstLineComment, u"-- end"}}},
      {u"a-b", {{nstIdent, u"a"}, {nstMinus, u"-"}, {nstIdent, u"b"}}},
      // operators
      {u"<>!=<=>=||",
       {{nstNotEqual, u"<>"}, {nstNotEqual, u"!="}, {nstLessThan, u"<"}, {nstEqual, u"="},
        {nstGreaterThan, u">"}, {nstEqual, u"="}, {nstConcat, u"||"}}},
      {u"(a.b,c);[d]",
       {{nstLeftParen, u"("}, {nstIdent, u"a"}, {nstDot, u"."}, {nstIdent, u"b"}, {nstComma, u","},
        {nstIdent, u"c"}, {nstRightParen, u")"}, {nstSemicolon, u";"}, {nstLeftSquareBracket, u"["},
        {nstIdent, u"d"}, {nstRightSquareBracket, u"]"}}},
      {u"+/", {{nstPlus, u"+"}, {nstSlash, u"/"}}},
      // parameters
      {u":\"a \"\"b\"\"\"", {{nstParameter, u":\"a \"\"b\"\"\""}}},
      {u":_x$1", {{nstParameter, u":_x$1"}}},
      {u":1", {{nstColon, u":"}, {nstNumber, u"1"}}},
      // replacements and braces
      {u"{WHERE}", {{nstReplacement2, u"{WHERE}"}}},
      {u"{$ALIAS}", {{nstReplacement1, u"{$ALIAS}"}}},
      {u"%NAME%", {{nstReplacement3, u"%NAME%"}}},
      {u"{}", {{nstLeftBrace, u"{"}, {nstRightBrace, u"}"}}},
      {u"@{SQL}", {{nstIdent, u"@"}, {nstLeftBrace, u"{"}, {nstIdent, u"SQL"}, {nstRightBrace, u"}"}}},
      {u"{a\n}", {{nstLeftBrace, u"{"}, {nstIdent, u"a"}, {nstWhiteSpace, u"\n"}, {nstRightBrace, u"}"}}},
      // section markers carry no word boundary
      {u"#ALLOW", {{nstSectionALL, u"#ALL"}, {nstIdent, u"OW"}}},
      {u"#ORAMS", {{nstSectionORA, u"#ORA"}, {nstIdent, u"MS"}}},
      {u"#IB #MS", {{nstSectionIB, u"#IB"}, {nstWhiteSpace, u" "}, {nstSectionMS, u"#MS"}}},
      {u"#temp @v", {{nstIdent, u"#temp"}, {nstWhiteSpace, u" "}, {nstIdent, u"@v"}}},
      // numbers, strings, identifiers
      {u".5", {{nstDot, u"."}, {nstNumber, u"5"}}},
      {u"1e5", {{nstNumber, u"1"}, {nstIdent, u"e5"}}},
      {u"12.75", {{nstNumber, u"12.75"}}},
      {u"N'abc'", {{nstIdent, u"N"}, {nstString, u"'abc'"}}},
      {u"'O''Brien č'", {{nstString, u"'O''Brien č'"}}},
      {u"\"My \"\"Table\"\"\"", {{nstIdent, u"\"My \"\"Table\"\"\""}}},
      {u" \t\r\n ", {{nstWhiteSpace, u" \t\r\n "}}},
  };
  // A plain expectation, so one wrong case does not hide those after it; the text is printed to
  // tell which row failed.
  for (const TCase& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << StringToUtf8(c.text);
}

TEST(SqlTokenizer, TextEndingInALineCommentEndsWithIt) {
  TToks t = Tokens(u"select 1 -- done");
  // Calling back() on an empty vector is undefined, so the test stops here if nothing was read.
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(t.back(), (TTok{nstLineComment, u"-- done"}));
}

TEST(SqlTokenizer, EmptyTextIsAtItsEndAtOnce) {
  TIntfPtr<INxSqlTokenizer> t = TNxSqlTokenizer::New(String());
  // True straight after New, without a call to Next, which is why the reading loop can test Eof
  // first.
  EXPECT_TRUE(t->Eof());
  EXPECT_TRUE(Tokens(String()).empty());
}

TEST(SqlTokenizer, WalkingBackAndPositions) {
  TIntfPtr<INxSqlTokenizer> t = TNxSqlTokenizer::New(u"a = :b");
  // Positions start at 1. Two steps pass "a" and the space, so the current token is "=" at
  // position 3.
  EXPECT_EQ(t->GetPosition(), 1);
  t->Next();
  t->Next();
  EXPECT_EQ(t->GetCurrent()->GetToken(), nstEqual);
  EXPECT_EQ(t->GetPosition(), 3);
  // Goes back to the first token on the same tokenizer; no new one is needed to read a text twice.
  t->First();
  EXPECT_EQ(t->GetCurrent()->GetValue(), u"a");
}

TEST(SqlTokenizer, CharactersNoRuleAcceptsStopTheReading) {
  // Some of these characters are accepted in another setting: "|" only doubled, "!" only before
  // "=", "%" only with a closing "%" on the line, and letters such as "č" only inside quotes. An
  // opening quote without its partner is refused too.
  for (const String text : {u"a ? b", u"a & b", u"^", u"~", u"a | b", u"a ! b", u"50% off", u"čaj", u"'open",
                            u"\"open"}) {
    TToks read;
    String message = nx_test::MessageOf<ENotMatched>([&] {
      // Created inside the lambda, since a text such as "^" offers no token at all and the failure
      // may come before the first one is read.
      TIntfPtr<INxSqlTokenizer> t = TNxSqlTokenizer::New(text);
      while (!t->Eof()) {
        read.push_back({t->GetCurrent()->GetToken(), t->GetCurrent()->GetValue()});
        t->Next();
      }
    });
    // The marker stands directly before the character no rule took, as the full message further
    // down shows.
    EXPECT_NE(message.find(u"^^^"), String::npos) << StringToUtf8(text);
  }
  // The message shows the text around the position, and what was read stays read.
  TIntfPtr<INxSqlTokenizer> t = TNxSqlTokenizer::New(u"select a ? b");
  // Three steps lead from "select" over a space and "a" to the second space. The next step would
  // have to read "?", so that is the call that raises.
  for (int i = 0; i < 3; ++i) t->Next();
  EXPECT_EQ(t->GetCurrent()->GetValue(), u" ");
  EXPECT_EQ(nx_test::MessageOf<ENotMatched>([&] { t->Next(); }),
            u"Dáta neboli rozpoznané žiadnym pravidlom. Časť dát: select a ^^^? b");
  // A failed step does not spoil the tokenizer: it can still go back over the tokens read before.
  t->First();
  EXPECT_EQ(t->GetCurrent()->GetToken(), nstSelect);
}

// Texts outside ASCII and at the edges of the patterns: the rules ignore case, match at the
// position only and never empty, and read "\s", "\d" and "\b" by Unicode properties.
TEST(SqlTokenizer, UnicodeAndEdgesOfThePatterns) {
  struct TCase {
    String text;
    TToks tokens;
  };
  // The String(1, u'\0') pieces are needed because a literal converted to a String would end at
  // its first zero character. "{$}" has no name after the dollar sign and so falls to the plain
  // brace form, "{{a}" takes the second brace into the replacement, and in "::a" only the second
  // colon starts a parameter.
  const std::vector<TCase> cases = {
      {u"a\u00A0b", {{nstIdent, u"a"}, {nstWhiteSpace, u"\u00A0"}, {nstIdent, u"b"}}},
      {u"\u0661\u0662", {{nstNumber, u"\u0661\u0662"}}},
      {u"'x" + String(1, u'\0') + u"y\U0001F600'", {{nstString, u"'x" + String(1, u'\0') + u"y\U0001F600'"}}},
      {u"\"\u010Dl\u00E1nok\"", {{nstIdent, u"\"\u010Dl\u00E1nok\""}}},
      {u"%%x%", {{nstReplacement3, u"%%x%"}}},
      {u"{$}", {{nstReplacement2, u"{$}"}}},
      {u"{{a}", {{nstReplacement2, u"{{a}"}}},
      {u"::a", {{nstColon, u":"}, {nstParameter, u":a"}}},
      {u"END.x", {{nstEnd, u"END"}, {nstDot, u"."}, {nstIdent, u"x"}}},
      {u"end$", {{nstIdent, u"end$"}}},
      {u"ON(", {{nstOn, u"ON"}, {nstLeftParen, u"("}}},
      {u"SELECT_", {{nstIdent, u"SELECT_"}}},
      {u"1.", {{nstNumber, u"1"}, {nstDot, u"."}}},
      {u"''''", {{nstString, u"''''"}}},
      {u"--", {{nstLineComment, u"--"}}},
  };
  for (const TCase& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << StringToUtf8(c.text);

  // A character no rule takes, after what was read before it: the letter after SELECT is
  // a word character, so no keyword ends there.
  struct TStop {
    String text;
    TToks before;
  };
  // In ":$a" the dollar sign cannot begin a parameter name, so the colon is read alone and the
  // dollar sign then stops the reading.
  const std::vector<TStop> stops = {
      {u"SELECTé", {{nstIdent, u"SELECT"}}},
      {u"a" + String(1, u'\0'), {{nstIdent, u"a"}}},
      {u"a 😀", {{nstIdent, u"a"}, {nstWhiteSpace, u" "}}},
      {u":$a", {{nstColon, u":"}}},
  };
  for (const TStop& c : stops) {
    // Declared outside EXPECT_THROW so that it outlives the exception and can be compared
    // afterwards.
    TToks read;
    EXPECT_THROW(
        {
          TIntfPtr<INxSqlTokenizer> t = TNxSqlTokenizer::New(c.text);
          while (!t->Eof()) {
            // The current token is stored before the step, because the step is what raises when
            // the following character fits no rule; the other order would lose the last good
            // token.
            read.push_back({t->GetCurrent()->GetToken(), t->GetCurrent()->GetValue()});
            t->Next();
          }
        },
        ENotMatched)
        << StringToUtf8(c.text);
    EXPECT_EQ(read, c.before) << StringToUtf8(c.text);
  }
  // An unpaired surrogate, alone, in a string or in a name: either a clear error or tokens
  // that give back the text unchanged.
  for (const String& text : {String(1, char16_t(0xD800)), u"'a" + String(1, char16_t(0xDC00)) + u"'",
                            u"x = 1 AND y = '" + String(1, char16_t(0xD83D)) + u"'"}) {
    // Either outcome passes: one of the two named exceptions ends the case, and only a full
    // reading gets to the comparison. An exception of another type still fails the test.
    try {
      String joined;
      for (const TTok& t : Tokens(text)) joined += t.text;
      EXPECT_EQ(joined, text);
    } catch (const ENotMatched&) {
    } catch (const ENxRegex&) {
    }
  }
}

TEST(SqlTokenizer, LongUnterminatedQuotesAndCommentsStayNotMatched) {
  // An unterminated quote is a character no rule accepts, however long the rest is.
  for (const String open : {u"'", u"\"", u":\""}) {
    // The length matters: a backtracking pattern can run into a limit on such a run and raise
    // something other than ENotMatched.
    const String text = u"x = " + open + String(200000, u'a');
    EXPECT_NE(nx_test::MessageOf<ENotMatched>([&] { Tokens(text); }).find(u"^^^"), String::npos)
        << StringToUtf8(open);
  }
  TToks t = Tokens(u"/*" + String(200000, u'b'));
  // Stops before the indexing below if the count differs. With exactly three tokens, the name at
  // the end has to hold the whole run of letters.
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0], (TTok{nstSlash, u"/"}));
  EXPECT_EQ(t[1], (TTok{nstAsterisk, u"*"}));
  EXPECT_EQ(t[2].kind, nstIdent);
}

// Line breaks of every convention end a replacement's line; white space of any kind joins
// the words of a two-word keyword; a comment between them does not.
TEST(SqlTokenizer, LineBreaksAndSeparatorsInsideTokens) {
  struct TCase {
    String text;
    TToks tokens;
  };
  // U+2028 breaks a replacement and is read as white space, yet a line comment runs on through it.
  // "{x}" alone is a replacement, but after "@", or after a name ending in "@", the braces and the
  // name are separate tokens.
  const std::vector<TCase> cases = {
      {u"{a\u2028b}", {{nstLeftBrace, u"{"}, {nstIdent, u"a"}, {nstWhiteSpace, u"\u2028"}, {nstIdent, u"b"},
                       {nstRightBrace, u"}"}}},
      {u"{ a\rb}", {{nstLeftBrace, u"{"}, {nstWhiteSpace, u" "}, {nstIdent, u"a"}, {nstWhiteSpace, u"\r"}, {nstIdent, u"b"},
                    {nstRightBrace, u"}"}}},
      {u"UNION\u00A0ALL", {{nstUnionAll, u"UNION\u00A0ALL"}}},
      {u"set\tnocount\r\non", {{nstSetNoCountOn, u"set\tnocount\r\non"}}},
      {u"ORDER/**/BY", {{nstIdent, u"ORDER"}, {nstComment, u"/**/"}, {nstIdent, u"BY"}}},
      {u"--a\r\nb", {{nstLineComment, u"--a\r\n"}, {nstIdent, u"b"}}},
      {u"--a\u2028b", {{nstLineComment, u"--a\u2028b"}}},
      {u"%a%%b%", {{nstReplacement3, u"%a%"}, {nstReplacement3, u"%b%"}}},
      {u"{x}}", {{nstReplacement2, u"{x}"}, {nstRightBrace, u"}"}}},
      {u"@{x}", {{nstIdent, u"@"}, {nstLeftBrace, u"{"}, {nstIdent, u"x"}, {nstRightBrace, u"}"}}},
      {u"a@{x}", {{nstIdent, u"a@"}, {nstLeftBrace, u"{"}, {nstIdent, u"x"}, {nstRightBrace, u"}"}}},
      {u"Select", {{nstSelect, u"Select"}}},
      {u"$x", {}},
  };
  for (const TCase& c : cases) {
    // An empty token list in the table means that the text must raise. Without the continue,
    // Tokens would be called again outside EXPECT_THROW and the exception would end the test.
    if (c.tokens.empty()) {
      EXPECT_THROW(Tokens(c.text), ENotMatched) << StringToUtf8(c.text);
      continue;
    }
    EXPECT_EQ(Tokens(c.text), c.tokens) << StringToUtf8(c.text);
  }
}

}  // namespace
