// The script source scanner: token reads, comments, line ends and positions.
#include "adopted/script/sx_iparser.h"

#include <gtest/gtest.h>

namespace {

TEST(ScriptScanner, IdentifiersWordsAndComments) {
  TsxParser p;
  p.Keywords()->Add(u"begin");
  p.SetText(u"  { brace } (* paren *) Alpha_1 // line\n BEGIN čaj 9x");
  EXPECT_EQ(p.GetIdent(), u"Alpha_1");
  Integer before = p.Position();
  EXPECT_EQ(p.GetIdent(), u"");  // a keyword, in any case
  EXPECT_GT(p.Position(), before);  // the position is not restored
  p.SetPosition(before);
  EXPECT_EQ(p.GetWord(), u"BEGIN");
  EXPECT_EQ(p.GetIdent(), u"čaj");  // code 127 and above belongs to identifiers
  EXPECT_EQ(p.GetIdent(), u"");     // a digit cannot start one
  EXPECT_EQ(p.GetNumber(), u"9");
  EXPECT_EQ(p.GetIdent(), u"x");
  p.SetCaseSensitive(true);
  EXPECT_FALSE(p.IsKeyWord(u"BEGIN"));
  EXPECT_TRUE(p.IsKeyWord(u"begin"));
  // An unclosed block comment runs to the end.
  p.SetText(u"{ open");
  EXPECT_EQ(p.GetIdent(), u"");
  EXPECT_EQ(p.Position(), 7);
}

TEST(ScriptScanner, LineEndsAsTokens) {
  TsxParser p;
  p.SetSkipEOL(false);
  p.SetText(u"a // note\r\n// whole line\r\nb\nc");
  EXPECT_EQ(p.GetIdent(), u"a");
  EXPECT_TRUE(p.GetEOL());  // the comment after code leaves the carriage return
  // The comment in the first column swallows its carriage return; a lone line feed is white space.
  EXPECT_EQ(p.GetIdent(), u"b");
  EXPECT_FALSE(p.GetEOL());
  EXPECT_EQ(p.GetIdent(), u"c");
  // A continuation character joins the next line.
  p.SetSkiPChar(u"_");
  p.SetText(u"x _\r\n y");
  EXPECT_EQ(p.GetIdent(), u"x");
  EXPECT_EQ(p.GetIdent(), u"y");
  // A long run of continuation characters does not exhaust the stack.
  p.SetText(String(200000, u'_') + u"z");
  EXPECT_EQ(p.GetIdent(), u"z");
}

TEST(ScriptScanner, Numbers) {
  struct Row {
    const char16_t* text;
    const char16_t* hex;
    const char16_t* number;
    Integer next;  // position after the read
  } rows[] = {
      {u"$1F+", u"$", u"$1F", 4},         {u"0x1F+", u"0x", u"$1F", 5},      {u"12.5e-3;", u"$", u"12.5e-3", 8},
      {u"12e;", u"$", u"12", 3},          {u"1..5", u"$", u"1", 2},          {u"3.x", u"$", u"3", 2},
      {u"  42", u"$", u"42", 5},          {u"$G", u"$", u"", 1},             {u"abc", u"$", u"", 1},
      {u"7E+2", u"$", u"7E+2", 5},
  };
  for (const Row& r : rows) {
    TsxParser p;
    p.SetHexSequence(r.hex);
    p.SetText(r.text);
    EXPECT_EQ(p.GetNumber(), r.number) << String(r.text).size();
    EXPECT_EQ(p.Position(), r.next);
  }
}

TEST(ScriptScanner, Strings) {
  struct Row {
    const char16_t* text;
    bool spec;
    const char16_t* quotes;
    const char16_t* result;
  } rows[] = {
      {u"'it''s'", false, u"'", u"'it's'"},
      {u"'a'#13#10'b'", false, u"'", u"'a\r\nb'"},
      {u"#$41#66", false, u"'", u"'AB'"},
      {u"\"x\\ny\"", true, u"\"", u"'x\ny'"},
      {u"\"q\\\"\\\\\\x41\\xZ\"", true, u"\"", u"'q\"\\AZ'"},
      {u"\"a\"\"b\"", true, u"\"", u"'ab'"},
      {u"'tab\there'", false, u"'", u"'tab\there'"},
      {u"#", false, u"'", u""},
      {u"'open\nline'", false, u"'", u""},
  };
  for (const Row& r : rows) {
    TsxParser p;
    p.SetSpecStrChar(r.spec);
    p.SetStringQuotes(r.quotes);
    p.SetText(r.text);
    EXPECT_EQ(p.GetString(), r.result) << String(r.text).size();
    if (String(r.result).empty()) {
      EXPECT_EQ(p.Position(), 1);
    }
  }
  TsxParser p;
  p.SetText(u"#99999999999");
  EXPECT_THROW(p.GetString(), EConvertError);
  p.SetText(u"#65601");  // low 16 bits
  EXPECT_EQ(p.GetString(), u"'A'");
}

TEST(ScriptScanner, PunctuationAndBracketedText) {
  TsxParser p;
  p.SetText(u":= a");
  EXPECT_EQ(p.GetChar(), u":");
  EXPECT_EQ(p.GetChar(), u"=");
  EXPECT_EQ(p.GetChar(), u"");  // a blank is no punctuation and is not skipped
  p.SetText(u"a[<b>] '>' \">\" ] rest");
  EXPECT_EQ(p.GetRptString(), u"a[<b>] '>' \">\" ");
  EXPECT_EQ(p.GetChar(), u"]");
  p.SetText(u"never closed");
  EXPECT_EQ(p.GetRptString(), u"never closed");
}

TEST(ScriptScanner, Positions) {
  TsxParser p;
  p.SetText(u"ab\ncd\n\nx");
  struct Row {
    Integer pos;
    const char16_t* xy;
  } rows[] = {{1, u"1:1"}, {3, u"1:3"}, {4, u"2:1"}, {6, u"2:3"}, {7, u"3:1"}, {8, u"4:1"}};
  for (const Row& r : rows) {
    p.SetPosition(r.pos);
    EXPECT_EQ(p.GetXYPosition(), r.xy) << r.pos;
  }
  EXPECT_EQ(p.GetPlainPosition(1, 1), 1);
  EXPECT_EQ(p.GetPlainPosition(2, 2), 5);
  EXPECT_EQ(p.GetPlainPosition(1, 4), 8);
  EXPECT_EQ(p.GetPlainPosition(1, 5), -1);
  EXPECT_EQ(p.GetPlainPosition(1, 0), -1);
}

TEST(ScriptScanner, ClearKeepsCaseCommentLine2AndUseY) {
  TsxParser p;
  p.SetCaseSensitive(true);
  p.SetCommentLine2(u"'");
  p.SetCommentLine1(u"#");
  p.SetHexSequence(u"&H");
  p.ConstructCharset(u"a");
  p.SetSpecStrChar(true);
  p.Keywords()->Add(u"if");
  p.Clear();
  EXPECT_TRUE(p.CaseSensitive());
  EXPECT_EQ(p.CommentLine2(), u"'");
  EXPECT_EQ(p.CommentLine1(), u"//");
  EXPECT_EQ(p.HexSequence(), u"$");
  EXPECT_EQ(p.CommentBlock1(), u"{,}");
  EXPECT_FALSE(p.SpecStrChar());
  EXPECT_EQ(p.Keywords()->Count(), 0);
  p.SetText(u"' basic comment\nZ9");
  EXPECT_EQ(p.GetIdent(), u"Z9");
}

}  // namespace

