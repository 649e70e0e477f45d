#include "base/lib/Core/shared/uCoreFunc.h"

#include <gtest/gtest.h>

TEST(CFxString, AppendAndPrepend) {
  String to = u"a";
  EXPECT_EQ(CFxString::Append(to, u"b", u", "), u"a, b");
  EXPECT_EQ(to, u"a, b");
  to.clear();
  CFxString::Append(to, u"b", u", ");
  EXPECT_EQ(to, u"b");
  CFxString::Append(to, u"", u", ");
  EXPECT_EQ(to, u"b");
  to = u"x";
  EXPECT_EQ(CFxString::PrependLines(to, u"y"), u"y\r\nx");
  EXPECT_EQ(to, u"y\r\nx");
  to = u"x";
  CFxString::AppendLines(to, u"z");
  EXPECT_EQ(to, u"x\r\nz");
  to.clear();
  CFxString::Prepend(to, u"y", u";");
  EXPECT_EQ(to, u"y");
}

TEST(CFxString, SlovakComparisons) {
  struct Order {
    const char16_t *a, *b;
    Integer str, text;  // expected signs with the Slovak collation
  };
  for (const Order& o : {
           Order{u"cesta", u"čaj", -1, -1},       // c before č
           Order{u"hora", u"chata", -1, -1},      // ch comes after h
           Order{u"chata", u"ihla", -1, -1},      // and before i
           Order{u"Žaba", u"žaba", 1, 0},         // case counts only for the Str form
           Order{u"účet", u"ucet", 1, 1},         // accents count in both
           Order{u"co-op", u"coop", -1, -1},      // a hyphen is a symbol
           Order{u"ľad", u"lad", 1, 1},
       }) {
    EXPECT_EQ(CFxString::AnsiCompareStrWithStringSort(o.a, o.b, true), o.str) << StringToUtf8(o.a);
    EXPECT_EQ(CFxString::AnsiCompareTextWithStringSort(o.a, o.b, true), o.text) << StringToUtf8(o.a);
  }
  // Without the locale "ch" is two letters.
  EXPECT_EQ(CFxString::AnsiCompareStrWithStringSort(u"hora", u"chata", false), 1);

  EXPECT_TRUE(CFxString::AnsiSame(u"ŽLUŤOUČKÝ KÔŇ", u"žluťoučký kôň"));
  EXPECT_FALSE(CFxString::AnsiSame(u"kôň", u"kon"));
  EXPECT_FALSE(CFxString::AnsiSame(u"ab", u"abc"));
  EXPECT_EQ(CFxString::Upper(u"štúdio ďaleko"), u"ŠTÚDIO ĎALEKO");
  EXPECT_EQ(CFxString::Lower(u"ŠTÚDIO ĎALEKO"), u"štúdio ďaleko");
}

TEST(CFxString, SearchTokensIgnoresCaseAndDiacritics) {
  EXPECT_TRUE(CFxString::AnsiSearchTokensInText(u"CESTOV  úver", u"Cestovný úverový účet"));
  EXPECT_FALSE(CFxString::AnsiSearchTokensInText(u"cesta karta", u"Cestovný úverový účet"));
  EXPECT_TRUE(CFxString::AnsiSearchTokensInText(u"   ", u"anything"));
  EXPECT_TRUE(CFxString::AnsiSearchTokensInText(u"ÚČET", u"Cestovný úverový účet"));
}

TEST(CFxString, PiecesAndPositions) {
  EXPECT_EQ(CFxString::GetBefore(u"ab;cd,ef", u",;"), u"ab");
  EXPECT_EQ(CFxString::GetBefore(u"abc", u";"), u"abc");
  EXPECT_EQ(CFxString::GetBefore(u"xyAbc", u"a"), u"xy");  // found without regard to case
  EXPECT_EQ(CFxString::PosRight(u"ab", u"xabyab"), 5);
  EXPECT_EQ(CFxString::PosRight(u"zz", u"xabyab"), 0);
  EXPECT_EQ(CFxString::PosRight(u"", u"xab"), 0);
  EXPECT_EQ(CFxString::PosRight(u"a", u""), 0);
  EXPECT_EQ(CFxString::ExcludeChars(u"a/b\\c", u"/\\", u"--"), u"a--b--c");
  EXPECT_EQ(CFxString::ExcludeChars(u"a/b\\c", u"/\\", u""), u"abc");
  EXPECT_EQ(CFxString::IndentLines(u"a\r\nb", u"  "), u"  a\r\n  b\r\n");
  EXPECT_EQ(CFxString::IndentLines(u"a\rb\nc", u"> "), u"> a\r\n> b\r\n> c\r\n");
  EXPECT_EQ(CFxString::IndentLines(u"", u"  "), u"");
  EXPECT_TRUE(CFxString::IsBlank(u" \t\r\n"));
  EXPECT_FALSE(CFxString::IsBlank(u" x "));
}

TEST(CFxString, TokensToList) {
  TStringList list;
  list.Add(u"old");
  CFxString::TokensToList(u";a;;b;", u";", &list, true);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0], u"a");
  EXPECT_EQ(list[1], u"b");
  CFxString::TokensToList(u"c", u";", &list, false);
  EXPECT_EQ(list.Count(), 3);
  try {
    CFxString::TokensToList(u"a", u";", nullptr, true);
    FAIL() << "no assertion for a nil list";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message().rfind(u"Assertion failure", 0), 0u);
  }
}

TEST(CFxString, RemoveXmlBannedCharsKeepsLineBreaks) {
  EXPECT_EQ(CFxString::RemoveXmlBannedChars(u"a\tb\r\nc\u0081d"), u"ab\r\ncd");
  // Exactly these go, every other unit stays where it was: the controls but line feed
  // and carriage return, five C1 controls (the undefined bytes of windows-1250) and the
  // two noncharacters that no XML document may hold.
  auto banned = [](char16_t c) {
    return (c < 32 && c != 10 && c != 13) || c == 0x81 || c == 0x83 || c == 0x88 || c == 0x90 || c == 0x98 ||
           c == 0xFFFE || c == 0xFFFF;
  };
  String all, kept;
  for (uint32_t u = 0; u <= 0xFFFF; ++u) {
    all.push_back(static_cast<char16_t>(u));
    if (!banned(static_cast<char16_t>(u))) kept.push_back(static_cast<char16_t>(u));
  }
  EXPECT_EQ(all.size() - kept.size(), 37u);
  EXPECT_TRUE(CFxString::RemoveXmlBannedChars(all) == kept);
}
