/*
 * Checks ASCII-only lower-casing of code page strings, the default code page, and the one-letter
 * text form of booleans.
 */
#include "nx/zud/iAnsiStrings.h"

#include <gtest/gtest.h>

#include "nx/zud/iZUDBools.h"
#include "platform/CodePages.h"

namespace {

TEST(ZUDAnsiStringTest, LowerCaseTouchesOnlyAsciiLetters) {
  AnsiString text = StringToCodePage(u"ŽLUTÝ kůň", NxAnsiCodePage);
  AnsiString lower = ZUDAnsiString::LowerCase(text);
  EXPECT_EQ(CodePageToString(lower, NxAnsiCodePage), u"ŽlutÝ kůň");
  EXPECT_EQ(ZUDAnsiString::LowerCase(""), "");
  // The characters next to A, Z and a sit beside the letters to catch a range that is off by one.
  EXPECT_EQ(ZUDAnsiString::LowerCase("AZ@[`az"), "az@[`az");
}

TEST(ZUDAnsiStringTest, DefaultCodePageIs1250) {
  EXPECT_EQ(StringToCodePage(u"č", CP_ACP), "\xE8");
  EXPECT_EQ(StringToCodePage(u"č", NxAnsiCodePage), "\xE8");
}

TEST(ZUDBoolTest, TextBooleans) {
  EXPECT_EQ(ZUDBool::ToStr(true), u"A");
  EXPECT_EQ(ZUDBool::ToStr(false), u"N");
  struct {
    const char16_t* text;
    bool expected;
  } cases[] = {{u"A", true}, {u"a", true}, {u"N", false}, {u"", false}, {u"Ano", false}, {u" A", false}, {u"1", false}};
  // Only "A" in either case reads as true; other text, even with a leading space, gives false
  // without an error.
  for (const auto& c : cases) EXPECT_EQ(ZUDBool::ToBool(c.text), c.expected) << ::testing::PrintToString(String(c.text));
}

}  // namespace
