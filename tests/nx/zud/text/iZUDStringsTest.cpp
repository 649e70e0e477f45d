/*
 * Checks the ZUDString text functions in three stages: fixed tables with literal results, random
 * texts compared with small reference versions written here, and extreme or unusual arguments. The
 * rules they pin down run through the whole set: positions count from 1, 0 means not found, and
 * out-of-range lengths are mostly clamped instead of rejected. The reference functions build on
 * one another, from the clamping substring up to search and replace, and borrow the upper-casing
 * of ZUDString, so a mistake there must be caught by the fixed tables. Random tests draw from
 * seeded generators and put the inputs into the failure message, so a failing round can be found
 * again.
 */
#include <gtest/gtest.h>

#include "nx/zud/text/iZUDStrings.h"
#include "platform/runtime/SysUtils.h"
#include "tests/support/Texts.h"

#include <climits>
#include <random>

namespace {

// Texts are held in 16-bit units, while failure messages go through narrow streams, so they are
// converted to UTF-8 before being printed.
std::string U8(const String& s) { return StringToUtf8(s); }

using nx_test::Items;

// --- Comparison ---------------------------------------------------------------

TEST(ZUDStringCompare, SameFoldsOnlyAsciiLetters) {
  // The two rows with the accented letter show the limit of the folding: Č and č stay different
  // even when case is ignored. The collating comparison further down behaves differently and
  // returns 0 for Čaj and čaj.
  struct Row {
    const char16_t* a;
    const char16_t* b;
    bool caseSensitive;
    bool expected;
  } rows[] = {
      {u"Abc", u"aBC", false, true},  {u"Abc", u"aBC", true, false}, {u"Č", u"č", false, false},
      {u"Č", u"Č", false, true},      {u"ab", u"abc", false, false}, {u"", u"", true, true},
      {u"[", u"{", false, false},  // only a-z fold, not the neighbours of the letters
  };
  for (const auto& r : rows)
    EXPECT_EQ(ZUDString::Same(r.a, r.b, r.caseSensitive), r.expected) << U8(r.a) << " / " << U8(r.b);
}

TEST(ZUDStringCompare, StringSortTreatsHyphenAsSymbolBeforeLetters) {
  // The hyphen is compared as a character in its own right. The texts differ at the third place,
  // hyphen against o, and a symbol sorts before a letter, so the result is -1. If the hyphen were
  // skipped or given only a minor weight, the order could come out differently. The last argument
  // selects the locale, and both settings must agree here.
  EXPECT_EQ(ZUDString::CompareTextWithStringSort(u"co-op", u"coop", true), -1);
  EXPECT_EQ(ZUDString::CompareTextWithStringSort(u"co-op", u"coop", false), -1);
  EXPECT_EQ(ZUDString::CompareTextWithStringSort(u"it's", u"its", true), -1);
  EXPECT_EQ(ZUDString::CompareTextWithStringSort(u"-1", u"1", true), -1);
}

TEST(ZUDStringCompare, StringSortCaseAndSlovakLetters) {
  struct Row {
    const char16_t* a;
    const char16_t* b;
    // With case counted, lower case comes first, which is the reverse of character code order,
    // where A is below a. The case difference decides only when the letters are otherwise equal.
    Integer str;   // case-sensitive result
    Integer text;  // case-insensitive result
  } rows[] = {
      {u"abc", u"ABC", -1, 0},   // lower case first when only case differs
      {u"abc", u"abd", -1, -1},  {u"b", u"a", 1, 1},     {u"", u"a", -1, -1},
      {u"a", u"a", 0, 0},        {u"c", u"č", -1, -1},   // accents count even without case
      {u"č", u"d", -1, -1},      // č sorts between c and d in Slovak
      {u"cz", u"č", -1, -1},     {u"hz", u"ch", -1, -1},  // ch is one letter after h
      {u"Čaj", u"čaj", 1, 0},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(ZUDString::CompareStrWithStringSort(r.a, r.b, true), r.str) << U8(r.a) << " / " << U8(r.b);
    EXPECT_EQ(ZUDString::CompareTextWithStringSort(r.a, r.b, true), r.text) << U8(r.a) << " / " << U8(r.b);
    // Swapping the arguments must flip the sign, otherwise the function could not serve as a sort
    // order. A result of 0 stays 0.
    EXPECT_EQ(ZUDString::CompareTextWithStringSort(r.b, r.a, true), -r.text) << U8(r.b) << " / " << U8(r.a);
  }
}

TEST(ZUDStringCompare, CaseMappingKeepsTheLength) {
  EXPECT_EQ(ZUDString::AnsiUpperCase(u"žluťoučký kůň ä"), u"ŽLUŤOUČKÝ KŮŇ Ä");
  EXPECT_EQ(ZUDString::AnsiLowerCase(u"ŽLUŤOUČKÝ KŮŇ"), u"žluťoučký kůň");
  // ß has no one-character upper case: it stays, the length does not change.
  EXPECT_EQ(ZUDString::AnsiUpperCase(u"straße"), u"STRAßE");
  // The escape takes exactly eight hex digits, so the closing 1 is a separate character. The
  // character before it takes two 16-bit units and must pass through intact while the plain a in
  // front of it is raised.
  EXPECT_EQ(ZUDString::AnsiUpperCase(u"a\U0001D41A1"), u"A\U0001D41A1");
  EXPECT_EQ(ZUDString::AnsiUpperCase(u""), u"");
}

// --- Positions ------------------------------------------------------------------

TEST(ZUDStringPositions, Table) {
  // The sought text comes first and the searched text second. The comparison is exact, so B is not
  // found in abc, and an empty sought text counts as not found instead of matching at 1.
  EXPECT_EQ(ZUDString::Pos(u"b", u"abcb"), 2);
  EXPECT_EQ(ZUDString::Pos(u"", u"abc"), 0);
  EXPECT_EQ(ZUDString::Pos(u"a", u""), 0);
  EXPECT_EQ(ZUDString::Pos(u"B", u"abc"), 0);
  // The offset is itself a 1-based position and is included in the search. From 3 the b at
  // position 2 is passed over and the one at 4 is found, while from 2 the nearer b is returned.
  // Offsets 0 and 5 lie outside the four characters and give 0, not a clamped search.
  EXPECT_EQ(ZUDString::PosEx(u"b", u"abcb", 3), 4);
  EXPECT_EQ(ZUDString::PosEx(u"b", u"abcb", 2), 2);
  EXPECT_EQ(ZUDString::PosEx(u"b", u"abcb", 0), 0);
  EXPECT_EQ(ZUDString::PosEx(u"b", u"abcb", 5), 0);
  EXPECT_EQ(ZUDString::PosAtR(u"ab", u"abxab"), 4);
  // The last occurrence counts even when it overlaps an earlier one: aa fits aaa at 1 and at 2,
  // and 2 is returned.
  EXPECT_EQ(ZUDString::PosAtR(u"aa", u"aaa"), 2);
  EXPECT_EQ(ZUDString::PosAtR(u"x", u"abc"), 0);
  EXPECT_EQ(ZUDString::CharPos(u"xyz", u""), 0);
  // The first argument is a set of characters, not a text to match as a whole. The answer is the
  // first place in the second argument holding a member of the set, here the comma at 2.
  EXPECT_EQ(ZUDString::CharPos(u",;", u"a,b;c"), 2);
  EXPECT_EQ(ZUDString::CharPos(u"abcdefghij;", u"x;"), 2);  // more characters than text
  EXPECT_EQ(ZUDString::CharPosR(u",;", u"a,b;c"), 4);
  EXPECT_EQ(ZUDString::CharPosR(u",;", u"abc"), 0);
  // The inverted forms look for a character outside the set. They return 0 both for an empty text
  // and for one made up entirely of set members, so a caller cannot tell these two apart by the
  // result.
  EXPECT_EQ(ZUDString::CharPosInv(u"0123456789", u""), 0);
  EXPECT_EQ(ZUDString::CharPosInv(u"0123456789", u"12a4"), 3);
  EXPECT_EQ(ZUDString::CharPosInv(u"0123456789", u"1234"), 0);
  // Looking from the right for a character that is not a blank gives the length the text would
  // have after trimming its end: 2 for ab followed by two blanks.
  EXPECT_EQ(ZUDString::CharPosInvR(u" ", u"ab  "), 2);
  EXPECT_EQ(ZUDString::CharPosInvR(u" ", u"   "), 0);
  EXPECT_EQ(ZUDString::CharCount(u'a', u"banana"), 3);
  EXPECT_EQ(ZUDString::CharCount(u'A', u"banana"), 0);
}

// --- Search and replace -----------------------------------------------------------

TEST(ZUDStringSearch, Table) {
  struct Row {
    const char16_t* text;
    const char16_t* search;
    TNRLSROptions options;
    // Where the search begins, counted from 1. Values below 1 mean the start of the text, and a
    // value past the end finds nothing.
    Integer first;
    // The result is counted from the starting place, not from the beginning of the text. Searching
    // abcd for cd from 3 gives 1, so the position in the full text is result + first - 1.
    Integer expected;
  } rows[] = {
      {u"x abc", u"ABC", {}, 1, 3},
      {u"x abc", u"ABC", {srCase}, 1, 0},
      {u"abcd", u"cd", {}, 3, 1},
      {u"abcd", u"cd", {}, 0, 3},
      {u"abcd", u"", {}, 1, 0},
      {u"abcd", u"cd", {}, 9, 0},
      {u"concat cat", u"cat", {srWord}, 1, 8},
      {u"abcabc", u"abc", {srWord}, 1, 4},
      {u"xa a", u"a", {srWord}, 1, 4},
      {u"čaj", u"ČAJ", {}, 1, 1},
  };
  for (const auto& r : rows)
    EXPECT_EQ(ZUDString::Search(r.text, r.search, r.options, r.first), r.expected)
        << U8(r.text) << " / " << U8(r.search) << " options " << int(r.options.Bits());
}

TEST(ZUDStringSearch, SearchReplaceTable) {
  // Two rules are easy to miss in these rows. Inserted text is not searched again, so aa with a
  // replaced by aa ends at four letters instead of growing on. And without srAll the work ends
  // after the first occurrence even if the word test turned it down, which is why xa a stays as it
  // is with a count of 0, although Search goes on and finds the second a at 4.
  struct Row {
    const char16_t* text;
    const char16_t* search;
    const char16_t* replace;
    TNRLSROptions options;
    const char16_t* expected;
    Integer count;
  } rows[] = {
      {u"a b a", u"A", u"x", {srAll}, u"x b x", 2},
      {u"a b a", u"A", u"x", {srCase, srAll}, u"a b a", 0},
      {u"cat concat cat", u"cat", u"dog", {srWord, srAll}, u"dog concat dog", 2},
      {u"abcabc", u"abc", u"X", {srWord, srAll}, u"abcX", 1},
      {u"xa a", u"a", u"b", {srWord}, u"xa a", 0},
      {u"aa", u"a", u"aa", {srAll}, u"aaaa", 2},
      {u"abc", u"", u"x", {srAll}, u"abc", 0},
      {u"", u"a", u"x", {srAll}, u"", 0},
      {u"a b a", u"a", u"x", {}, u"x b a", 1},
      {u"SK12 3456 7890", u" ", u"", {srCase, srAll}, u"SK1234567890", 2},
      {u"run %1 and %1", u"%1", u"file name", {srCase, srAll}, u"run file name and file name", 2},
      {u"Aa", u"a", u"-", {srAll}, u"--", 2},  // keeps no case of the occurrence when replaced
      {u"x,cat;cat.", u"CAT", u"dog", {srWord, srAll}, u"x,dog;dog.", 2},
  };
  for (const auto& r : rows) {
    // Starts at a value no row expects, so a call that leaves the counter unset is noticed,
    // including where the expected count is 0.
    Integer count = -1;
    EXPECT_EQ(ZUDString::SearchReplace(r.text, r.search, r.replace, r.options, count), r.expected)
        << U8(r.text) << " / " << U8(r.search);
    EXPECT_EQ(count, r.count) << U8(r.text) << " / " << U8(r.search);
    // The overload without a counter must produce the same text.
    EXPECT_EQ(ZUDString::SearchReplace(r.text, r.search, r.replace, r.options), r.expected);
  }
}

TEST(ZUDStringSearch, WordDelimiters) {
  const String delimiters = u".,:;!?-+*/=%$\u00A7~|\\'\"<>(){}[] \t\r\n";
  // Guards the literal with its many escapes: a character lost or added while editing would
  // otherwise quietly change what the loop covers.
  ASSERT_EQ(delimiters.size(), 31u);
  for (char16_t d : delimiters) {
    // Puts the delimiter on both sides of the a, so the left and the right word test are both
    // exercised by the same character.
    String text = String(u"x") + d + u"a" + d;
    EXPECT_EQ(ZUDString::SearchReplace(text, u"a", u"b", {srWord}), String(u"x") + d + u"b" + d) << int(d);
  }
  // These characters count as part of a word, the no-break space among them, so the a behind them
  // is no word of its own. Neither replacing nor searching may accept it.
  for (char16_t w : String(u"_09Zé\u00A0#&@^`")) {
    String text = String(u"x") + w + u"a";
    EXPECT_EQ(ZUDString::SearchReplace(text, u"a", u"b", {srWord}), text) << int(w);
    EXPECT_EQ(ZUDString::Search(text, u"a", {srWord}, 1), 0) << int(w);
  }
}

TEST(ZUDStringSearch, RejectedOccurrenceKeepsItsCase) {
  // The first match lies inside ConCat, follows an n and is turned down. It must be written back
  // from the original text, not from the upper-cased copy used for comparing, which would give
  // ConCAT.
  EXPECT_EQ(ZUDString::SearchReplace(u"ConCat Cat", u"cat", u"dog", {srWord, srAll}), u"ConCat dog");
}

TEST(ZUDStringSearch, OptionsByte) {
  // The option values are bits: srWord is 1, srCase 2 and srAll 4, so srCase with srAll makes 6.
  // The random tests rely on this when they draw a number from 0 to 7 and turn it into options.
  EXPECT_EQ((TNRLSROptions{srAll}).Bits(), 4u);
  EXPECT_EQ((TNRLSROptions{srCase, srAll}).Bits(), 6u);
  EXPECT_EQ((TNRLSROptions{srWord}).Bits(), 1u);
  EXPECT_TRUE(TNRLSROptions::FromBits(6).Contains(srCase));
  EXPECT_FALSE(TNRLSROptions::FromBits(6).Contains(srWord));
}

TEST(ZUDStringSearch, RemoveDuplicateCharacters) {
  EXPECT_EQ(ZUDString::RemoveDuplicateCharacters(u"a  b   c", u" "), u"a b c");
  // The listed characters are handled one after another. The hyphens shrink first, giving xx-yy,
  // then the x pair, giving x-yy, while the y pair stays because y is not listed.
  EXPECT_EQ(ZUDString::RemoveDuplicateCharacters(u"xx--yy", u"-x"), u"x-yy");
  // The test is case-sensitive, the replacement is not.
  EXPECT_EQ(ZUDString::RemoveDuplicateCharacters(u"aAa", u"a"), u"aAa");
  // An exact pair aa must be present before anything is replaced, but the replacement then ignores
  // case and writes the listed character. So aa Aa AA becomes three small letters, while aAa above
  // holds no exact pair and is left alone. In aaA the first two letters are used up as one pair,
  // and the remaining A has no partner.
  EXPECT_EQ(ZUDString::RemoveDuplicateCharacters(u"aaA", u"a"), u"aA");
  EXPECT_EQ(ZUDString::RemoveDuplicateCharacters(u"aa Aa AA", u"a"), u"a a a");
  EXPECT_EQ(ZUDString::RemoveDuplicateCharacters(u"", u" "), u"");
}

// --- Pieces, trimming and padding -------------------------------------------------

TEST(ZUDStringPieces, LeftRightRest) {
  EXPECT_EQ(ZUDString::Right(u"abc", 5), u"abc");
  EXPECT_EQ(ZUDString::Right(u"abc", 0), u"");
  EXPECT_EQ(ZUDString::Right(u"abc", 2), u"bc");
  EXPECT_EQ(ZUDString::Left(u"abc", -1), u"");
  EXPECT_EQ(ZUDString::Left(u"abc", 2), u"ab");
  EXPECT_EQ(ZUDString::Left(u"abc", 9), u"abc");
  // Takes everything from a 1-based position to the end. Position 0 is treated as 1, and a
  // position behind the last character gives an empty text.
  EXPECT_EQ(ZUDString::Rest(u"abc", 2), u"bc");
  EXPECT_EQ(ZUDString::Rest(u"abc", 0), u"abc");
  EXPECT_EQ(ZUDString::Rest(u"abc", 4), u"");
}

TEST(ZUDStringPieces, Trimming) {
  EXPECT_EQ(ZUDString::TrimL(u"  xa ", u" "), u"xa ");
  EXPECT_EQ(ZUDString::TrimR(u"  xa ", u" "), u"  xa");
  // The second argument is a set, so blanks and tabs are removed in whatever order they stand. An
  // empty set removes nothing, and a text made up only of set members becomes empty.
  EXPECT_EQ(ZUDString::Trim(u"\t x \t", u" \t"), u"x");
  EXPECT_EQ(ZUDString::Trim(u" x ", u""), u" x ");
  EXPECT_EQ(ZUDString::Trim(u"000", u"0"), u"");
}

TEST(ZUDStringPieces, PaddingCutsLongerTexts) {
  struct Row {
    // The three padding functions share one signature, which lets a single table run them through
    // a function pointer.
    String (*fn)(StringView, Integer, char16_t);
    const char16_t* text;
    // The exact length of the result, not a minimum. A longer text is cut: PadL and PadR both keep
    // its beginning, whichever side they fill, while PadC keeps the middle. Zero or less gives an
    // empty text.
    Integer len;
    char16_t ch;
    const char16_t* expected;
  } rows[] = {
      {ZUDString::PadL, u"12345", 3, u'0', u"123"}, {ZUDString::PadL, u"12", 5, u'0', u"00012"},
      {ZUDString::PadR, u"ab", 4, u'.', u"ab.."},   {ZUDString::PadR, u"abcdef", 2, u'.', u"ab"},
      {ZUDString::PadC, u"ab", 5, u'*', u"*ab**"},  {ZUDString::PadC, u"ab", 6, u'*', u"**ab**"},
      {ZUDString::PadC, u"abcdef", 3, u'*', u"bcd"}, {ZUDString::PadC, u"abcde", 2, u'*', u"bc"},
      {ZUDString::PadC, u"abc", 3, u'*', u"abc"},   {ZUDString::PadL, u"abc", 0, u' ', u""},
      {ZUDString::PadL, u"abc", -2, u' ', u""},
  };
  for (const auto& r : rows) EXPECT_EQ(r.fn(r.text, r.len, r.ch), r.expected) << U8(r.text) << " " << r.len;
}

TEST(ZUDStringPieces, RepeatsAndLineBreaks) {
  EXPECT_EQ(ZUDString::Replicate(u'x', 3), u"xxx");
  EXPECT_EQ(ZUDString::Replicate(u'x', -1), u"");
  EXPECT_EQ(ZUDString::StringOfChar(u'-', 2), u"--");
  EXPECT_EQ(ZUDString::DupeString(u"ab", 3), u"ababab");
  EXPECT_EQ(ZUDString::DupeString(u"ab", 0), u"");
  EXPECT_EQ(ZUDString::LineBreak(), u"\r\n");
  EXPECT_EQ(ZUDString::LineBreak(2), u"\r\n\r\n");
}

TEST(ZUDStringPieces, FillChar) {
  // The position counts from 1 and the count is cut at the end of the text: from 5 only two of six
  // characters remain, so 9 becomes 2. A position past the end changes nothing, while one below 1
  // raises an assertion.
  EXPECT_EQ(ZUDString::FillChar(u"abcdef", 5, 9, u'x'), u"abcdxx");
  EXPECT_EQ(ZUDString::FillChar(u"abcdef", 2, 2, u'x'), u"axxdef");
  EXPECT_EQ(ZUDString::FillChar(u"abcdef", 7, 2, u'x'), u"abcdef");
  EXPECT_EQ(ZUDString::FillChar(u"abcdef", 2, -3, u'x'), u"abcdef");  // the length never changes
  EXPECT_THROW(ZUDString::FillChar(u"abc", 0, 1, u'x'), EAssertionFailed);
}

TEST(ZUDStringPieces, CharacterClasses) {
  EXPECT_EQ(ZUDString::StripNonAlphaNumeric(u"a-1 é_B"), u"a1B");
  // The explicit length gets the zero character into the text. Stripping stops at that zero, so
  // the letters behind it are dropped as well, not merely the zero.
  EXPECT_EQ(ZUDString::StripNonAlphaNumeric(String(u"ab\0cd", 5)), u"ab");
  EXPECT_EQ(ZUDString::UpperFirstCharacter(u"čaj"), u"čaj");
  EXPECT_EQ(ZUDString::UpperFirstCharacter(u"abc"), u"Abc");
  EXPECT_EQ(ZUDString::UpperFirstCharacter(u""), u"");
  // Sorting follows the language order, not the character codes, by which the capital B would come
  // before the small a. The characters keep their case.
  EXPECT_EQ(ZUDString::SortChars(u"cBaČ"), u"aBcČ");
}

// --- Prefixes, suffixes and quoting -----------------------------------------------

TEST(ZUDStringAffixes, Table) {
  // The beginning of the text is upper-cased for the comparison but the prefix is taken as given.
  // The caller therefore has to pass it in upper case: the prefix abc does not match even a text
  // that starts with abc.
  EXPECT_EQ(ZUDString::RemovePrefix(u"ABC", u"ABCdef"), u"def");
  EXPECT_EQ(ZUDString::RemovePrefix(u"ABC", u"abcdef"), u"def");
  EXPECT_EQ(ZUDString::RemovePrefix(u"abc", u"abcdef"), u"abcdef");
  EXPECT_EQ(ZUDString::RemovePrefix(u"ABC", u"ab"), u"ab");
  EXPECT_EQ(ZUDString::RemoveSufix(u"DEF", u"abcdef"), u"abc");
  EXPECT_EQ(ZUDString::RemoveSufix(u"def", u"abcdef"), u"abcdef");
  // Unlike RemovePrefix, both sides are folded here, accented letters included, so ČA is removed
  // from čaj.
  EXPECT_EQ(ZUDString::EnsureNoPrefix(u"abc", u"ABCdef"), u"def");
  EXPECT_EQ(ZUDString::EnsureNoPrefix(u"ČA", u"čaj"), u"j");
  EXPECT_EQ(ZUDString::EnsureNoPrefix(u"x", u"abc"), u"abc");
  EXPECT_EQ(ZUDString::EnsureNoPrefix(u"abcd", u"abc"), u"abc");
  EXPECT_EQ(ZUDString::EnsureNoSuffix(u".TXT", u"file.txt"), u"file");
  EXPECT_EQ(ZUDString::EnsureNoSuffix(u".xml", u"file.txt"), u"file.txt");
  EXPECT_EQ(ZUDString::AddSuffix(u"/", u"dir"), u"dir/");
  EXPECT_EQ(ZUDString::AddSuffix(u"/", u"dir/"), u"dir/");
  // The check for an existing suffix is exact, so .txt does not count as .TXT and the suffix is
  // added again.
  EXPECT_EQ(ZUDString::AddSuffix(u".TXT", u"a.txt"), u"a.txt.TXT");
}

TEST(ZUDStringQuoting, Table) {
  // Wraps the text in quotes without doubling those inside. Doubling is done by
  // SysQuotedStrWhenContainsChars, and there only if one of the given characters occurs.
  EXPECT_EQ(ZUDString::QuotedStr(u"it's"), u"'it's'");
  EXPECT_EQ(ZUDString::DoubleQuotedStr(u"a\"b"), u"\"a\"b\"");
  // A lone quote cannot be the opening and the closing one at once, so it counts as unquoted and
  // is wrapped. For the same reason DeQuotedStr leaves it as it is.
  EXPECT_EQ(ZUDString::QuotedStrIfNeed(u"'"), u"'''");
  EXPECT_EQ(ZUDString::QuotedStrIfNeed(u"'a'"), u"'a'");
  EXPECT_EQ(ZUDString::QuotedStrIfNeed(u"a"), u"'a'");
  EXPECT_EQ(ZUDString::DeQuotedStr(u"''"), u"");
  EXPECT_EQ(ZUDString::DeQuotedStr(u"'a'b'"), u"a'b");
  EXPECT_EQ(ZUDString::DeQuotedStr(u"'"), u"'");
  EXPECT_EQ(ZUDString::SysQuotedStrWhenContainsChars(u"it's a", u" "), u"'it''s a'");
  EXPECT_EQ(ZUDString::SysQuotedStrWhenContainsChars(u"it's", u" "), u"it's");
}

TEST(ZUDStringQuoting, GetDelimitedSubstr) {
  EXPECT_EQ(ZUDString::GetDelimitedSubstr(u"x[abc]y", u"[", u"]", false), u"abc");
  EXPECT_EQ(ZUDString::GetDelimitedSubstr(u"x[abc", u"[", u"]", false), u"");
  // The last argument decides what a missing closing delimiter means: true returns the rest of the
  // text, false an empty one. An empty closing delimiter is treated as missing, but an empty
  // opening delimiter gives an empty result even with true.
  EXPECT_EQ(ZUDString::GetDelimitedSubstr(u"x[abc", u"[", u"]", true), u"abc");
  EXPECT_EQ(ZUDString::GetDelimitedSubstr(u"x[abc]", u"", u"]", true), u"");
  EXPECT_EQ(ZUDString::GetDelimitedSubstr(u"x<<a>>b>>", u"<<", u">>", false), u"a");
  EXPECT_EQ(ZUDString::GetDelimitedSubstr(u"x[abc]", u"[", u"", true), u"abc]");
}

// --- Consuming, splitting and joining ----------------------------------------------

TEST(ZUDStringTrap, TrapStr) {
  // The variable is consumed by the calls: the returned piece and its separator are removed from
  // it. Without a separator the whole text is returned and the variable becomes empty.
  String s = u"a;b";
  EXPECT_EQ(ZUDString::TrapStr(s, u';'), u"a");
  EXPECT_EQ(s, u"b");
  EXPECT_EQ(ZUDString::TrapStr(s, u';'), u"b");
  EXPECT_EQ(s, u"");
  s = u" x \t; y";
  EXPECT_EQ(ZUDString::TrapStrTrim(s, u';'), u"x");
  // Only the returned piece is trimmed. The blank after the separator stays in the remaining text
  // until that is taken in turn.
  EXPECT_EQ(s, u" y");
}

TEST(ZUDStringTrap, TrapStrToStrings) {
  TStringList list;
  // The old entry shows that the list is emptied first instead of being added to. A trailing
  // separator gives no empty item, whereas a leading one does.
  list.Add(u"old");
  ZUDString::TrapStrToStrings(u"a;b;", u';', &list);
  EXPECT_EQ(Items(list), (std::vector<String>{u"a", u"b"}));
  ZUDString::TrapStrToStrings(u";a", u';', &list);
  EXPECT_EQ(Items(list), (std::vector<String>{u"", u"a"}));
  ZUDString::TrapStrToStrings(u"", u';', &list);
  EXPECT_EQ(list.Count(), 0);
}

TEST(ZUDStringSplit, IntoStringList) {
  // A delimiter at the very end adds no empty piece, so a single comma yields one empty item, not
  // two. An empty delimiter leaves the text in one piece, and an empty text yields no pieces.
  struct Row {
    const char16_t* text;
    const char16_t* delimiter;
    std::vector<String> expected;
  } rows[] = {
      {u"a,,b,", u",", {u"a", u"", u"b"}},
      {u",a", u",", {u"", u"a"}},
      {u"", u",", {}},
      {u"a::b", u"::", {u"a", u"b"}},
      {u"a:b", u"::", {u"a:b"}},
      {u"a,b", u"", {u"a,b"}},
      {u",", u",", {u""}},
  };
  TStringList list;
  for (const auto& r : rows) {
    // Leaves something in the list before every call, so that a split which only appended would
    // fail.
    list.Add(u"stale");
    ZUDString::Split(r.text, r.delimiter, &list);
    EXPECT_EQ(Items(list), r.expected) << U8(r.text);
  }
  EXPECT_THROW(ZUDString::Split(u"a", u",", nullptr), EAssertionFailed);
}

TEST(ZUDStringJoin, StringList) {
  // The delimiter is left out while the text built so far is blank, so leading empty items vanish:
  // an empty item, a and b give a, b. Joining is therefore not the exact reverse of splitting,
  // since ,a splits into an empty item and a, and joins back to just a.
  struct Row {
    std::vector<String> items;
    const char16_t* delimiter;
    const char16_t* expected;
  } rows[] = {
      {{u"", u"a", u"b"}, u", ", u"a, b"},
      {{u" ", u"a"}, u", ", u" a"},
      {{u"a", u"", u"b"}, u",", u"a,,b"},
      {{}, u",", u""},
      {{u"x"}, u",", u"x"},
  };
  for (const auto& r : rows) {
    TStringList list;
    for (const auto& s : r.items) list.Add(s);
    EXPECT_EQ(ZUDString::Join(&list, r.delimiter), r.expected);
  }
  // The cast selects the string list overload. A null list is taken as an empty one.
  EXPECT_EQ(ZUDString::Join(static_cast<const TStrings*>(nullptr), u","), u"");
}

}  // namespace

