/*
 * Checks the functions that split delimited text into tokens and join tokens back, first on fixed
 * examples and then on random input. The takers cut a token off the string passed to them and
 * leave the rest in it, so the tests call them repeatedly and compare the token as well as the
 * remaining text. The random test recomputes the expected results with simple local code, keeping
 * its own copy of the text in step with the one under test.
 */
#include "nx/zud/text/iZUDToken.h"
#include "tests/support/Texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using nx_test::Items;

TEST(ZUDTokenTest, GetTokenSkipsEmptyTokens) {
  struct {
    const char16_t* text;
    const char16_t* separators;
    std::vector<String> tokens;  // successive results until the text is empty
  } cases[] = {
      {u",,a,,b,", u",", {u"a", u"b"}},
      {u"  x, y", u" ,", {u"x", u"y"}},
      {u"a; b", u";", {u"a", u" b"}},  // blanks that are no separators stay
      {u"one", u",", {u"one"}},
      {u",,,", u",", {u""}},
      {u"a|b;c", u";|", {u"a", u"b", u"c"}},
  };
  for (const auto& c : cases) {
    String s = c.text;
    // The loop ends only once GetToken has emptied the text, so ",,," still makes one call, which
    // strips the separators and yields a single empty token.
    std::vector<String> got;
    while (!s.empty()) got.push_back(ZUDToken::GetToken(s, c.separators));
    EXPECT_EQ(got, c.tokens) << ::testing::PrintToString(String(c.text));
  }
  String s = u",,a,,b,";
  EXPECT_EQ(ZUDToken::GetToken(s, u","), u"a");
  EXPECT_EQ(s, u"b,");
  EXPECT_EQ(ZUDToken::GetToken(s, u","), u"b");
  EXPECT_EQ(ZUDToken::GetToken(s, u","), u"");
  EXPECT_EQ(s, u"");
}

// With blanks kept, a token uses up one separator, so ",a," gives "" and "a" and then stops: the
// separator after "a" closes that token and starts no further one.
TEST(ZUDTokenTest, BooleanGetTokenWithAndWithoutBlanks) {
  struct {
    const char16_t* text;
    bool ignoreBlank;
    std::vector<String> tokens;  // the tokens yielded until the call returns false
  } cases[] = {
      {u"a,,b", false, {u"a", u"", u"b"}},
      {u",a,", false, {u"", u"a"}},
      {u"a,,b", true, {u"a", u"b"}},
      {u",a,", true, {u"a"}},
      {u"", false, {}},
      {u"", true, {}},
      {u",", false, {u""}},
      {u",,", true, {}},
  };
  for (const auto& c : cases) {
    // The token starts as junk so that a call returning true without setting it shows up as a
    // wrong entry.
    String s = c.text, token = u"junk";
    std::vector<String> got;
    int guard = 0;
    while (ZUDToken::GetToken(s, u",", token, c.ignoreBlank) && ++guard < 10) got.push_back(token);
    EXPECT_EQ(got, c.tokens) << ::testing::PrintToString(String(c.text)) << " ignoreBlank=" << c.ignoreBlank;
    EXPECT_EQ(s, u"");
  }
}

TEST(ZUDTokenTest, GetTokenRTakesFromTheBack) {
  // Trailing separators go first, then the token, then the separators before it: "a/b//" becomes
  // "a/b", gives "b" and leaves "a".
  String s = u"a/b//";
  EXPECT_EQ(ZUDToken::GetTokenR(s, u"/"), u"b");
  EXPECT_EQ(s, u"a");
  EXPECT_EQ(ZUDToken::GetTokenR(s, u"/"), u"a");
  EXPECT_EQ(s, u"");
  s = u"//x.y/z";
  EXPECT_EQ(ZUDToken::GetTokenR(s, u"./"), u"z");
  EXPECT_EQ(s, u"//x.y");
  EXPECT_EQ(ZUDToken::GetTokenR(s, u"./"), u"y");
  EXPECT_EQ(ZUDToken::GetTokenR(s, u"./"), u"x");
  EXPECT_EQ(s, u"");
  s = u"///";
  EXPECT_EQ(ZUDToken::GetTokenR(s, u"/"), u"");
  EXPECT_EQ(s, u"");
}

TEST(ZUDTokenTest, TokensToAndFromStringLists) {
  TStringList list;
  ZUDToken::TokenToStrings(u"a;;b", u';', &list, false);
  EXPECT_EQ(Items(list), (std::vector<String>{u"a", u"", u"b"}));
  // The list still holds three items here; getting two back shows that TokenToStrings replaces the
  // old contents.
  ZUDToken::TokenToStrings(u"a;;b", u';', &list, true);
  EXPECT_EQ(Items(list), (std::vector<String>{u"a", u"b"}));

  ZUDToken::TokenToStringsX(u" x, y ,", u", ", &list);
  EXPECT_EQ(Items(list), (std::vector<String>{u"x", u"y"}));
  // The false keeps the items already present, so "z" lands behind "x" and "y"; the next call
  // omits it and starts afresh.
  ZUDToken::TokenToStringsX(u"z", u",", &list, false);
  EXPECT_EQ(Items(list), (std::vector<String>{u"x", u"y", u"z"}));
  ZUDToken::TokenToStringsX(u",,", u",", &list);
  EXPECT_EQ(list.GetCount(), 0);

  list.Clear();
  for (const char16_t* s : {u"", u"a", u"", u"b"}) list.Add(s);
  // The first empty item leaves no trace because nothing has been joined yet, while the one
  // between "a" and "b" keeps its separator. Splitting the result therefore does not restore the
  // list.
  EXPECT_EQ(ZUDToken::TokenFromStrings(u',', &list), u"a,,b");
  EXPECT_EQ(ZUDToken::TokenFromStringsX(u" - ", &list), u"a -  - b");
  list.Add(u"");
  EXPECT_EQ(ZUDToken::TokenFromStrings(u',', &list), u"a,,b,");
  list.Clear();
  EXPECT_EQ(ZUDToken::TokenFromStrings(u',', &list), u"");
}

