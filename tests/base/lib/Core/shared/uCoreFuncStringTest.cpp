/*
 * Checks the text routines of CFxString and some free functions beside it. The first tests are
 * short worked examples, and one runs through all 16-bit code units to see which are removed. The
 * last test builds random texts from a small pool of awkward characters and compares each routine
 * with a plain loop written from its rule. Positions are 1-based, with 0 for "not found".
 */
#include "base/lib/Core/shared/uCoreFunc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include <unicode/uchar.h>

TEST(CFxString, AppendAndPrepend) {
  // Append changes its first argument and also returns the new text, so both are checked. The
  // separator goes in when both sides have text: an empty target takes the addition bare, and an
  // empty addition changes nothing.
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
  // The signs are compared exactly, so the functions must return -1, 0 or 1 and not just some
  // negative or positive number.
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

  // Case is ignored but accents are not, unlike the token search in the next test, which ignores
  // both.
  EXPECT_TRUE(CFxString::AnsiSame(u"ŽLUŤOUČKÝ KÔŇ", u"žluťoučký kôň"));
  EXPECT_FALSE(CFxString::AnsiSame(u"kôň", u"kon"));
  EXPECT_FALSE(CFxString::AnsiSame(u"ab", u"abc"));
  EXPECT_EQ(CFxString::Upper(u"štúdio ďaleko"), u"ŠTÚDIO ĎALEKO");
  EXPECT_EQ(CFxString::Lower(u"ŠTÚDIO ĎALEKO"), u"štúdio ďaleko");
}

TEST(CFxString, SearchTokensIgnoresCaseAndDiacritics) {
  // The first text is split at blanks and each piece must occur somewhere in the second, even
  // inside a word: "CESTOV" is found in "Cestovný". With no pieces at all the answer is true.
  EXPECT_TRUE(CFxString::AnsiSearchTokensInText(u"CESTOV  úver", u"Cestovný úverový účet"));
  EXPECT_FALSE(CFxString::AnsiSearchTokensInText(u"cesta karta", u"Cestovný úverový účet"));
  EXPECT_TRUE(CFxString::AnsiSearchTokensInText(u"   ", u"anything"));
  EXPECT_TRUE(CFxString::AnsiSearchTokensInText(u"ÚČET", u"Cestovný úverový účet"));
}

TEST(CFxString, PiecesAndPositions) {
  // The second argument is a set of characters. The cut falls at whichever comes first in the
  // text, here the semicolon, though the comma is listed first.
  EXPECT_EQ(CFxString::GetBefore(u"ab;cd,ef", u",;"), u"ab");
  EXPECT_EQ(CFxString::GetBefore(u"abc", u";"), u"abc");
  EXPECT_EQ(CFxString::GetBefore(u"xyAbc", u"a"), u"xy");  // found without regard to case
  EXPECT_EQ(CFxString::PosRight(u"ab", u"xabyab"), 5);
  EXPECT_EQ(CFxString::PosRight(u"zz", u"xabyab"), 0);
  EXPECT_EQ(CFxString::PosRight(u"", u"xab"), 0);
  EXPECT_EQ(CFxString::PosRight(u"a", u""), 0);
  // Each unwanted character is replaced by the whole third text, so an empty one deletes it.
  EXPECT_EQ(CFxString::ExcludeChars(u"a/b\\c", u"/\\", u"--"), u"a--b--c");
  EXPECT_EQ(CFxString::ExcludeChars(u"a/b\\c", u"/\\", u""), u"abc");
  // Whatever break the input uses, lines come out ended by CR LF, the last one included.
  EXPECT_EQ(CFxString::IndentLines(u"a\r\nb", u"  "), u"  a\r\n  b\r\n");
  EXPECT_EQ(CFxString::IndentLines(u"a\rb\nc", u"> "), u"> a\r\n> b\r\n> c\r\n");
  EXPECT_EQ(CFxString::IndentLines(u"", u"  "), u"");
  // A last line break ends the last line and adds none; LF then CR are two breaks.
  EXPECT_EQ(CFxString::IndentLines(u"a\r\n", u">"), u">a\r\n");
  EXPECT_EQ(CFxString::IndentLines(u"\r\na", u">"), u">\r\n>a\r\n");
  EXPECT_EQ(CFxString::IndentLines(u"a\n\rb", u">"), u">a\r\n>\r\n>b\r\n");
  EXPECT_EQ(CFxString::PosRight(u"aa", u"aaa"), 2);  // the rightmost start, overlapping
  EXPECT_EQ(CFxString::PosRight(u"abcd", u"abc"), 0);
  EXPECT_TRUE(CFxString::IsBlank(u" \t\r\n"));
  EXPECT_FALSE(CFxString::IsBlank(u" x "));
}

