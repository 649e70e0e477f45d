/*
 * Tests the helpers of a numeric edit field: two that correct a single typed key and two that edit
 * a whole text. The key functions change the character through a reference, so each loop first
 * copies the case into a fresh variable. The text functions return their result, and the tests
 * compare it whole.
 */
#include "nx/zud/numbers/uNumEditFunc.h"

#include <gtest/gtest.h>

TEST(CFxNumEditKeyFunc, CzechTopRowBecomesDigits) {
  // The position in this string is the digit expected: é at 0 becomes 0, + at 1 becomes 1 and í at
  // 9 becomes 9.
  const String row = u"é+ěščřžýáí";
  for (int i = 0; i < 10; ++i) {
    WideChar key = row[static_cast<size_t>(i)];
    CFxNumEditKeyFunc::CorrectCzechCharAsNumber(key);
    EXPECT_EQ(key, static_cast<WideChar>(u'0' + i)) << i;
  }
  // Other keys, capitals included, stay.
  for (WideChar other : {u'É', u'Ě', u'Í', u'Ř', u'a', u'0', u'5', u'9', u'-', u'.', u'=', u'\0', u'\xFFFF', u'\xD83D'}) {
    WideChar key = other;
    CFxNumEditKeyFunc::CorrectCzechCharAsNumber(key);
    EXPECT_EQ(key, other);
  }
}

// A typed point or comma turns into the separator of the settings passed in; a digit or a minus
// passes unchanged. Even a NUL separator is put in as it is.
TEST(CFxNumEditKeyFunc, DecimalSeparatorFollowsTheSettings) {
  struct Case {
    WideChar separator, typed, expected;
  } cases[] = {
      {u',', u'.', u','}, {u',', u',', u','}, {u'.', u',', u'.'}, {u'.', u'.', u'.'}, {u',', u'5', u'5'},
      {u',', u'-', u'-'},
      // A separator other than the two typed ones: both become it.
      {u'\x00B7', u'.', u'\x00B7'}, {u'\x00B7', u',', u'\x00B7'}, {u'\x00B7', u'\x00B7', u'\x00B7'},
      {u'\0', u'.', u'\0'},
  };
  for (const Case& c : cases) {
    TFormatSettings fs;
    fs.DecimalSeparator = c.separator;
    WideChar key = c.typed;
    CFxNumEditKeyFunc::CorrectDecimalSeparator(key, fs);
    EXPECT_EQ(key, c.expected) << char(c.separator) << " " << char(c.typed);
  }
}

// An empty search text returns the input unchanged, although it could be said to occur at every
// position. Matches are taken left to right without overlap, so "aaaa" with "aa" replaced by "a"
// gives "aa".
TEST(NumEditTextFunctions, ReplaceAllOccurrences) {
  struct Case {
    String text, sub, replacement, expected;
  } cases[] = {
      {u"1.000.5", u".", u"", u"10005"},
      {u"1.2.3", u".", u"..", u"1..2..3"},  // the replacement is not searched again
      {u"aaaa", u"aa", u"a", u"aa"},        // non-overlapping, left to right
      {u"abc", u"", u"x", u"abc"},
      {u"", u".", u",", u""},
      {u"1,5", u",", u".", u"1.5"},
      {u"xyz", u"xyz", u"", u""},
      {u"aaa", u"a", u"aa", u"aaaaaa"},
      {u"ab", u"abc", u"", u"ab"},      // longer than the text
      {u"1.5.", u".", u",", u"1,5,"},  // at the very end
      {u"\U0001F600.\U0001F600", u".", u"", u"\U0001F600\U0001F600"},
      {u"1\x00A0" u"000", u"\x00A0", u"", u"1000"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceAllOccurrences(c.text, c.sub, c.replacement), c.expected);
}

TEST(NumEditTextFunctions, DeleteAllChars) {
  EXPECT_EQ(DeleteAllChars(u"1 000 000", u' '), u"1000000");
  EXPECT_EQ(DeleteAllChars(u"   ", u' '), u"");
  EXPECT_EQ(DeleteAllChars(u"abc", u' '), u"abc");
  EXPECT_EQ(DeleteAllChars(u"", u' '), u"");
  EXPECT_EQ(DeleteAllChars(u" 1 2 ", u' '), u"12");
  EXPECT_EQ(DeleteAllChars(u"1\x00A0" u"000\x00A0" u"000", u'\x00A0'), u"1000000");
  // The explicit length keeps both NUL characters in the text; built from the bare literal it
  // would end at the first one.
  EXPECT_EQ(DeleteAllChars(String(u"a\0b\0", 4), u'\0'), u"ab");
}

// Long texts come out whole and in one pass; the match is exact (case and accents count).
TEST(NumEditTextFunctions, LongTextsAndExactMatches) {
  const size_t n = 200000;
  // Each point becomes two, so a search that looked at its own replacement again would never
  // finish.
  EXPECT_EQ(ReplaceAllOccurrences(String(n, u'.'), u".", u".."), String(2 * n, u'.'));
  EXPECT_EQ(ReplaceAllOccurrences(String(n, u'.'), u".", u""), u"");
  String grouped, plain;
  // Both strings grow in the same step, so plain is always grouped without its points.
  for (int i = 0; i < 50000; ++i) grouped += u"1.000", plain += u"1000";
  EXPECT_EQ(ReplaceAllOccurrences(grouped, u".", u""), plain);
  EXPECT_EQ(DeleteAllChars(String(n, u' ') + u"1" + String(n, u' '), u' '), u"1");
  // Case and accents both tell characters apart: removing "e" leaves é, and replacing č leaves Č.
  struct Case {
    String text, sub, replacement, expected;
  } cases[] = {
      {u"Aa", u"a", u"", u"A"},
      {u"Čč", u"č", u"c", u"Čc"},
      {u"e\x00E9", u"e", u"", u"\x00E9"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceAllOccurrences(c.text, c.sub, c.replacement), c.expected);
  EXPECT_EQ(DeleteAllChars(u"Čč", u'č'), u"Č");
}