namespace {

std::vector<String> ListItems(const TIntfPtr<INxListString>& list) {
  std::vector<String> r;
  for (Integer i = 0; i < list->GetCount(); ++i) r.push_back(list->GetItem(i));
  return r;
}

TEST(ZUDStringSplit, IntoNewListString) {
  EXPECT_EQ(ListItems(ZUDString::Split(u"a,,b,", u",")), (std::vector<String>{u"a", u"", u"b"}));
  EXPECT_EQ(ListItems(ZUDString::Split(u"a::b", u"::")), (std::vector<String>{u"a", u"b"}));
  // An empty text still yields a list object, with a count of 0, so callers may use the result
  // without testing it for null.
  TIntfPtr<INxListString> empty = ZUDString::Split(u"", u",");
  EXPECT_EQ(empty->GetCount(), 0);
  // The list answers both its own interface and the generic one.
  TIntfPtr<INxList<String>> generic = Supports<INxList<String>>(empty);
  ASSERT_TRUE(generic);
  EXPECT_TRUE(Supports<INxListString>(generic));
}

TEST(ZUDStringJoin, GenericList) {
  TIntfPtr<INxList<String>> list = ZUDString::Split(u",a,b", u",");
  EXPECT_EQ(ZUDString::Join(list, u", ", false), u"a, b");
  // With quoting, the first, empty item already contributes two quotes. The text so far is then no
  // longer blank and the delimiter follows, unlike in the unquoted call above, where the empty
  // item leaves no trace.
  EXPECT_EQ(ZUDString::Join(list, u",", true), u"'','a','b'");
  TIntfPtr<INxList<String>> quote = ZUDString::Split(u"it's", u",");
  EXPECT_EQ(ZUDString::Join(quote, u",", true), u"'it's'");
  EXPECT_EQ(ZUDString::Join(TIntfPtr<INxList<String>>(), u",", false), u"");
}

// A set stand-in that enumerates a fixed sequence of members.
class TFixedSet : public TInterfaced<TInterfacedObject> {
 public:
  class TEnum : public TInterfaced<TInterfacedObject, IEnumerator<String>> {
   public:
    explicit TEnum(std::vector<String> items) : fItems(std::move(items)) {}
    // Valid only after MoveNext has returned true. Before the first step the position is 0, and
    // subtracting 1 from it would wrap around to a huge index.
    String GetCurrent() override { return fItems[fPos - 1]; }
    // Steps first and tests afterwards. With three items it returns true at positions 1, 2 and 3
    // and false at 4.
    bool MoveNext() override { return ++fPos <= fItems.size(); }
    std::vector<String> fItems;
    size_t fPos = 0;
  };
  explicit TFixedSet(std::vector<String> items) : fItems(std::move(items)) {}
  // Hands out a new enumerator with its own copy of the items, so the same set can be walked by
  // several Join calls, each starting at the first member.
  TIntfPtr<IEnumerator<String>> GetEnumerator() { return NxCreate<TEnum>(fItems); }
  std::vector<String> fItems;
};

TEST(ZUDStringJoin, SetWithValueMapping) {
  TIntfPtr<TFixedSet> set(NxCreate<TFixedSet>(std::vector<String>{u" ", u"a", u"b"}));
  // Blank text counts as not empty here: the delimiter goes before every later item.
  EXPECT_EQ(ZUDString::Join(set, u",", nullptr), u" ,a,b");
  EXPECT_EQ(ZUDString::Join(set, u";", [](const String& s) { return u"[" + s + u"]"; }), u"[ ];[a];[b]");
  EXPECT_EQ(ZUDString::Join(TIntfPtr<TFixedSet>(), u",", nullptr), u"");
  // While the text built so far is still empty no delimiter goes in, whether the empty
  // text comes from an empty member or from the mapping.
  TIntfPtr<TFixedSet> withEmpty(NxCreate<TFixedSet>(std::vector<String>{u"", u"a", u"", u"b"}));
  // Once a is in the text, the delimiter is written before each further member, also before the
  // empty one: a, then a comma and nothing, then a comma and b.
  EXPECT_EQ(ZUDString::Join(withEmpty, u",", nullptr), u"a,,b");
  EXPECT_EQ(ZUDString::Join(set, u",", [](const String& s) { return s == u" " ? String() : s; }), u"a,b");
}

}  // namespace

