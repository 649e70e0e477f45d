/*
 * Checks that lowercasing 8-bit strings changes only A to Z, that 8-bit text is stored in code
 * page 1250 by default, and that the text Booleans read only a lone "A" or "a" as true among the
 * samples.
 */
#include "nx/zud/text/iAnsiStrings.h"

#include <gtest/gtest.h>

#include "nx/zud/numbers/iZUDBools.h"

namespace {

TEST(ZUDAnsiStringTest, LowerCaseTouchesOnlyAsciiLetters) {
  AnsiString text = ZUDTypeCast::StringToNxAnsiString(u"ŽLUTÝ kůň");
  AnsiString lower = ZUDAnsiString::LowerCase(text);
  EXPECT_EQ(ZUDTypeCast::AnsiStringToString(lower), u"ŽlutÝ kůň");
  EXPECT_EQ(ZUDAnsiString::LowerCase(""), "");
  // The characters @ [ ` are direct neighbours of the letter ranges and catch a bound that is off
  // by one.
  EXPECT_EQ(ZUDAnsiString::LowerCase("AZ@[`az"), "az@[`az");
}

TEST(ZUDAnsiStringTest, DefaultCodePageIs1250) {
  EXPECT_EQ(ZUDTypeCast::StringToAnsiString(u"č"), "\xE8");
  EXPECT_EQ(ZUDTypeCast::StringToNxAnsiString(u"č"), "\xE8");
}

TEST(ZUDBoolTest, TextBooleans) {
  EXPECT_EQ(ZUDBool::ToStr(true), u"A");
  EXPECT_EQ(ZUDBool::ToStr(false), u"N");
  struct {
    const char16_t* text;
    bool expected;
  } cases[] = {{u"A", true}, {u"a", true}, {u"N", false}, {u"", false}, {u"Ano", false}, {u" A", false}, {u"1", false}};
  for (const auto& c : cases) EXPECT_EQ(ZUDBool::ToBool(c.text), c.expected) << ::testing::PrintToString(String(c.text));
}

}  // namespace
