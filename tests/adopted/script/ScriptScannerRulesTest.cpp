// The scanner's rules at their edges: comments against line ends, markers that share
// characters, numbers and strings that stop part-way, bracketed text and positions.
#include "adopted/script/sx_iparser.h"
#include "platform/runtime/SysUtils.h"

#include <gtest/gtest.h>

namespace {

TEST(ScriptScannerRules, CommentsAndLineEnds) {
  TsxParser p;
  // A line comment after code leaves the carriage return as the line's end token.
  p.SetSkipEOL(false);
  p.SetText(u"a // c\r\nb");
  EXPECT_EQ(p.GetIdent(), u"a");
  EXPECT_TRUE(p.GetEOL());
  EXPECT_EQ(p.GetIdent(), u"b");
  // One that starts a line (after a line feed) swallows it.
  p.SetText(u"a\n// c\r\nb");
  EXPECT_EQ(p.GetIdent(), u"a");
  EXPECT_FALSE(p.GetEOL());
  EXPECT_EQ(p.GetIdent(), u"b");
  // A continuation character joins the next line.
  p.SetSkiPChar(u"\\");
  p.SetText(u"a \\\r\n  b");
  EXPECT_EQ(p.GetIdent(), u"a");
  EXPECT_FALSE(p.GetEOL());
  EXPECT_EQ(p.GetIdent(), u"b");

  TsxParser q;
  // The closing marker is skipped over before it is searched: "(*)" does not close.
  q.SetText(u"(*)abc*)x");
  EXPECT_EQ(q.GetIdent(), u"x");
  q.SetText(u"(**)y");
  EXPECT_EQ(q.GetIdent(), u"y");
  // A marker on the last character is no comment.
  q.SetText(u"  {");
  EXPECT_EQ(q.GetIdent(), u"");
  EXPECT_EQ(q.GetChar(), u"{");
  // Clear keeps the case rule and the second line marker.
  q.SetCaseSensitive(true);
  q.SetCommentLine2(u"#");
  q.SetHexSequence(u"0x");
  q.Clear();
  EXPECT_TRUE(q.CaseSensitive());
  EXPECT_EQ(q.CommentLine2(), u"#");
  EXPECT_EQ(q.HexSequence(), u"$");
  q.SetText(u"# x\nz");
  EXPECT_EQ(q.GetIdent(), u"z");
}

TEST(ScriptScannerRules, Numbers) {
  struct Case {
    const char16_t* hex;
    const char16_t* text;
    const char16_t* number;
    Integer position;  // after the read
  };
  const Case cases[] = {
      {u"$", u"$1F", u"$1F", 4},       {u"0x", u"0x1f+", u"$1f", 5},   {u"$", u"1.5e+3;", u"1.5e+3", 7},
      {u"$", u"1e;", u"1", 2},         {u"$", u"1e+;", u"1", 2},       {u"$", u"1..2", u"1", 2},
      {u"$", u"1.x", u"1", 2},         {u"$", u"$G", u"", 1},          {u"$", u"x1", u"", 1},
      {u"$", u"12.5E-2x", u"12.5E-2", 8}, {u"&H", u"&HFF", u"$FF", 5}, {u"$", u"  7", u"7", 4},
  };
  for (const Case& c : cases) {
    TsxParser p;
    p.SetHexSequence(c.hex);
    p.SetText(c.text);
    EXPECT_EQ(p.GetNumber(), c.number) << StringToUtf8(c.text);
    EXPECT_EQ(p.Position(), c.position) << StringToUtf8(c.text);
  }
}

TEST(ScriptScannerRules, Strings) {
  struct Case {
    bool spec;
    const char16_t* quotes;
    const char16_t* text;
    String result;
  };
  const Case cases[] = {
      {false, u"'", u"'it''s'", u"'it's'"},
      {false, u"'", u"'a'#65'b'", u"'aAb'"},
      {false, u"'", u"#$41#66", u"'AB'"},
      {false, u"'", u"#65601", u"'A'"},  // the low 16 bits
      {false, u"'", u"#", u""},
      {false, u"'", u"'a\tb'", u"'a\tb'"},
      {false, u"'", u"'abc\r\n'", u""},
      {false, u"\"", u"\"ab\"", u"'ab'"},
      {true, u"'", u"'a\\nb\\rc'", String(u"'a\nb\rc'")},
      {true, u"'", u"'\\x41\\X42'", u"'AB'"},
      {true, u"'", u"'\\xZ'", u"'Z'"},
      {true, u"'", u"'\\\\'", u"'\\'"},
      {true, u"'", u"'\\''", u"'''"},
      {true, u"'", u"'a''b'", u"'ab'"},
      {true, u"'", u"'\\N'", String(u"'\n'")},
  };
  for (const Case& c : cases) {
    TsxParser p;
    p.SetSpecStrChar(c.spec);
    p.SetStringQuotes(c.quotes);
    p.SetText(c.text);
    EXPECT_EQ(p.GetString(), c.result) << StringToUtf8(c.text);
    if (c.result.empty()) EXPECT_EQ(p.Position(), 1) << StringToUtf8(c.text);
  }
  TsxParser p;
  p.SetText(u"#99999999999");
  EXPECT_ANY_THROW(p.GetString());
}

TEST(ScriptScannerRules, BracketedTextAndPositions) {
  TsxParser p;
  p.SetText(u"a[b]c>rest");
  EXPECT_EQ(p.GetRptString(), u"a[b]c");
  EXPECT_EQ(p.Position(), 6);
  p.SetText(u"'>'x\">'\"y>z");
  EXPECT_EQ(p.GetRptString(), u"'>'x\">'\"y");
  p.SetText(u"x<y>z");
  EXPECT_EQ(p.GetRptString(), u"x<y>z");
  EXPECT_EQ(p.Position(), 6);

  p.SetText(u"ab\ncd\n\nx");
  const std::pair<Integer, const char16_t*> xy[] = {{1, u"1:1"}, {3, u"1:3"}, {4, u"2:1"}, {6, u"2:3"}, {7, u"3:1"}, {8, u"4:1"}};
  for (const auto& c : xy) {
    p.SetPosition(c.first);
    EXPECT_EQ(p.GetXYPosition(), c.second) << c.first;
  }
  EXPECT_EQ(p.GetPlainPosition(1, 1), 1);
  EXPECT_EQ(p.GetPlainPosition(2, 2), 5);
  EXPECT_EQ(p.GetPlainPosition(1, 4), 8);
  EXPECT_EQ(p.GetPlainPosition(1, 5), -1);
  EXPECT_EQ(p.GetPlainPosition(1, 0), -1);
  EXPECT_EQ(p.GetPlainPosition(1, -2147483647 - 1), -1);
}

}  // namespace