// The toolbox against small reference implementations of its rules, over random texts
// of letters in both cases (ASCII and accented), word delimiters, the underscore and
// blanks, and over the extreme 32-bit numbers.
namespace zud_strings_random {

std::string U8(const String& s) { return StringToUtf8(s); }

// A fixed seed makes the runs repeatable with a given standard library; the distributions may draw
// other values with another one. Each test adds its own small number, so changing the draws in one
// does not shift those of the others.
constexpr unsigned kSeed = 20261216;
constexpr int kRounds = 3000;

// A short random text over a small alphabet, so that occurrences are frequent.
String RandomText(std::mt19937& rng, size_t maxLen, const String& alphabet) {
  // The upper bound is included and 0 is possible, so empty texts turn up regularly. The alphabet
  // must not be empty, because its size minus 1 would wrap around.
  size_t len = std::uniform_int_distribution<size_t>(0, maxLen)(rng);
  String s;
  for (size_t i = 0; i < len; ++i) s += alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(rng)];
  return s;
}

// Kept as an array so that its size is known. The literal ends in an explicit zero plus the
// automatic terminator, and subtracting 1 drops just the terminator. Building the text from a bare
// pointer would stop at the first zero and lose that character.
constexpr char16_t kAlphabetChars[] = u"aAbB \u010D\u010C.,_\t-x1\0";
const String kAlphabet(kAlphabetChars, std::size(kAlphabetChars) - 1);  // the zero character included
// Repeats the set listed in the WordDelimiters test. If the set of delimiters changes, both have
// to change.
const String kWordDelimiters = u".,:;!?-+*/=%$\u00A7~|\\'\"<>(){}[] \t\r\n";

