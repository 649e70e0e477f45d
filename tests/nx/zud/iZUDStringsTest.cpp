/*
 * Checks the string helpers mainly through tables of inputs and expected results: comparison,
 * searching, cutting and padding, quoting, splitting and joining. Positions count from 1, and 0
 * means not found. Much of the coverage is about how far case folding reaches, because some
 * helpers fold only ASCII letters while others also fold accented ones. Split and Join are tested
 * over string lists, interface lists and enumerable sets, and they are not exact inverses: a
 * trailing delimiter adds no item, and leading empty items lose their delimiter in an unquoted
 * join.
 */
#include <gtest/gtest.h>

#include "nx/zud/iZUDStrings.h"
#include "platform/runtime/SysUtils.h"
#include "tests/support/Texts.h"

namespace {

std::string U8(const String& s) { return StringToUtf8(s); }

using nx_test::Items;

// --- Comparison ---------------------------------------------------------------

TEST(ZUDStringCompare, SameFoldsOnlyAsciiLetters) {
  // '[' and '{' differ by 0x20, just as 'A' and 'a' do, so folding by that bit alone would wrongly
  // make them equal.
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

// Hyphen and apostrophe count as ordinary characters here, so "co-op" against "coop" is decided at
// the third character, where '-' sorts before 'o'. The last argument makes no difference for that
// pair.
TEST(ZUDStringCompare, StringSortTreatsHyphenAsSymbolBeforeLetters) {
  EXPECT_EQ(ZUDString::CompareTextWithStringSort(u"co-op", u"coop", true), -1);
  EXPECT_EQ(ZUDString::CompareTextWithStringSort(u"co-op", u"coop", false), -1);
  EXPECT_EQ(ZUDString::CompareTextWithStringSort(u"it's", u"its", true), -1);
  EXPECT_EQ(ZUDString::CompareTextWithStringSort(u"-1", u"1", true), -1);
}

TEST(ZUDStringCompare, StringSortCaseAndSlovakLetters) {
  struct Row {
    const char16_t* a;
    const char16_t* b;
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
    // Swapping the arguments has to flip the sign, otherwise the comparison could not serve as a
    // sort order.
    EXPECT_EQ(ZUDString::CompareTextWithStringSort(r.b, r.a, true), -r.text) << U8(r.b) << " / " << U8(r.a);
  }
}

TEST(ZUDStringCompare, CaseMappingKeepsTheLength) {
  EXPECT_EQ(ZUDString::AnsiUpperCase(u"žluťoučký kůň ä"), u"ŽLUŤOUČKÝ KŮŇ Ä");
  EXPECT_EQ(ZUDString::AnsiLowerCase(u"ŽLUŤOUČKÝ KŮŇ"), u"žluťoučký kůň");
  // ß has no one-character upper case: it stays, the length does not change.
  EXPECT_EQ(ZUDString::AnsiUpperCase(u"straße"), u"STRAßE");
  // \U takes exactly eight hex digits, so the final 1 is a character of its own. The letter before
  // it fills two char16_t units and has to come through with both intact.
  EXPECT_EQ(ZUDString::AnsiUpperCase(u"a\U0001D41A1"), u"A\U0001D41A1");
  EXPECT_EQ(ZUDString::AnsiUpperCase(u""), u"");
}

// --- Positions ------------------------------------------------------------------

TEST(ZUDStringPositions, Table) {
  EXPECT_EQ(ZUDString::Pos(u"b", u"abcb"), 2);
  // An empty search text counts as not found, not as a match at position 1.
  EXPECT_EQ(ZUDString::Pos(u"", u"abc"), 0);
  EXPECT_EQ(ZUDString::Pos(u"a", u""), 0);
  EXPECT_EQ(ZUDString::Pos(u"B", u"abc"), 0);
  // The result counts from the start of the whole text, not from the offset: searching from 3
  // finds the second b at 4. An offset of 0 or one past the end finds nothing.
  EXPECT_EQ(ZUDString::PosEx(u"b", u"abcb", 3), 4);
  EXPECT_EQ(ZUDString::PosEx(u"b", u"abcb", 2), 2);
  EXPECT_EQ(ZUDString::PosEx(u"b", u"abcb", 0), 0);
  EXPECT_EQ(ZUDString::PosEx(u"b", u"abcb", 5), 0);
  EXPECT_EQ(ZUDString::PosAtR(u"ab", u"abxab"), 4);
  // Occurrences may overlap: the last "aa" in "aaa" starts at 2.
  EXPECT_EQ(ZUDString::PosAtR(u"aa", u"aaa"), 2);
  EXPECT_EQ(ZUDString::PosAtR(u"x", u"abc"), 0);
  EXPECT_EQ(ZUDString::CharPos(u"xyz", u""), 0);
  // The first argument is a set of characters, not a text to find, so the nearest member of either
  // kind wins.
  EXPECT_EQ(ZUDString::CharPos(u",;", u"a,b;c"), 2);
  EXPECT_EQ(ZUDString::CharPos(u"abcdefghij;", u"x;"), 2);  // more characters than text
  EXPECT_EQ(ZUDString::CharPosR(u",;", u"a,b;c"), 4);
  EXPECT_EQ(ZUDString::CharPosR(u",;", u"abc"), 0);
  // The Inv forms look for the first or last character outside the set, so 0 means that the text
  // is empty or made up of set characters only.
  EXPECT_EQ(ZUDString::CharPosInv(u"0123456789", u""), 0);
  EXPECT_EQ(ZUDString::CharPosInv(u"0123456789", u"12a4"), 3);
  EXPECT_EQ(ZUDString::CharPosInv(u"0123456789", u"1234"), 0);
  EXPECT_EQ(ZUDString::CharPosInvR(u" ", u"ab  "), 2);
  EXPECT_EQ(ZUDString::CharPosInvR(u" ", u"   "), 0);
  EXPECT_EQ(ZUDString::CharCount(u'a', u"banana"), 3);
  EXPECT_EQ(ZUDString::CharCount(u'A', u"banana"), 0);
}

// --- Search and replace -----------------------------------------------------------

TEST(ZUDStringSearch, Table) {
  // The result counts from the starting position: "cd" in "abcd" is 3 from the start but 1 when
  // the search begins at 3. A start of 0 acts like 1, and a start past the end finds nothing. With
  // srWord a rejected occurrence does not end the search, so "xa a" gives 4. The text after a
  // rejected one counts as a fresh start, which is why the second half of "abcabc" is accepted at
  // 4.
  struct Row {
    const char16_t* text;
    const char16_t* search;
    TNRLSROptions options;
    Integer first;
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
  // Without srAll only the first occurrence is considered, even if srWord rejects it: "xa a" stays
  // as it is with a count of 0, while Search would go on to position 4. Inserted text is not
  // searched again, so "aa" with "a" replaced by "aa" ends at four letters instead of growing
  // without end.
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
    // No row expects -1, so a call that leaves the count unset is noticed.
    Integer count = -1;
    EXPECT_EQ(ZUDString::SearchReplace(r.text, r.search, r.replace, r.options, count), r.expected)
        << U8(r.text) << " / " << U8(r.search);
    EXPECT_EQ(count, r.count) << U8(r.text) << " / " << U8(r.search);
    EXPECT_EQ(ZUDString::SearchReplace(r.text, r.search, r.replace, r.options), r.expected);
  }
}

TEST(ZUDStringSearch, WordDelimiters) {
  const String delimiters = u".,:;!?-+*/=%$\u00A7~|\\'\"<>(){}[] \t\r\n";
  // Guards the literal itself, since a wrongly written escape would change the number of
  // characters.
  ASSERT_EQ(delimiters.size(), 31u);
  for (char16_t d : delimiters) {
    String text = String(u"x") + d + u"a" + d;
    EXPECT_EQ(ZUDString::SearchReplace(text, u"a", u"b", {srWord}), String(u"x") + d + u"b" + d) << int(d);
  }
  // These count as part of a word, so the only a in the text is not at a word start. The no-break
  // space is among them, although the plain space is a delimiter.
  for (char16_t w : String(u"_09Zé\u00A0#&@^`")) {
    String text = String(u"x") + w + u"a";
    EXPECT_EQ(ZUDString::SearchReplace(text, u"a", u"b", {srWord}), text) << int(w);
    EXPECT_EQ(ZUDString::Search(text, u"a", {srWord}, 1), 0) << int(w);
  }
}

TEST(ZUDStringSearch, RejectedOccurrenceKeepsItsCase) {
  // The skipped "Cat" inside "ConCat" has to be copied from the text, not from the lower-case
  // search text.
  EXPECT_EQ(ZUDString::SearchReplace(u"ConCat Cat", u"cat", u"dog", {srWord, srAll}), u"ConCat dog");
}

TEST(ZUDStringSearch, OptionsByte) {
  // srWord is bit 0, srCase bit 1 and srAll bit 2, so srCase with srAll gives 2 + 4 = 6. Changing
  // the order of the enumerators would change these bytes.
  EXPECT_EQ((TNRLSROptions{srAll}).Bits(), 4u);
  EXPECT_EQ((TNRLSROptions{srCase, srAll}).Bits(), 6u);
  EXPECT_EQ((TNRLSROptions{srWord}).Bits(), 1u);
  EXPECT_TRUE(TNRLSROptions::FromBits(6).Contains(srCase));
  EXPECT_FALSE(TNRLSROptions::FromBits(6).Contains(srWord));
}

TEST(ZUDStringSearch, RemoveDuplicateCharacters) {
  // One pass over three spaces turns the first two into one and leaves two, so the replacement has
  // to repeat until no pair remains.
  EXPECT_EQ(ZUDString::RemoveDuplicateCharacters(u"a  b   c", u" "), u"a b c");
  EXPECT_EQ(ZUDString::RemoveDuplicateCharacters(u"xx--yy", u"-x"), u"x-yy");
  // The test is case-sensitive, the replacement is not.
  EXPECT_EQ(ZUDString::RemoveDuplicateCharacters(u"aAa", u"a"), u"aAa");
  EXPECT_EQ(ZUDString::RemoveDuplicateCharacters(u"aaA", u"a"), u"aA");
  // The exact pair "aa" triggers the replacement, which then also turns "Aa" and "AA" into the
  // lower-case a. Without such a pair, as in "aAa" above, nothing changes.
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
  // The second argument is the position of the first character kept, not a length; 0 keeps the
  // whole text and a position past the end gives an empty one.
  EXPECT_EQ(ZUDString::Rest(u"abc", 2), u"bc");
  EXPECT_EQ(ZUDString::Rest(u"abc", 0), u"abc");
  EXPECT_EQ(ZUDString::Rest(u"abc", 4), u"");
}

TEST(ZUDStringPieces, Trimming) {
  EXPECT_EQ(ZUDString::TrimL(u"  xa ", u" "), u"xa ");
  EXPECT_EQ(ZUDString::TrimR(u"  xa ", u" "), u"  xa");
  // The second argument is a set, so tabs and spaces are stripped in any mixture. An empty set
  // strips nothing.
  EXPECT_EQ(ZUDString::Trim(u"\t x \t", u" \t"), u"x");
  EXPECT_EQ(ZUDString::Trim(u" x ", u""), u" x ");
  EXPECT_EQ(ZUDString::Trim(u"000", u"0"), u"");
}

TEST(ZUDStringPieces, PaddingCutsLongerTexts) {
  struct Row {
    // The three pad functions share this signature, so one table can drive them through a pointer.
    String (*fn)(StringView, Integer, char16_t);
    const char16_t* text;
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
  // Longer text is cut to the length: PadL and PadR both keep the left end, PadC keeps the middle.
  // PadC puts the smaller half on the left, so "ab" to 5 has 3 to add, 1 before and 2 after.
  // Cutting "abcdef" to 3 likewise drops 1 at the front and 2 at the back. A length of zero or
  // less gives an empty text.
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
  // The count is clipped at the end of the text: from position 5 of 6 only two characters are
  // filled, although nine were asked for.
  EXPECT_EQ(ZUDString::FillChar(u"abcdef", 5, 9, u'x'), u"abcdxx");
  EXPECT_EQ(ZUDString::FillChar(u"abcdef", 2, 2, u'x'), u"axxdef");
  EXPECT_EQ(ZUDString::FillChar(u"abcdef", 7, 2, u'x'), u"abcdef");
  EXPECT_EQ(ZUDString::FillChar(u"abcdef", 2, -3, u'x'), u"abcdef");  // the length never changes
  // A start past the end is accepted and changes nothing, but a start below 1 breaks the
  // precondition and asserts.
  EXPECT_THROW(ZUDString::FillChar(u"abc", 0, 1, u'x'), EAssertionFailed);
}

TEST(ZUDStringPieces, CharacterClasses) {
  EXPECT_EQ(ZUDString::StripNonAlphaNumeric(u"a-1 é_B"), u"a1B");
  // The explicit length keeps the characters after the zero in the input; the function itself
  // stops at that zero.
  EXPECT_EQ(ZUDString::StripNonAlphaNumeric(String(u"ab\0cd", 5)), u"ab");
  // Only an ASCII first letter is raised, unlike AnsiUpperCase, which also handles accented
  // letters.
  EXPECT_EQ(ZUDString::UpperFirstCharacter(u"čaj"), u"čaj");
  EXPECT_EQ(ZUDString::UpperFirstCharacter(u"abc"), u"Abc");
  EXPECT_EQ(ZUDString::UpperFirstCharacter(u""), u"");
  // This is not code unit order, which would put the capital B before the small a.
  EXPECT_EQ(ZUDString::SortChars(u"cBaČ"), u"aBcČ");
}

// --- Prefixes, suffixes and quoting -----------------------------------------------

TEST(ZUDStringAffixes, Table) {
  // The text is matched without regard to its case, but the affix has to be given in capitals:
  // "ABC" is removed from "abcdef" and "abc" is not. RemoveSufix follows the same rule.
  EXPECT_EQ(ZUDString::RemovePrefix(u"ABC", u"ABCdef"), u"def");
  EXPECT_EQ(ZUDString::RemovePrefix(u"ABC", u"abcdef"), u"def");
  EXPECT_EQ(ZUDString::RemovePrefix(u"abc", u"abcdef"), u"abcdef");
  EXPECT_EQ(ZUDString::RemovePrefix(u"ABC", u"ab"), u"ab");
  EXPECT_EQ(ZUDString::RemoveSufix(u"DEF", u"abcdef"), u"abc");
  EXPECT_EQ(ZUDString::RemoveSufix(u"def", u"abcdef"), u"abcdef");
  EXPECT_EQ(ZUDString::EnsureNoPrefix(u"abc", u"ABCdef"), u"def");
  // The EnsureNo forms ignore case on both sides, accented letters included.
  EXPECT_EQ(ZUDString::EnsureNoPrefix(u"ČA", u"čaj"), u"j");
  EXPECT_EQ(ZUDString::EnsureNoPrefix(u"x", u"abc"), u"abc");
  EXPECT_EQ(ZUDString::EnsureNoPrefix(u"abcd", u"abc"), u"abc");
  EXPECT_EQ(ZUDString::EnsureNoSuffix(u".TXT", u"file.txt"), u"file");
  EXPECT_EQ(ZUDString::EnsureNoSuffix(u".xml", u"file.txt"), u"file.txt");
  EXPECT_EQ(ZUDString::AddSuffix(u"/", u"dir"), u"dir/");
  EXPECT_EQ(ZUDString::AddSuffix(u"/", u"dir/"), u"dir/");
  // The check for an existing suffix is case-sensitive, so ".txt" does not count as ".TXT" and the
  // suffix is added.
  EXPECT_EQ(ZUDString::AddSuffix(u".TXT", u"a.txt"), u"a.txt.TXT");
}

TEST(ZUDStringQuoting, Table) {
  // Quotes inside the text are not doubled, so the result is not an escaped literal.
  // SysQuotedStrWhenContainsChars below does double them.
  EXPECT_EQ(ZUDString::QuotedStr(u"it's"), u"'it's'");
  EXPECT_EQ(ZUDString::DoubleQuotedStr(u"a\"b"), u"\"a\"b\"");
  // A lone quote cannot be both the opening and the closing one, so it counts as unquoted and is
  // wrapped. DeQuotedStr leaves it alone for the same reason.
  EXPECT_EQ(ZUDString::QuotedStrIfNeed(u"'"), u"'''");
  EXPECT_EQ(ZUDString::QuotedStrIfNeed(u"'a'"), u"'a'");
  EXPECT_EQ(ZUDString::QuotedStrIfNeed(u"a"), u"'a'");
  EXPECT_EQ(ZUDString::DeQuotedStr(u"''"), u"");
  EXPECT_EQ(ZUDString::DeQuotedStr(u"'a'b'"), u"a'b");
  EXPECT_EQ(ZUDString::DeQuotedStr(u"'"), u"'");
  // Quoting depends on the listed characters alone: the space triggers it here, while the
  // apostrophe by itself in the next case does not.
  EXPECT_EQ(ZUDString::SysQuotedStrWhenContainsChars(u"it's a", u" "), u"'it''s a'");
  EXPECT_EQ(ZUDString::SysQuotedStrWhenContainsChars(u"it's", u" "), u"it's");
}

TEST(ZUDStringQuoting, GetDelimitedSubstr) {
  EXPECT_EQ(ZUDString::GetDelimitedSubstr(u"x[abc]y", u"[", u"]", false), u"abc");
  EXPECT_EQ(ZUDString::GetDelimitedSubstr(u"x[abc", u"[", u"]", false), u"");
  // The last argument decides what a missing end delimiter means: true takes the rest of the text,
  // false gives an empty result. An empty start delimiter gives an empty result even with true.
  EXPECT_EQ(ZUDString::GetDelimitedSubstr(u"x[abc", u"[", u"]", true), u"abc");
  EXPECT_EQ(ZUDString::GetDelimitedSubstr(u"x[abc]", u"", u"]", true), u"");
  EXPECT_EQ(ZUDString::GetDelimitedSubstr(u"x<<a>>b>>", u"<<", u">>", false), u"a");
  EXPECT_EQ(ZUDString::GetDelimitedSubstr(u"x[abc]", u"[", u"", true), u"abc]");
}

// --- Consuming, splitting and joining ----------------------------------------------

TEST(ZUDStringTrap, TrapStr) {
  String s = u"a;b";
  // The piece is returned and s keeps what follows the delimiter. With no delimiter left the whole
  // text is returned and s becomes empty, so a loop can run until s is empty.
  EXPECT_EQ(ZUDString::TrapStr(s, u';'), u"a");
  EXPECT_EQ(s, u"b");
  EXPECT_EQ(ZUDString::TrapStr(s, u';'), u"b");
  EXPECT_EQ(s, u"");
  s = u" x \t; y";
  // Only the returned piece is trimmed; the remainder keeps its leading space.
  EXPECT_EQ(ZUDString::TrapStrTrim(s, u';'), u"x");
  EXPECT_EQ(s, u" y");
}

TEST(ZUDStringTrap, TrapStrToStrings) {
  TStringList list;
  list.Add(u"old");
  // The list is emptied first, so "old" disappears. The final ';' closes "b" and does not start
  // another item.
  ZUDString::TrapStrToStrings(u"a;b;", u';', &list);
  EXPECT_EQ(Items(list), (std::vector<String>{u"a", u"b"}));
  ZUDString::TrapStrToStrings(u";a", u';', &list);
  EXPECT_EQ(Items(list), (std::vector<String>{u"", u"a"}));
  ZUDString::TrapStrToStrings(u"", u';', &list);
  EXPECT_EQ(list.Count(), 0);
}

TEST(ZUDStringSplit, IntoStringList) {
  // An item ends at a delimiter or at the end of a non-empty rest: "," gives one empty item, while
  // empty text gives none. An empty delimiter never splits.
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
    // Each row starts with a leftover item, so a Split that appended without clearing would fail.
    list.Add(u"stale");
    ZUDString::Split(r.text, r.delimiter, &list);
    EXPECT_EQ(Items(list), r.expected) << U8(r.text);
  }
  EXPECT_THROW(ZUDString::Split(u"a", u",", nullptr), EAssertionFailed);
}

TEST(ZUDStringJoin, StringList) {
  // A delimiter goes in only once the text built so far is more than blanks. So "" and "a" join
  // without one, and " " and "a" give " a", while an empty item after "a" keeps its place as
  // "a,,b".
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
  // The cast selects the string list overload; a null list joins to an empty text.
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
  TIntfPtr<INxListString> empty = ZUDString::Split(u"", u",");
  EXPECT_EQ(empty->GetCount(), 0);
  // The list answers both its own interface and the generic one.
  TIntfPtr<INxList<String>> generic = Supports<INxList<String>>(empty);
  // Fatal on purpose, because the next line queries this pointer.
  ASSERT_TRUE(generic);
  EXPECT_TRUE(Supports<INxListString>(generic));
}

TEST(ZUDStringJoin, GenericList) {
  TIntfPtr<INxList<String>> list = ZUDString::Split(u",a,b", u",");
  EXPECT_EQ(ZUDString::Join(list, u", ", false), u"a, b");
  // Quoting turns the empty first item into two quote characters, so the text is no longer empty
  // and the delimiter follows. Unquoted, as in the line above, that delimiter is dropped.
  EXPECT_EQ(ZUDString::Join(list, u",", true), u"'','a','b'");
  TIntfPtr<INxList<String>> quote = ZUDString::Split(u"it's", u",");
  EXPECT_EQ(ZUDString::Join(quote, u",", true), u"'it's'");
  EXPECT_EQ(ZUDString::Join(TIntfPtr<INxList<String>>(), u",", false), u"");
}

// A set stand-in that enumerates a fixed sequence of members.
class TFixedSet : public TInterfaced<TInterfacedObject> {
 public:
  // Stands before the first item until MoveNext is called. fPos counts from 1 after that call, so
  // GetCurrent reads fPos - 1 and is valid only after MoveNext has returned true.
  class TEnum : public TInterfaced<TInterfacedObject, IEnumerator<String>> {
   public:
    explicit TEnum(std::vector<String> items) : fItems(std::move(items)) {}
    String GetCurrent() override { return fItems[fPos - 1]; }
    bool MoveNext() override { return ++fPos <= fItems.size(); }
    std::vector<String> fItems;
    size_t fPos = 0;
  };
  explicit TFixedSet(std::vector<String> items) : fItems(std::move(items)) {}
  // The enumerator gets its own copy of the items, so it does not depend on the set staying alive,
  // and every call starts from the beginning.
  TIntfPtr<IEnumerator<String>> GetEnumerator() { return NxCreate<TEnum>(fItems); }
  std::vector<String> fItems;
};

TEST(ZUDStringJoin, SetWithValueMapping) {
  TIntfPtr<TFixedSet> set(NxCreate<TFixedSet>(std::vector<String>{u" ", u"a", u"b"}));
  // Blank text counts as not empty here: the delimiter goes before every later item.
  EXPECT_EQ(ZUDString::Join(set, u",", nullptr), u" ,a,b");
  // The mapping is applied before the item is added, and the delimiters stay outside the mapped
  // text.
  EXPECT_EQ(ZUDString::Join(set, u";", [](const String& s) { return u"[" + s + u"]"; }), u"[ ];[a];[b]");
  EXPECT_EQ(ZUDString::Join(TIntfPtr<TFixedSet>(), u",", nullptr), u"");
  // While the text built so far is still empty no delimiter goes in, whether the empty
  // text comes from an empty member or from the mapping.
  TIntfPtr<TFixedSet> withEmpty(NxCreate<TFixedSet>(std::vector<String>{u"", u"a", u"", u"b"}));
  // The first empty member leaves the text empty, so "a" goes in bare. The second adds only its
  // delimiter, giving "a,", and then ",b" makes "a,,b".
  EXPECT_EQ(ZUDString::Join(withEmpty, u",", nullptr), u"a,,b");
  EXPECT_EQ(ZUDString::Join(set, u",", [](const String& s) { return s == u" " ? String() : s; }), u"a,b");
}

}  // namespace
