#include "adopted/nal/iNALStrings.h"

#include <gtest/gtest.h>

namespace {

TEST(NALToken, ItemsOfAMultiChoiceText) {
  TNxRegEx regEx;
  String text = u"'A, B', C";
  EXPECT_EQ(NALToken::GetTokenFromMultiChoiceText(text, regEx), u"A, B");
  EXPECT_EQ(text, u" C");
  EXPECT_EQ(NALToken::GetTokenFromMultiChoiceText(text, regEx), u"C");
  EXPECT_EQ(text, u"");
  text = u"'O''Neil' ,x y , '";
  EXPECT_EQ(NALToken::GetTokenFromMultiChoiceText(text, regEx), u"O'Neil");
  EXPECT_EQ(NALToken::GetTokenFromMultiChoiceText(text, regEx), u"x y ");
  EXPECT_EQ(text, u"");
  // A lone quote holds no item: nothing is taken. (A blank before it is an unquoted item.)
  text = u"'";
  EXPECT_EQ(NALToken::GetTokenFromMultiChoiceText(text, regEx), u"");
  EXPECT_EQ(text, u"'");
  text = u"  '";
  EXPECT_EQ(NALToken::GetTokenFromMultiChoiceText(text, regEx), u" ");
  EXPECT_EQ(text, u"");
}

TEST(NALToken, Compacting) {
  EXPECT_EQ(NALToken::CompactTokenedMultiChoiceString(u"'B', 'A', 'B'"), u"A; B(2)");
  EXPECT_EQ(NALToken::CompactTokenedMultiChoiceString(u"b, 'B', a, C, b"), u"a; b(3); C");
  EXPECT_EQ(NALToken::CompactTokenedMultiChoiceString(u"   "), u"");
  EXPECT_EQ(NALToken::CompactTokenedMultiChoiceString(u"A, '"), u"A");
  EXPECT_EQ(NALToken::CompactTokenedMultiChoiceString(u"'"), u"");
  // An unterminated quoted item of any length ends in time.
  EXPECT_NE(NALToken::CompactTokenedMultiChoiceString(u"x, '" + String(50000, u'a')).find(u"; x"), String::npos);
}

}  // namespace
