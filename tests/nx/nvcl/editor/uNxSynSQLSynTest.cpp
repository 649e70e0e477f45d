// The SQL colouring: each token's kind over a table of lines, comments carried over lines,
// doubled quotes kept inside strings, reserved words in any case.
#include "nx/nvcl/editor/uNxSynSQLSyn.h"

#include <gtest/gtest.h>

#include <string>

namespace nvcl_test {
namespace sql_syn_test {

using nx_nvcl::TNxSynSQLSyn;

// The tokens of a line as "text:kind" joined by spaces (kind = the attribute's first letter,
// Y for symbols).
std::string Tokens(const TNxSynSQLSyn& ASyn, const String& ALine, int AState, int* AEndState = nullptr) {
  std::vector<nx_widgets::TCodeToken> tokens;
  const int end = ASyn.ScanLine(ALine, AState, tokens);
  if (AEndState) *AEndState = end;
  std::string out;
  for (const auto& t : tokens) {
    if (!out.empty()) out += ' ';
    out += StringToUtf8(ALine.substr(static_cast<size_t>(t.Start), static_cast<size_t>(t.Length)));
    out += ':';
    out += t.Attri == ASyn.SymbolAttri() ? 'Y' : static_cast<char>(t.Attri->Name[0]);
  }
  return out;
}

TEST(NxSynSQLSyn, TokensOfLines) {
  const TNxSynSQLSyn syn;
  struct Case {
    const char16_t* Line;
    const char* Tokens;
  } cases[] = {
      {u"select ID, Name from T where X = :ID", "select:K ID:I ,:Y Name:I from:K T:I where:K X:I =:Y :ID:I"},
      {u"WHERE A='it''s' -- note", "WHERE:K A:I =:Y 'it''s':S -- note:C"},
      {u"\"Order\".\"Key\" > 1.5e3", "\"Order\":D .:Y \"Key\":D >:Y 1.5e3:N"},
      {u"x /* a */ y", "x:I /* a */:C y:I"},
      {u"'open", "'open:S"},
      {u"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Tokens(syn, c.Line, 0), c.Tokens) << StringToUtf8(c.Line);
}

TEST(NxSynSQLSyn, ABlockCommentRunsOverLines) {
  const TNxSynSQLSyn syn;
  int state = -1;
  EXPECT_EQ(Tokens(syn, u"SELECT /* one", 0, &state), "SELECT:K /* one:C");
  EXPECT_EQ(state, 1);
  EXPECT_EQ(Tokens(syn, u"two", state, &state), "two:C");
  EXPECT_EQ(state, 1);
  EXPECT_EQ(Tokens(syn, u"three */ FROM", state, &state), "three */:C FROM:K");
  EXPECT_EQ(state, 0);
}

TEST(NxSynSQLSyn, ReservedWordsInAnyCase) {
  EXPECT_TRUE(TNxSynSQLSyn::IsKeyword(u"select"));
  EXPECT_TRUE(TNxSynSQLSyn::IsKeyword(u"Order"));
  EXPECT_FALSE(TNxSynSQLSyn::IsKeyword(u"ORDERS"));
  EXPECT_FALSE(TNxSynSQLSyn::IsKeyword(u""));
}

}  // namespace sql_syn_test
}  // namespace nvcl_test