// Comma and semicolon both separate. The output is sorted and joined with "; ", and a count
// appears from two upwards, so three "b" and one "a" become "a; b(3)".
TEST(ZUDTokenTest, CompactTokenedStringCountsDistinctTokens) {
  struct {
    const char16_t* text;
    const char16_t* expected;
  } cases[] = {
      {u"b;a,b;b", u"a; b(3)"},
      {u"", u""},
      {u" \t ", u""},
      {u"a; a", u" a; a"},  // the blank belongs to the second token
      {u"x", u"x"},
      {u"c,b,a,c,a", u"a(2); b; c(2)"},
      {u"a;;;a,,", u"a(2)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ZUDToken::CompactTokenedString(c.text), c.expected) << ::testing::PrintToString(String(c.text));
}

// The three token takers and the join over random texts of separators, blanks, Slovak
// letters and surrogates, against readings written from their rules.
TEST(ZUDTokenTest, TakersAndJoinAgainstReference) {
  // Texts are drawn by UTF-16 unit, so surrogate pairs get split. The NUL comes from a braced list
  // because a literal would end there. The separator 0xDE00 is the low half of U+1F600 (0xD83D
  // 0xDE00), so a cut can fall inside a pair.
  const String pool = String(u"ab ;,/\u017E\U0001F600") + String{char16_t(0xD800), u'\0'};
  const String separatorPool = String(u";,/ \u017E") + String{char16_t(0xDE00), u'\0'};
  const unsigned seed = 1118;
  std::mt19937 rnd(seed);
  for (int round = 0; round < 3000; ++round) {
    SCOPED_TRACE(testing::Message() << "seed " << seed << ", round " << round);
    String text, seps;
    for (size_t n = rnd() % 14; n > 0; --n) text += pool[rnd() % pool.size()];
    for (size_t n = rnd() % 3; n > 0; --n) seps += separatorPool[rnd() % separatorPool.size()];
    auto isSep = [&](char16_t c) { return seps.find(c) != String::npos; };
    auto trimL = [&](String& s) {
      size_t k = 0;
      while (k < s.size() && isSep(s[k])) ++k;
      s.erase(0, k);
    };
    auto trimR = [&](String& s) {
      while (!s.empty() && isSep(s.back())) s.pop_back();
    };
    const std::string shown = StringToUtf8(text + u" | " + seps);

    // The string taker: leading separators go, the token runs to the next one.
    String ref = text, got = text;
    // A text has at most 13 units and a non-empty token removes at least one, so the limit of 40
    // never ends a matching run early.
    for (int guard = 0; guard < 40; ++guard) {
      trimL(ref);
      const size_t p = std::find_if(ref.begin(), ref.end(), isSep) - ref.begin();
      String token = ref.substr(0, p);
      ref.erase(0, p);
      trimL(ref);
      ASSERT_EQ(ZUDToken::GetToken(got, seps), token) << shown;
      ASSERT_EQ(got, ref) << shown;
      if (token.empty()) break;
    }

    // The Boolean taker, with and without blank tokens.
    for (bool ignoreBlank : {false, true}) {
      ref = text, got = text;
      for (int guard = 0; guard < 40; ++guard) {
        if (ignoreBlank) trimL(ref);
        const size_t p = std::find_if(ref.begin(), ref.end(), isSep) - ref.begin();
        // Both flags have to be read before the erase below, which changes the size they depend
        // on.
        const bool any = !ref.empty();
        const bool separated = p < ref.size();
        String token = ref.substr(0, p);
        ref.erase(0, p);
        if (separated) {
          if (ignoreBlank) trimL(ref);
          else ref.erase(0, 1);
        }
        String taken = u"?";
        ASSERT_EQ(ZUDToken::GetToken(got, seps, taken, ignoreBlank), any) << shown;
        if (!any) break;
        ASSERT_EQ(taken, token) << shown;
        ASSERT_EQ(got, ref) << shown;
      }
    }

    // From the back.
    ref = text, got = text;
    for (int guard = 0; guard < 40; ++guard) {
      trimR(ref);
      const auto last = std::find_if(ref.rbegin(), ref.rend(), isSep);
      // For "a/b" the reverse search stops at the slash and p is 2: the token is "b" and "a/"
      // remains for trimR. Without a separator p is 0 and the whole text is the token.
      const size_t p = ref.rend() - last;  // characters up to and including the separator
      String token = ref.substr(p);
      ref.erase(p);
      trimR(ref);
      ASSERT_EQ(ZUDToken::GetTokenR(got, seps), token) << shown;
      ASSERT_EQ(got, ref) << shown;
      if (token.empty()) break;
    }

    // The join: empty items at the start vanish without a separator.
    TStringList list;
    String joined;
    for (size_t n = rnd() % 5; n > 0; --n) {
      const String item = rnd() % 3 ? text.substr(0, rnd() % (text.size() + 1)) : String();
      list.Add(item);
      // The test is on the joined text, not the item's position: "", "", "a", "" with "," gives
      // "a,".
      joined = joined.empty() ? item : joined + seps + item;
    }
    EXPECT_EQ(ZUDToken::TokenFromStringsX(seps, &list), joined) << shown;
  }
}

}  // namespace