bool IsDelimiter(char16_t c) { return kWordDelimiters.find(c) != String::npos; }

// Copy(S, Index, Count) with the clamping rule of the toolbox.
String Copy(const String& s, long long index, long long count) {
  if (index < 1) index = 1;
  if (count < 0) count = 0;
  if (index > static_cast<long long>(s.size())) return String();
  long long avail = static_cast<long long>(s.size()) - index + 1;
  return s.substr(static_cast<size_t>(index - 1), static_cast<size_t>(std::min(count, avail)));
}

Integer RefPos(const String& sub, const String& s) {
  // The library search finds an empty text at the start, which would turn into position 1. The
  // toolbox counts that as not found, so it is sorted out beforehand.
  if (sub.empty() || s.empty()) return 0;
  size_t p = s.find(sub);
  return p == String::npos ? 0 : static_cast<Integer>(p + 1);
}

Integer RefPosEx(const String& sub, const String& s, Integer offset) {
  // The test for values below 1 has to come first, since a negative offset converted to an
  // unsigned type would become a huge number.
  if (offset < 1 || sub.empty() || s.empty() || static_cast<size_t>(offset) > s.size()) return 0;
  size_t p = s.find(sub, static_cast<size_t>(offset - 1));
  return p == String::npos ? 0 : static_cast<Integer>(p + 1);
}