namespace {

// Rules of the scanner the other tables do not reach, and positions and settings at their
// extremes: a comment marker at the very last character, a scale factor left incomplete,
// code 127 starting an identifier, a character code past 32 bits in an escape, positions
// outside the text, empty markers, a charset naming the terminator.
TEST(ScriptScanner, EdgesOfTheRules) {
  {
    TsxParser p;  // a "{" on the last character is no comment
    p.SetText(u"x {");
    EXPECT_EQ(p.GetIdent(), u"x");
    p.SkipSpaces();
    EXPECT_EQ(p.GetChar(), u"{");
    p.SetText(u"x //");  // but "//" starting before it is
    EXPECT_EQ(p.GetIdent(), u"x");
    p.SkipSpaces();
    EXPECT_EQ(p.Position(), 5);
  }
  {
    TsxParser p;
    p.SetText(u"1.5E+ 2.e1 7.");
    EXPECT_EQ(p.GetNumber(), u"1.5");  // an incomplete scale factor is left
    EXPECT_EQ(p.GetIdent(), u"E");
    EXPECT_EQ(p.GetChar(), u"+");
    EXPECT_EQ(p.GetNumber(), u"2");  // no digit after the point: an integer
    EXPECT_EQ(p.GetChar(), u".");
    EXPECT_EQ(p.GetIdent(), u"e1");
    EXPECT_EQ(p.GetNumber(), u"7");
    EXPECT_EQ(p.GetChar(), u".");
  }
  {
    TsxParser p;
    p.SetText(String(u"\x7F") + u"a1 \x80");
    EXPECT_EQ(p.GetIdent(), String(u"\x7F") + u"a1");
    EXPECT_EQ(p.GetIdent(), u"\x80");
  }
  {
    TsxParser p;
    p.SetSpecStrChar(true);
    p.SetText(u"'\\x41\\x1F600'");
    EXPECT_EQ(p.GetString(), u"'A\xF600'");  // the low 16 bits of the code
    p.SetText(u"'\\xFFFFFFFFFF'");
    EXPECT_THROW(p.GetString(), EConvertError);
    p.SetText(u"'ab\\");  // a backslash at the end leaves the string open
    EXPECT_EQ(p.GetString(), u"");
    EXPECT_EQ(p.Position(), 1);
  }
  {
    TsxParser p;
    p.SetText(u"ab\ncd");
    for (Integer pos : {0, 6, 7, 2147483647}) {
      p.SetPosition(pos);
      p.GetXYPosition();
      const String ident = p.GetIdent();
      if (pos > 5) EXPECT_EQ(ident, u"") << pos;  // past the text nothing is read
    }
    EXPECT_EQ(p.GetPlainPosition(-2147483647 - 1, 1), -2147483647 - 1);
    EXPECT_EQ(p.GetPlainPosition(1, 2147483647), -1);
    EXPECT_EQ(p.GetPlainPosition(1, -2147483647 - 1), -1);
  }
  {
    TsxParser p;
    p.SetCommentLine1(u"");
    p.SetCommentBlock1(u"");
    p.SetCommentBlock2(u"(*");  // no closing marker
    p.SetText(u"  a (* b");
    EXPECT_EQ(p.GetIdent(), u"a");
    p.ConstructCharset(String(u"a") + u'\x100');  // the low byte of U+0100 is the terminator's
    p.SetText(u"aaa");
    EXPECT_EQ(p.GetIdent(), u"aaa");
    EXPECT_EQ(p.Position(), 4);
  }
}

}  // namespace
