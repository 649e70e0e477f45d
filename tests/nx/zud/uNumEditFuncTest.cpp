/*
 * Checks the helpers that correct typed keys and clean up text for number input. The key functions
 * change the character in place through a reference, so each case works on a copy and compares it
 * afterwards. The text functions return a new string.
 */
#include "nx/zud/uNumEditFunc.h"

#include <gtest/gtest.h>

TEST(CFxNumEditKeyFunc, CzechTopRowBecomesDigits) {
  // The position in this string is the digit expected: 'é' at index 0 becomes '0', '+' at index 1
  // becomes '1'.
  const String row = u"é+ěščřžýáí";
  for (int i = 0; i < 10; ++i) {
    WideChar key = row[static_cast<size_t>(i)];
    CFxNumEditKeyFunc::CorrectCzechCharAsNumber(key);
    EXPECT_EQ(key, static_cast<WideChar>(u'0' + i)) << i;
  }
  // Other keys, capitals included, stay.
  for (WideChar other : {u'É', u'Ě', u'a', u'5', u'-', u'.'}) {
    WideChar key = other;
    CFxNumEditKeyFunc::CorrectCzechCharAsNumber(key);
    EXPECT_EQ(key, other);
  }
}

TEST(CFxNumEditKeyFunc, DecimalSeparatorFollowsTheSettings) {
  struct Case {
    WideChar separator, typed, expected;
  } cases[] = {
      {u',', u'.', u','}, {u',', u',', u','}, {u'.', u',', u'.'}, {u'.', u'.', u'.'}, {u',', u'5', u'5'},
      {u',', u'-', u'-'},
  };
  for (const Case& c : cases) {
    TFormatSettings fs;
    // Either '.' or ',' turns into the separator set here; other keys pass unchanged.
    fs.DecimalSeparator = c.separator;
    WideChar key = c.typed;
    CFxNumEditKeyFunc::CorrectDecimalSeparator(key, fs);
    EXPECT_EQ(key, c.expected) << char(c.separator) << " " << char(c.typed);
  }
}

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
  };
  // In "aaaa" the matches start at 0 and 2 and each leaves one 'a', giving "aa". An empty search
  // text changes nothing.
  for (const Case& c : cases) EXPECT_EQ(ReplaceAllOccurrences(c.text, c.sub, c.replacement), c.expected);
}

TEST(NumEditTextFunctions, DeleteAllChars) {
  EXPECT_EQ(DeleteAllChars(u"1 000 000", u' '), u"1000000");
  EXPECT_EQ(DeleteAllChars(u"   ", u' '), u"");
  EXPECT_EQ(DeleteAllChars(u"abc", u' '), u"abc");
}