Integer RefPosAtR(const String& sub, const String& s) {
  if (sub.empty() || s.empty()) return 0;
  size_t p = s.rfind(sub);
  return p == String::npos ? 0 : static_cast<Integer>(p + 1);
}

// Cuts the text down occurrence by occurrence and collects what has been passed in consumed, whose
// length gives the result relative to the starting place. For a as a word in xa a, the first a
// follows x and is turned down; consumed then grows to xa and the blank, three characters, and the
// next a is accepted at 4.
Integer RefSearch(const String& str, const String& searchStr, TNRLSROptions options, Integer first) {
  bool useCase = options.Contains(srCase);
  String s = useCase ? str : ZUDString::AnsiUpperCase(str);
  String pat = useCase ? searchStr : ZUDString::AnsiUpperCase(searchStr);
  if (pat.empty()) return 0;
  String remaining = Copy(s, first < 1 ? 1 : first, LLONG_MAX);
  String consumed;
  while (!remaining.empty()) {
    size_t p = remaining.find(pat);
    if (p == String::npos) return 0;
    String before = remaining.substr(0, p);
    consumed += before;
    remaining.erase(0, p + pat.size());
    bool accepted = true;
    if (options.Contains(srWord)) {
      // An occurrence at the very start of what remains passes the left test. This also holds
      // directly behind one that was turned down: in abcabc the first abc fails because a letter
      // follows, and the second is accepted at 4 although a c stands before it.
      bool left = p == 0 || IsDelimiter(before.back());
      accepted = left && (remaining.empty() || IsDelimiter(remaining.front()));
    }
    if (accepted) return static_cast<Integer>(consumed.size() + 1);
    // A rejected occurrence is skipped as a whole, so the search resumes behind it and does not
    // look for overlapping matches.
    consumed += pat;
  }
  return 0;
}

String RefSearchReplace(const String& str, const String& searchStr, const String& replaceStr,
                        TNRLSROptions options, Integer& count) {
  count = 0;
  if (searchStr.empty()) return str;
  bool useCase = options.Contains(srCase);
  String input = str;
  // Matches are found in this copy but the text is taken from input, so both must have the same
  // length and be shortened by the same amounts. That holds because the upper-casing replaces unit
  // by unit.
  String cmp = useCase ? str : ZUDString::AnsiUpperCase(str);
  String pat = useCase ? searchStr : ZUDString::AnsiUpperCase(searchStr);
  String result;
  size_t p;
  while ((p = cmp.find(pat)) != String::npos) {
    result += input.substr(0, p);
    String occurrence = input.substr(p, pat.size());
    input.erase(0, p + pat.size());
    cmp.erase(0, p + pat.size());
    bool accepted = true;
    if (options.Contains(srWord)) {
      // When p is above 0, the text in front of the occurrence has just been appended, so result
      // is not empty and its last character is the left neighbour.
      bool left = p == 0 || IsDelimiter(result.back());
      accepted = left && (input.empty() || IsDelimiter(input.front()));
    }
    if (accepted) {
      result += replaceStr;
      ++count;
    } else {
      result += occurrence;
    }
    // Stands after the word test on purpose: without srAll the loop ends after the first
    // occurrence whether it was replaced or not.
    if (!options.Contains(srAll)) break;
  }
  return result + input;
}

TNRLSROptions RandomOptions(std::mt19937& rng) {
  // The three option bits 1, 2 and 4 give eight combinations, and 0 to 7 reaches each of them.
  return TNRLSROptions::FromBits(static_cast<unsigned>(std::uniform_int_distribution<int>(0, 7)(rng)));
}