TEST(CFxString, TokensToList) {
  TStringList list;
  list.Add(u"old");
  // Empty tokens between or around separators are dropped. The last argument clears the list
  // first, which is why "old" is gone; with false the next call adds to what is there.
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
    // rfind with start 0 can match at the beginning alone, so this tests that the message starts
    // with the text.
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
  // The counter is wider than 16 bits, since a char16_t would wrap from 0xFFFF to 0 and the loop
  // would not end.
  for (uint32_t u = 0; u <= 0xFFFF; ++u) {
    all.push_back(static_cast<char16_t>(u));
    if (!banned(static_cast<char16_t>(u))) kept.push_back(static_cast<char16_t>(u));
  }
  // Checks the lambda itself: 32 controls less 2, plus 5 C1 controls, plus 2 noncharacters make
  // 37.
  EXPECT_EQ(all.size() - kept.size(), 37u);
  EXPECT_TRUE(CFxString::RemoveXmlBannedChars(all) == kept);
}

// The string routines with rules of their own over random texts of separators, case
// pairs, Slovak letters, surrogates and line breaks, against readings written from the
// rules.
TEST(CFxString, RoutinesAgainstReferenceReadings) {
  // Picking single units from the pool splits the emoji's surrogate pair, so lone halves turn up.
  // The null character is given in a list because a null-terminated literal cannot carry one.
  const String pool = String(u"aAbB;,\\ \t\r\n\u017E\u017D\u00E1\u00C1\U0001F600\u0081\u0098\u001F") +
                      String{char16_t(0xDC00), u'\0'};
  const unsigned seed = 1162;
  std::mt19937 rnd(seed);
  auto text = [&](size_t most) {
    String s;
    for (size_t n = rnd() % most; n > 0; --n) s += pool[rnd() % pool.size()];
    return s;
  };
  auto blank = [](const String& s) {
    return std::all_of(s.begin(), s.end(), [](char16_t c) { return c <= u' '; });
  };
  auto lower = [](char16_t c) { return u_tolower(c); };
  for (int round = 0; round < 4000; ++round) {
    SCOPED_TRACE(testing::Message() << "seed " << seed << ", round " << round);
    // Eight of the rounds use a text of up to 1999 units. The others stay below 12, so that
    // matches, empty texts and edge positions come up often.
    const String s = text(round % 500 == 0 ? 2000 : 12), t = text(4), u = text(3);
    const std::string shown = StringToUtf8(s + u" | " + t + u" | " + u);

    String translated;
    for (char16_t c : s) {
      // find gives the first place of the character in t. A place beyond the end of u means the
      // character is dropped.
      const size_t k = t.find(c);
      translated += k == String::npos ? String(1, c) : k < u.size() ? String(1, u[k]) : String();
    }
    EXPECT_EQ(TranslateChars(s, t, u), translated) << shown;

    String excluded;
    for (char16_t c : s) excluded += t.find(c) == String::npos ? String(1, c) : u;
    EXPECT_EQ(CFxString::ExcludeChars(s, t, u), excluded) << shown;

    Integer right = 0;
    // An empty search text is set apart because rfind would find it at the end, while the expected
    // answer is 0.
    if (!t.empty())
      for (size_t at = s.rfind(t); at != String::npos; at = String::npos) right = Integer(at) + 1;
    EXPECT_EQ(CFxString::PosRight(t, s), right) << shown;

    String before = s;
    // Cutting at one separator after another leaves the text before the earliest of them, whatever
    // their order.
    for (char16_t sep : t) {
      const auto at = std::find_if(before.begin(), before.end(),
                                   [&](char16_t c) { return lower(c) == lower(sep); });
      before.erase(at, before.end());
    }
    EXPECT_EQ(CFxString::GetBefore(s, t), before) << shown;

    const String sep = t.empty() ? String(u";") : t;
    Integer pos = 1;
    // s.size() + 2 calls are more than the text can have fields, so at least one call comes after
    // the last field. It must give an empty text and leave pos where it was.
    for (size_t at = 0, guard = 0; guard < s.size() + 2; ++guard) {
      const size_t hit = at <= s.size() ? s.find(sep, at) : String::npos;
      const size_t end = hit == String::npos ? s.size() : hit;
      const String field = at < s.size() ? String(TrimmedView(StringView(s).substr(at, end - at))) : String();
      ASSERT_EQ(NextDelimitedField(s, sep, pos), field) << shown;
      at = end + sep.size();
      ASSERT_EQ(pos, Integer(at) + 1) << shown;
      if (at > s.size() + sep.size()) break;
    }

    const bool space = rnd() % 2;
    EXPECT_EQ(AppendWithSeparator(s, t, u, space),
              s.empty() ? t : t.empty() ? s : s + u + (space ? u" " : u"") + t)
        << shown;

    const std::vector<String> parts = {s, t, u};
    String joined;
    // Blank parts are skipped and a slash is added unless the text already ends in one. A slash at
    // the start of a part is kept, so two can meet.
    for (const String& p : parts) {
      if (blank(p)) continue;
      if (!joined.empty() && joined.back() != u'/') joined += u'/';
      joined += p;
    }
    EXPECT_EQ(JoinPath(std::span<const String>(parts)), joined) << shown;
  }
}
