#include "adopted/nal/iNALStrings.h"

#include "platform/text/Collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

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

// ---------------------------------------------------------------------------
// The item rule written out on its own and compared over many generated texts.

namespace {

bool Blank(char16_t C) { return C == u' ' || (C >= u'\t' && C <= u'\r'); }

// A quoted item loses its quotes and its doubled quotes become single ones.
String Unquote(const String& AItem) {
  if (AItem.size() < 2 || AItem.front() != u'\'' || AItem.back() != u'\'') return AItem;
  String inner = AItem.substr(1, AItem.size() - 2), out;
  for (size_t i = 0; i < inner.size(); ++i) {
    out += inner[i];
    if (inner[i] == u'\'' && i + 1 < inner.size() && inner[i + 1] == u'\'') ++i;
  }
  return out;
}

// The item pattern read as a backtracking matcher reads it: blanks, then an unquoted item
// (a character other than a quote, then anything up to a comma or quote) or a quoted one
// (characters and doubled quotes up to the latest quote that can close it), then blanks
// and one comma. The blanks before an item give one back when nothing else matches.
bool ReferenceMatchAt(const String& T, size_t P, size_t& AGroupStart, size_t& AGroupEnd, size_t& AMatchEnd) {
  const size_t n = T.size();
  size_t blanks = 0;
  while (P + blanks < n && Blank(T[P + blanks])) ++blanks;
  for (size_t s = blanks + 1; s-- > 0;) {
    const size_t g = P + s;
    if (g >= n) continue;
    size_t end;
    if (T[g] != u'\'') {
      end = g + 1;
      while (end < n && T[end] != u',' && T[end] != u'\'') ++end;
    } else {
      size_t e = g + 1, lastPair = String::npos;
      while (e < n) {
        if (T[e] != u'\'')
          ++e;
        else if (e + 1 < n && T[e + 1] == u'\'') {
          lastPair = e;
          e += 2;
        } else
          break;
      }
      if (e < n)
        end = e + 1;
      else if (lastPair != String::npos)
        end = lastPair + 1;
      else
        continue;
    }
    AGroupStart = g;
    AGroupEnd = end;
    size_t m = end;
    while (m < n && Blank(T[m])) ++m;
    if (m < n && T[m] == u',') ++m;
    AMatchEnd = m;
    return true;
  }
  return false;
}

String ReferenceToken(String& AText) {
  for (size_t p = 0; p < AText.size(); ++p) {
    size_t groupStart, groupEnd, matchEnd;
    if (!ReferenceMatchAt(AText, p, groupStart, groupEnd, matchEnd)) continue;
    const String item = Unquote(AText.substr(groupStart, groupEnd - groupStart));
    // The text loses as many characters from its start as the match is long (where the
    // match begins later, after an unclosed quote, its tail stays).
    String rest = AText.substr(matchEnd - p);
    if (rest.find_first_not_of(u" ,'") == String::npos) rest.clear();
    AText = rest;
    return item;
  }
  return String();
}

String ReferenceCompact(const String& AText) {
  std::vector<std::pair<String, int>> items;  // first spelling, count
  String rest = AText;
  while (rest.find_first_not_of(u' ') != String::npos) {
    String before = rest;
    String item = ReferenceToken(rest);
    if (rest == before) break;  // no item left
    auto known = std::find_if(items.begin(), items.end(),
                              [&](const auto& p) { return AnsiCompareText(p.first, item) == 0; });
    if (known == items.end())
      items.push_back({item, 1});
    else
      ++known->second;
  }
  std::stable_sort(items.begin(), items.end(),
                   [](const auto& a, const auto& b) { return AnsiCompareText(a.first, b.first) < 0; });
  String out;
  for (const auto& [item, count] : items) {
    if (&item != &items.front().first) out += u"; ";  // an empty item is an item too
    out += item;
    if (count > 1) out += u"(" + IntToStr(count) + u")";
  }
  return out;
}

TEST(NALToken, ItemsAndCompactingAgreeWithTheRuleOnGeneratedTexts) {
  const char16_t alphabet[] = {u'a', u'b', u'B', u' ', u',', u'\'', u'\'', u'č', u'Č'};
  std::mt19937 rnd(123);
  TNxRegEx regEx;
  for (int round = 0; round < 4000; ++round) {
    String text;
    int length = std::uniform_int_distribution<int>(0, 12)(rnd);
    for (int i = 0; i < length; ++i) text += alphabet[rnd() % std::size(alphabet)];
    SCOPED_TRACE(StringToUtf8(text));
    String mine = text, theirs = text;
    for (int step = 0; step < 16 && !theirs.empty(); ++step) {
      const String before = theirs;
      String want = ReferenceToken(theirs);
      String got = NALToken::GetTokenFromMultiChoiceText(mine, regEx);
      ASSERT_EQ(StringToUtf8(got), StringToUtf8(want));
      ASSERT_EQ(StringToUtf8(mine), StringToUtf8(theirs));
      if (theirs == before) break;  // nothing taken: the rest holds no item
    }
    EXPECT_EQ(StringToUtf8(NALToken::CompactTokenedMultiChoiceString(text)), StringToUtf8(ReferenceCompact(text)));
  }
}

}  // namespace