TEST(ZUDStringRandom, PositionsAgainstReference) {
  std::mt19937 rng(kSeed);
  SCOPED_TRACE("seed " + std::to_string(kSeed));
  // Besides the extremes, the list holds 16, which lies just beyond the longest text of 14
  // characters.
  const Integer offsets[] = {INT_MIN, -1, 0, 1, 2, 3, 5, 9, 16, INT_MAX};
  for (int round = 0; round < kRounds; ++round) {
    String s = RandomText(rng, 14, kAlphabet);
    String sub = RandomText(rng, 3, kAlphabet);
    String chars = RandomText(rng, 20, kAlphabet);
    std::string where = "round " + std::to_string(round) + " «" + U8(s) + "» «" + U8(sub) + "» «" + U8(chars) + "»";
    ASSERT_EQ(ZUDString::Pos(sub, s), RefPos(sub, s)) << where;
    ASSERT_EQ(ZUDString::PosAtR(sub, s), RefPosAtR(sub, s)) << where;
    for (Integer o : offsets) ASSERT_EQ(ZUDString::PosEx(sub, s, o), RefPosEx(sub, s, o)) << where << " offset " << o;
    // Zero doubles as not found yet, which works because positions start at 1. A single pass over
    // the text then yields the expected results of the five character functions checked below.
    Integer first = 0, last = 0, firstNot = 0, lastNot = 0, count = 0;
    char16_t ch = chars.empty() ? u'a' : chars[0];
    for (size_t i = 0; i < s.size(); ++i) {
      bool in = chars.find(s[i]) != String::npos;
      if (in && !first) first = static_cast<Integer>(i + 1);
      if (in) last = static_cast<Integer>(i + 1);
      if (!in && !firstNot) firstNot = static_cast<Integer>(i + 1);
      if (!in) lastNot = static_cast<Integer>(i + 1);
      if (s[i] == ch) ++count;
    }
    ASSERT_EQ(ZUDString::CharPos(chars, s), first) << where;
    ASSERT_EQ(ZUDString::CharPosR(chars, s), last) << where;
    ASSERT_EQ(ZUDString::CharPosInv(chars, s), firstNot) << where;
    ASSERT_EQ(ZUDString::CharPosInvR(chars, s), lastNot) << where;
    ASSERT_EQ(ZUDString::CharCount(ch, s), count) << where;
  }
}

TEST(ZUDStringRandom, SearchAndReplaceAgainstReference) {
  std::mt19937 rng(kSeed + 1);
  SCOPED_TRACE("seed " + std::to_string(kSeed + 1));
  const Integer firsts[] = {INT_MIN, -1, 0, 1, 2, 4, 7, 30, INT_MAX};
  for (int round = 0; round < kRounds; ++round) {
    String s = RandomText(rng, 16, kAlphabet);
    String pat = RandomText(rng, 3, kAlphabet);
    String rep = RandomText(rng, 4, kAlphabet);
    TNRLSROptions options = RandomOptions(rng);
    Integer first = firsts[std::uniform_int_distribution<size_t>(0, std::size(firsts) - 1)(rng)];
    std::string where = "round " + std::to_string(round) + " «" + U8(s) + "» «" + U8(pat) + "» «" + U8(rep) +
                        "» options " + std::to_string(options.Bits()) + " from " + std::to_string(first);
    ASSERT_EQ(ZUDString::Search(s, pat, options, first), RefSearch(s, pat, options, first)) << where;
    // The two counters start at different values, so the comparison also fails if neither function
    // sets its counter.
    Integer count = -1, refCount = -2;
    String expected = RefSearchReplace(s, pat, rep, options, refCount);
    ASSERT_EQ(ZUDString::SearchReplace(s, pat, rep, options, count), expected) << where;
    ASSERT_EQ(count, refCount) << where;
  }
}

TEST(ZUDStringRandom, RemoveDuplicateCharactersAgainstReference) {
  std::mt19937 rng(kSeed + 2);
  SCOPED_TRACE("seed " + std::to_string(kSeed + 2));
  for (int round = 0; round < kRounds / 3; ++round) {
    String s = RandomText(rng, 16, kAlphabet);
    String chars = RandomText(rng, 3, kAlphabet);
    String expected = s;
    for (char16_t c : chars) {
      // The braces make a text of two characters. With parentheses the first value would be taken
      // as a repeat count.
      String cc{c, c};
      Integer n;
      while (expected.find(cc) != String::npos) expected = RefSearchReplace(expected, cc, String(1, c), {srAll}, n);
    }
    ASSERT_EQ(ZUDString::RemoveDuplicateCharacters(s, chars), expected) << "«" << U8(s) << "» «" << U8(chars) << "»";
  }
}

// --- Pieces, trimming, padding, affixes, quoting, splitting ---------------------

String AsciiUpper(String s) {
  for (auto& c : s)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return s;
}

String RefPadC(const String& s, Integer len, char16_t ch) {
  Integer l = static_cast<Integer>(s.size());
  if (len > l) {
    // Half of the missing characters, rounded down, goes on each side, and an odd one is added on
    // the right. For ab and length 5 this is 1 per side, four characters in all, and one more at
    // the end gives *ab**.
    Integer n = (len - l) / 2;
    String r = String(static_cast<size_t>(n), ch) + s + String(static_cast<size_t>(n), ch);
    if (static_cast<Integer>(r.size()) == len - 1) r += ch;
    return r;
  }
  // Drops half of the surplus, rounded down, from the left. Cutting abcdef to 3 starts at (6 - 3)
  // / 2 + 1 = 2 and gives bcd; cutting it to 5 starts at 1. The subtraction is done in the wide
  // type because len may be the smallest 32-bit number.
  return Copy(s, (static_cast<long long>(l) - len) / 2 + 1, len);
}

TEST(ZUDStringRandom, PiecesAgainstReference) {
  std::mt19937 rng(kSeed + 3);
  SCOPED_TRACE("seed " + std::to_string(kSeed + 3));
  const Integer numbers[] = {INT_MIN, INT_MIN + 1, -7, -1, 0, 1, 2, 3, 5, 8, 17, INT_MAX - 1, INT_MAX};
  // Padding really builds a text of this length, so the upper end stays small, unlike in numbers
  // above. The smallest integer is harmless here as it leads to cutting.
  const Integer padLengths[] = {INT_MIN, -3, -1, 0, 1, 2, 3, 4, 5, 8, 13, 20};
  auto pick = [&](const auto& table) {
    return table[std::uniform_int_distribution<size_t>(0, std::size(table) - 1)(rng)];
  };
  for (int round = 0; round < kRounds; ++round) {
    String s = RandomText(rng, 12, kAlphabet);
    String chars = RandomText(rng, 3, kAlphabet);
    Integer n = pick(numbers);
    Integer len = pick(padLengths);
    char16_t ch = kAlphabet[std::uniform_int_distribution<size_t>(0, kAlphabet.size() - 1)(rng)];
    std::string where = "round " + std::to_string(round) + " «" + U8(s) + "» «" + U8(chars) + "» n " +
                        std::to_string(n) + " len " + std::to_string(len);
    Integer l = static_cast<Integer>(s.size());
    ASSERT_EQ(ZUDString::Left(s, n), Copy(s, 1, n)) << where;
    // For abc and 2 the start is 3 - 2 + 1 = 2. For 5 it is -1, which Copy raises to 1, and the
    // whole text results.
    ASSERT_EQ(ZUDString::Right(s, n), Copy(s, static_cast<long long>(l) - n + 1, n)) << where;
    ASSERT_EQ(ZUDString::Rest(s, n), Copy(s, n, l)) << where;
    size_t b = 0, e = s.size();
    while (b < e && chars.find(s[b]) != String::npos) ++b;
    ASSERT_EQ(ZUDString::TrimL(s, chars), s.substr(b)) << where;
    // Uses its own end marker because e is still needed at full length for the two-sided trim.
    // That loop stops at b, so a text of nothing but trimmed characters ends up empty instead of
    // with a negative length.
    size_t e2 = s.size();
    while (e2 > 0 && chars.find(s[e2 - 1]) != String::npos) --e2;
    ASSERT_EQ(ZUDString::TrimR(s, chars), s.substr(0, e2)) << where;
    while (e > b && chars.find(s[e - 1]) != String::npos) --e;
    ASSERT_EQ(ZUDString::Trim(s, chars), s.substr(b, e - b)) << where;
    String padL = len > l ? String(static_cast<size_t>(len - l), ch) + s : Copy(s, 1, len);
    String padR = len > l ? s + String(static_cast<size_t>(len - l), ch) : Copy(s, 1, len);
    ASSERT_EQ(ZUDString::PadL(s, len, ch), padL) << where;
    ASSERT_EQ(ZUDString::PadR(s, len, ch), padR) << where;
    ASSERT_EQ(ZUDString::PadC(s, len, ch), RefPadC(s, len, ch)) << where;
    String rep = len > 0 ? String(static_cast<size_t>(len), ch) : String();
    ASSERT_EQ(ZUDString::Replicate(ch, len), rep) << where;
    ASSERT_EQ(ZUDString::StringOfChar(ch, len), rep) << where;
    String dupe;
    // The repeat count is capped at 6 to keep the texts small, and a negative one leaves the loop
    // without a step.
    for (Integer i = 0; i < std::min<Integer>(len, 6); ++i) dupe += s;
    ASSERT_EQ(ZUDString::DupeString(s, std::min<Integer>(len, 6)), dupe) << where;
    if (n > 0) {
      // AIndex past the end leaves the text; a count running past the end is cut.
      String fill;
      if (n > l) {
        fill = s;
      } else {
        // Limits the count to the characters left from position n on, and to 0 from below. With
        // six characters, position 5 and length 8, the limit is 6 - 5 + 1 = 2.
        long long count = std::max<long long>(0, std::min<long long>(len, l - n + 1));
        fill = Copy(s, 1, n - 1) + String(static_cast<size_t>(count), ch) + Copy(s, static_cast<long long>(n) + count, LLONG_MAX);
      }
      // Negative counts are left to the fixed rows, where they change nothing.
      if (len >= 0) ASSERT_EQ(ZUDString::FillChar(s, n, len, ch), fill) << where;
    } else {
      ASSERT_THROW(ZUDString::FillChar(s, n, len, ch), EAssertionFailed) << where;
    }
    String strip;
    for (char16_t c : s) {
      if (c == 0) break;
      if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) strip += c;
    }
    ASSERT_EQ(ZUDString::StripNonAlphaNumeric(s), strip) << where;
    String upFirst = s;
    if (!upFirst.empty() && upFirst[0] >= u'a' && upFirst[0] <= u'z') upFirst[0] = static_cast<char16_t>(upFirst[0] - 32);
    ASSERT_EQ(ZUDString::UpperFirstCharacter(s), upFirst) << where;
    // Affixes.
    String pre = RandomText(rng, 3, kAlphabet);
    // The size test comes first so that the comparison covers a full prefix. A prefix holding a
    // small letter from a to z cannot match, because the text side has been raised, and an empty
    // one matches but removes nothing.
    String removedPre = pre.size() <= s.size() && AsciiUpper(s.substr(0, pre.size())) == pre ? s.substr(pre.size()) : s;
    ASSERT_EQ(ZUDString::RemovePrefix(pre, s), removedPre) << where << " «" << U8(pre) << "»";
    String removedSuf =
        pre.size() <= s.size() && AsciiUpper(s.substr(s.size() - pre.size())) == pre ? s.substr(0, s.size() - pre.size()) : s;
    ASSERT_EQ(ZUDString::RemoveSufix(pre, s), removedSuf) << where << " «" << U8(pre) << "»";
    bool endsWith = pre.size() <= s.size() && s.substr(s.size() - pre.size()) == pre;
    ASSERT_EQ(ZUDString::AddSuffix(pre, s), endsWith ? s : s + pre) << where << " «" << U8(pre) << "»";
    // Delimited piece.
    String leftD = RandomText(rng, 2, kAlphabet), rightD = RandomText(rng, 2, kAlphabet);
    for (bool open : {false, true}) {
      String expected;
      Integer p = RefPos(leftD, s);
      if (p > 0) {
        String tail = s.substr(static_cast<size_t>(p - 1) + leftD.size());
        // An empty right delimiter gives 0 here, the same as one that does not occur, so open
        // alone decides between the tail and an empty text.
        Integer q = RefPos(rightD, tail);
        expected = q > 0 ? tail.substr(0, static_cast<size_t>(q - 1)) : (open ? tail : String());
      }
      ASSERT_EQ(ZUDString::GetDelimitedSubstr(s, leftD, rightD, open), expected)
          << where << " «" << U8(leftD) << "» «" << U8(rightD) << "»";
    }
  }
}

TEST(ZUDStringRandom, SplitTrapAndJoinAgainstReference) {
  std::mt19937 rng(kSeed + 4);
  SCOPED_TRACE("seed " + std::to_string(kSeed + 4));
  TStringList list;
  for (int round = 0; round < kRounds / 2; ++round) {
    String s = RandomText(rng, 14, u"ab ,,;\u010D");
    // Drawn from characters that also occur in the texts, so matches are frequent. It may be
    // empty, in which case the reference keeps the text in one piece.
    String delim = RandomText(rng, 2, u",;a");
    std::string where = "round " + std::to_string(round) + " «" + U8(s) + "» «" + U8(delim) + "»";
    std::vector<String> pieces;
    Integer index = 1;
    for (;;) {
      Integer p = RefPosEx(delim, s, index);
      if (p > 0) {
        pieces.push_back(Copy(s, index, p - index));
        index = p + static_cast<Integer>(delim.size());
      } else {
        // Adds the rest only if there is one. In a,,b, the last comma stands at 5, the index moves
        // to 6, past the end, and no empty piece is added.
        if (index <= static_cast<Integer>(s.size())) pieces.push_back(Copy(s, index, LLONG_MAX));
        break;
      }
    }
    // The list is carried over from round to round, so items left from the previous one would show
    // up here.
    ZUDString::Split(s, delim, &list);
    ASSERT_EQ(list.ToStringArray(), pieces) << where;
    TIntfPtr<INxListString> split = ZUDString::Split(s, delim);
    ASSERT_EQ(split->GetCount(), static_cast<Integer>(pieces.size())) << where;
    for (size_t i = 0; i < pieces.size(); ++i) ASSERT_EQ(split->GetItem(static_cast<Integer>(i)), pieces[i]) << where;
    // Join puts the delimiter before an item unless the text so far is blank.
    String joined, quoted;
    // Everything up to the space character counts as blank, tabs and the zero character included,
    // and so does an empty text.
    auto blank = [](const String& t) {
      for (char16_t c : t)
        if (c > u' ') return false;
      return true;
    };
    for (const auto& piece : pieces) {
      if (!blank(joined)) joined += delim;
      joined += piece;
      if (!blank(quoted)) quoted += delim;
      quoted += u"'" + piece + u"'";
    }
    ASSERT_EQ(ZUDString::Join(&list, delim), joined) << where;
    ASSERT_EQ(ZUDString::Join(TIntfPtr<INxList<String>>(split), delim, true), quoted) << where;
    // TrapStr consumes up to the first separator.
    std::vector<String> trapped;
    String rest = s;
    // Ends as soon as nothing is left, so a final separator produces no empty item, while two in a
    // row still do.
    while (!rest.empty()) {
      size_t p = rest.find(u';');
      trapped.push_back(rest.substr(0, p));
      rest = p == String::npos ? String() : rest.substr(p + 1);
    }
    ZUDString::TrapStrToStrings(s, u';', &list);
    ASSERT_EQ(list.ToStringArray(), trapped) << where;
  }
}

// Case-insensitive work by the user's locale folds every letter, not only a-z.
TEST(ZUDStringRandom, LocaleCaseFoldsEveryLetter) {
  // The two texts belong together place by place: the character at index i here is the small form
  // of the one at index i below. Additions must go to the same place in both, as the loop pairs
  // them by index.
  const String lower = u"a\u00E1\u00E4\u010D\u010F\u00E9\u00ED\u013A\u013E\u0148\u00F3\u00F4\u0155\u0161\u0165\u00FA\u00FD\u017E\u00F6\u00FC\u0151\u0171\u03B1\u0436";
  const String upper = u"A\u00C1\u00C4\u010C\u010E\u00C9\u00CD\u0139\u013D\u0147\u00D3\u00D4\u0154\u0160\u0164\u00DA\u00DD\u017D\u00D6\u00DC\u0150\u0170\u0391\u0416";
  EXPECT_EQ(ZUDString::AnsiUpperCase(lower), upper);
  EXPECT_EQ(ZUDString::AnsiLowerCase(upper), lower);
  // One code unit for one: the sharp s and a surrogate pair keep the length.
  EXPECT_EQ(ZUDString::AnsiUpperCase(u"\u00DF\U00010428").size(), 3u);
  for (bool locale : {false, true}) {
    EXPECT_EQ(ZUDString::CompareTextWithStringSort(lower, upper, locale), 0) << locale;
    EXPECT_NE(ZUDString::CompareStrWithStringSort(lower, upper, locale), 0) << locale;
  }
  for (size_t i = 0; i < lower.size(); ++i) {
    String lo(1, lower[i]), up(1, upper[i]);
    // The case is reversed between the prefix and the text, so the match needs folding. What
    // remains must keep its own case.
    EXPECT_EQ(ZUDString::EnsureNoPrefix(up + u"x", lo + u"x" + lo), lo) << StringToUtf8(lo);
    EXPECT_EQ(ZUDString::EnsureNoSuffix(lo + u"x", u"y" + up + u"X"), u"y") << StringToUtf8(lo);
    // The check below tests that the two cases of the letter are neighbours, whichever comes
    // first: at positions 1 and 2 the sum is 3, equal to 2 * 1 + 1, while a gap between them would
    // make the sum larger.
    String sorted = ZUDString::SortChars(String(u"z") + up + u"b" + lo);
    ASSERT_EQ(sorted.size(), 4u);
    if (i == 0) continue;  // "a" sorts before "b"
    // The two cases of a letter compare equal, so they come out side by side.
    EXPECT_EQ(sorted.find(lo) + sorted.find(up) , 2 * std::min(sorted.find(lo), sorted.find(up)) + 1)
        << StringToUtf8(sorted);
  }
  EXPECT_EQ(ZUDString::Search(u"x \u010Daj", u"\u010CAJ", {srWord}, 1), 3);
  EXPECT_EQ(ZUDString::SearchReplace(u"\u017Eaba \u017DABA", u"\u017Eaba", u"x", {srAll}), u"x x");
}

}  // namespace zud_strings_random

namespace zud_strings_hostile {

TEST(ZUDStringHostile, CollationTakesEmbeddedZeroCharacters) {
  // Both texts have length 3 and differ only behind the zero character. A comparison that stopped
  // at the zero would call them equal and return 0.
  const String a(u"a\0b", 3), b(u"a\0c", 3);
  for (bool locale : {false, true}) {
    EXPECT_EQ(ZUDString::CompareStrWithStringSort(a, b, locale), -1) << locale;
    EXPECT_EQ(ZUDString::CompareTextWithStringSort(b, a, locale), 1) << locale;
    EXPECT_EQ(ZUDString::CompareTextWithStringSort(u"", u"", locale), 0) << locale;
    EXPECT_EQ(ZUDString::CompareStrWithStringSort(u"it's", u"its", locale), -1) << locale;
  }
}

TEST(ZUDStringHostile, AffixesAndQuotingTable) {
  struct Row {
    // Holds the result itself, as the calls run while the table is being built. A failure
    // therefore reports the row by its index, counted from 0.
    String got;
    const char16_t* expected;
  } rows[] = {
      {ZUDString::EnsureNoPrefix(u"abc", u"ab"), u"ab"},
      {ZUDString::EnsureNoPrefix(u"", u"ab"), u"ab"},
      {ZUDString::EnsureNoSuffix(u"abc", u"bc"), u"bc"},
      {ZUDString::EnsureNoSuffix(u"", u"ab"), u"ab"},
      {ZUDString::EnsureNoSuffix(u"AB", u"ab"), u""},
      {ZUDString::RemovePrefix(u"", u"ab"), u"ab"},
      {ZUDString::RemoveSufix(u"ABC", u"ab"), u"ab"},
      {ZUDString::AddSuffix(u"", u"ab"), u"ab"},
      {ZUDString::AddSuffix(u"\\", u""), u"\\"},
      {ZUDString::SysQuotedStrWhenContainsChars(u"it's a", u" "), u"'it''s a'"},
      {ZUDString::SysQuotedStrWhenContainsChars(u"it's", u""), u"it's"},
      {ZUDString::SysQuotedStrWhenContainsChars(u"", u" "), u""},
      {ZUDString::QuotedStrIfNeed(u"''"), u"''"},
      {ZUDString::QuotedStrIfNeed(u"'a"), u"''a'"},
      {ZUDString::QuotedStrIfNeed(u""), u"''"},
      {ZUDString::DeQuotedStr(u"'a'b'"), u"a'b"},
      {ZUDString::DeQuotedStr(u"'"), u"'"},
      {ZUDString::DoubleQuotedStr(u"a\"b"), u"\"a\"b\""},
      {ZUDString::GetDelimitedSubstr(u"[a]", u"", u"]", true), u""},
      {ZUDString::GetDelimitedSubstr(u"[a]", u"[", u"", false), u""},
      {ZUDString::GetDelimitedSubstr(u"[a]", u"[", u"", true), u"a]"},
      {ZUDString::LineBreak(INT_MIN), u""},
      {ZUDString::DupeString(u"", INT_MAX), u""},
      {ZUDString::FillChar(u"abc", INT_MAX, INT_MAX, u'x'), u"abc"},
      {ZUDString::FillChar(u"abc", 3, INT_MAX, u'x'), u"abx"},
      {ZUDString::FillChar(u"abc", 1, INT_MIN, u'x'), u"abc"},
      {ZUDString::Rest(u"abc", INT_MAX), u""},
      {ZUDString::Rest(u"abc", INT_MIN), u"abc"},
      {ZUDString::PadL(u"abc", INT_MIN, u'x'), u""},
      {ZUDString::PadR(u"abc", INT_MIN, u'x'), u""},
      {ZUDString::PadC(u"abc", INT_MIN, u'x'), u""},
      {ZUDString::PadC(u"abcdef", 5, u'x'), u"abcde"},
      {ZUDString::Right(u"abc", INT_MAX), u"abc"},
      {ZUDString::Right(u"abc", INT_MIN), u""},
      {ZUDString::Left(u"abc", INT_MAX), u"abc"},
      {ZUDString::Left(u"abc", INT_MIN), u""},
      {ZUDString::UpperFirstCharacter(u"\u010Daj"), u"\u010Daj"},
  };
  for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(rows[i].got, rows[i].expected) << "row " << i;
  String s = u"\t x \t;y";
  EXPECT_EQ(ZUDString::TrapStrTrim(s, u';'), u"x");
  EXPECT_EQ(s, u"y");
  EXPECT_EQ(ZUDString::TrapStrTrim(s, u';'), u"y");
  EXPECT_EQ(s, u"");
  // Taking from an empty variable returns an empty text, just as an empty piece would. A loop has
  // to test the variable, not the returned piece, to know when to end.
  EXPECT_EQ(ZUDString::TrapStr(s, u';'), u"");
  EXPECT_EQ(ZUDString::PosEx(u"a", u"aaa", INT_MAX), 0);
  EXPECT_EQ(ZUDString::Search(u"aaa", u"a", {}, INT_MAX), 0);
  // A large text: every blank of an account number taken out in one pass.
  String big;
  // Builds 60000 characters, of which 20000 are blanks, so 40000 must remain. Shortening the text
  // from the front at each match, as the reference version above does, would move the remainder
  // 20000 times.
  for (int i = 0; i < 20000; ++i) big += u"12 ";
  Integer count = 0;
  EXPECT_EQ(ZUDString::SearchReplace(big, u" ", u"", {srCase, srAll}, count).size(), 40000u);
  EXPECT_EQ(count, 20000);
}

}  // namespace zud_strings_hostile
