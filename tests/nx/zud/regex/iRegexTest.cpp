/*
 * Tests the regular expression object TNxRegEx and the static shortcuts of ZUDRegEx. The object
 * takes a pattern and a subject; Match searches from the beginning, MatchAgain goes on from Start,
 * and Replace puts the expanded template in place of the current match. Offsets are 1-based and
 * count UTF-16 units. Failures are checked by exception type and exact message. The last part
 * compares Replace with a second expander written here, fed by a match that is worked out without
 * the engine.
 */
#include "nx/zud/regex/iRegex.h"
#include "platform/runtime/Scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <memory>
#include <string>
#include <vector>

namespace {

using Opt = TNxRegEx::TNxPerlRegExOptions;

// Runs f and expects an exception of type E with exactly this text. An exception of an unrelated
// type is not caught here and fails the test in the caller.
template <class E, class F>
void ExpectError(F&& f, const String& text) {
  try {
    f();
    ADD_FAILURE() << "no exception";
  } catch (const E& e) {
    EXPECT_EQ(e.Message(), text);
  }
}

TEST(ZUDRegEx, MatchTable) {
  // An empty match does not end the search: a* is empty before the b of "baaa", yet the a's
  // further on are found. Without options ^ matches at the start of the subject only, and case
  // counts.
  struct Case {
    String subject, pattern;
    bool found;
  } cases[] = {
      {u"", u"^$", false},  // an empty match is no match
      {u"abc", u"x*", false},
      {u"ab", u"\\b", false},
      {u"baaa", u"a*", true},
      {u"žltý kôň", u"^\\w+ \\w+$", true},  // \w with Unicode properties
      {u"a\u2028b", u"^b", false},
      {u"ABC", u"abc", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.subject + u" ~ " + c.pattern));
    EXPECT_EQ(ZUDRegEx::Match(c.subject, c.pattern), c.found);
  }
}

TEST(TNxRegEx, OptionsMapToTheEngine) {
  // An empty matched text marks a row where no match is expected, such as the anchored b that does
  // not stand at the start of "ab".
  struct Case {
    TNxRegEx::TNxPerlRegExOption options;
    String pattern, subject, matched;
  } cases[] = {
      {{Opt::preCaseLess}, u"abc", u"xABC", u"ABC"},
      {{Opt::preMultiLine}, u"^b", u"a\nb", u"b"},
      {{Opt::preMultiLine}, u"^b", u"a\u2028b", u"b"},  // any Unicode newline
      {{Opt::preMultiLine}, u"^b", u"a\r\nb", u"b"},
      {{Opt::preSingleLine}, u"a.b", u"a\nb", u"a\nb"},
      {{Opt::preExtended}, u"a  b # comment", u"xab", u"ab"},
      {{Opt::preAnchored}, u"b", u"ab", u""},
      {{Opt::preUnGreedy}, u"a+", u"aaa", u"a"},
      {{Opt::preCaseLess, Opt::preAnchored}, u"SELECT", u"select 1", u"select"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.pattern));
    TNxRegEx re;
    re.SetOptions(c.options);
    EXPECT_TRUE(re.Options() == c.options);
    re.SetRegEx(c.pattern);
    re.SetSubject(c.subject);
    ASSERT_EQ(re.Match(), !c.matched.empty());
    if (re.FoundMatch()) {
      EXPECT_EQ(re.MatchedExpression(), c.matched);
    }
  }
  // With this option the plain (a) does not capture, so the named group becomes number 1.
  TNxRegEx re;
  re.SetOptions({Opt::preNoAutoCapture});
  re.SetRegEx(u"(a)(?<n>b)");
  re.SetSubject(u"ab");
  ASSERT_TRUE(re.Match());
  EXPECT_EQ(re.SubExpressionCount(), 1);
  EXPECT_EQ(re.SubExpressions(1), u"b");
}

TEST(TNxRegEx, MatchPositionsAndStart) {
  TNxRegEx re;
  re.SetRegEx(u"a*");
  re.SetSubject(u"baaa");
  EXPECT_EQ(re.Start(), 1);
  ASSERT_TRUE(re.Match());
  EXPECT_EQ(re.MatchedOffset(), 2);  // the empty match at 1 does not count
  EXPECT_EQ(re.MatchedLength(), 3);
  EXPECT_EQ(re.MatchedExpression(), u"aaa");
  // Start now lies just behind the match: offset 2 plus length 3. From there a* could match only
  // the empty text at the end, so MatchAgain fails and clears the found state.
  EXPECT_EQ(re.Start(), 5);
  EXPECT_FALSE(re.MatchAgain());
  EXPECT_FALSE(re.FoundMatch());

  // A start below 1 is raised to 1.
  for (Integer start : {0, -5}) {
    re.SetStart(start);
    EXPECT_EQ(re.Start(), 1);
  }
  // Starting inside the run of a's matches only the rest of it, from position 3.
  re.SetStart(3);
  ASSERT_TRUE(re.MatchAgain());
  EXPECT_EQ(re.MatchedOffset(), 3);
  // A new subject sets Start back to 1.
  re.SetSubject(u"xa");
  EXPECT_EQ(re.Start(), 1);
  // Beyond the subject's end: an engine error, reported in the framework's words.
  re.SetStart(9);
  ExpectError<ENxRegex>([&] { re.MatchAgain(); }, u"Chyba pri uskutočňovaní regulárneho výrazu (Bad offset)");
}

// Walking the matches with MatchAgain: empty matches are skipped, and the pieces between
// the matches split the text.
TEST(TNxRegEx, GlobalMatchesAndSplitting) {
  // The second emoji is at 4 because the first takes units 1 and 2 and y is unit 3. The lookahead
  // (?=b) matches only empty text, so its row has no matches at all.
  struct Case {
    String pattern, subject;
    std::vector<std::pair<Integer, String>> matches;
  } cases[] = {
      {u"a*", u"baaacaa", {{2, u"aaa"}, {6, u"aa"}}},
      {u"x?", u"axbx", {{2, u"x"}, {4, u"x"}}},
      {u"(?=b)", u"abab", {}},
      {u"\\d+", u"1 22 333", {{1, u"1"}, {3, u"22"}, {6, u"333"}}},
      {u"\U0001F600", u"\U0001F600y\U0001F600", {{1, u"\U0001F600"}, {4, u"\U0001F600"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.pattern + u" in " + c.subject));
    TNxRegEx re;
    re.SetRegEx(c.pattern);
    re.SetSubject(c.subject);
    std::vector<std::pair<Integer, String>> found;
    for (bool m = re.Match(); m; m = re.MatchAgain()) found.emplace_back(re.MatchedOffset(), re.MatchedExpression());
    EXPECT_EQ(found, c.matches);
  }

  TNxRegEx sep;
  sep.SetRegEx(u"\\s*[,;]\\s*");
  sep.SetSubject(u"a , b;c,, d");
  std::vector<String> pieces;
  // The 1-based start of the next piece. The first separator lies at 2 with length 3, so the first
  // piece is unit 1 and from becomes 5.
  Integer from = 1;
  for (bool m = sep.Match(); m; m = sep.MatchAgain()) {
    // The distance from the last separator to this one is the length of the piece. It is 0 between
    // the two commas in a row, which gives the empty piece.
    pieces.push_back(sep.Subject().substr(size_t(from - 1), size_t(sep.MatchedOffset() - from)));
    from = sep.MatchedOffset() + sep.MatchedLength();
  }
  // No separator follows the last piece, so the loop does not add it.
  pieces.push_back(sep.Subject().substr(size_t(from - 1)));
  EXPECT_EQ(pieces, (std::vector<String>{u"a", u"b", u"c", u"", u"d"}));
}

// Positions count UTF-16 code units: a character outside the BMP takes two.
TEST(TNxRegEx, SurrogatePairsAreTwoUnits) {
  TNxRegEx re;
  re.SetRegEx(u"y(.)");
  re.SetSubject(u"x\U0001F600y\U0001F600");
  ASSERT_TRUE(re.Match());
  // The y is unit 4, after x and the two units of the emoji. The dot takes a single unit, so the
  // match has length 2 and the group holds only the first half of the pair.
  EXPECT_EQ(re.MatchedOffset(), 4);
  EXPECT_EQ(re.MatchedLength(), 2);
  EXPECT_EQ(re.SubExpressions(1), String(1, char16_t(0xD83D)));
  EXPECT_EQ(re.SubExpressionOffsets(1), 5);

  // The text has three units, and each one is replaced separately.
  String s = u"a\U0001F600";
  EXPECT_TRUE(ZUDRegEx::Replace(s, u".", u"-"));
  EXPECT_EQ(s, u"---");
  // A lone surrogate is just a code unit here, not an error.
  s = String(u"a") + char16_t(0xDC00) + u"b";
  EXPECT_TRUE(ZUDRegEx::Replace(s, u"[^ab]", u"?"));
  EXPECT_EQ(s, u"a?b");
}

TEST(TNxRegEx, ReplaceWithBackReferences) {
  struct Case {
    String pattern, subject, replacement, result;
  } cases[] = {
      {u"(\\w+) (\\w+)", u"hello world", u"$2 $1", u"world hello"},
      {u"(\\w+) (\\w+)", u"hello world", u"\\2 \\1", u"world hello"},
      {u"(\\w+) (\\w+)", u"hello world", u"\\U1", u"HELLO"},
      {u"(\\w+) (\\w+)", u"hello world", u"${2}", u"world"},
      {u"(\\w+) (\\w+)", u"hello world", u"$$", u"$"},
      {u"(\\w+) (\\w+)", u"hello world", u"$9", u""},
      {u"(\\w+) (\\w+)", u"hello world", u"$12", u"hello2"},  // no group 12: group 1, then "2"
      {u"(\\w+) (\\w+)", u"hello world", u"<$&>", u"<hello world>"},
      {u"(\\w+) (\\w+)", u"hello world", u"<\\&>", u"<hello world>"},
      {u"(\\w+) (\\w+)", u"hello world", u"$+", u"world"},
      {u"(\\w+) (\\w+)", u"hello world", u"\\$1 \\\\", u"$1 \\"},
      {u"(\\w+) (\\w+)", u"hello world", u"end\\", u"end\\"},
      {u"(\\w+) (\\w+)", u"hello world", u"cost $", u"cost $"},
      {u"(\\w+) (\\w+)", u"hello world", u"${1", u"${1"},
      {u"(\\w+) (\\w+)", u"hello world", u"${}", u"${}"},
      {u"(\\w+) (\\w+)", u"hello world", u"\\n$", u"\\n$"},
      {u"(\\w+) (\\w+)", u"say: hello world!", u"[$`]", u"say: [say: ]!"},
      {u"(\\w+) (\\w+)", u"say: hello world!", u"[$']", u"say: [!]!"},
      {u"(\\w+) (\\w+)", u"ab cd", u"[$_]", u"[ab cd]"},
      {u"(?<first>\\w+) (?<second>\\w+)", u"hello world", u"${second}-${first}", u"world-hello"},
      {u"(?<first>\\w+) (?<second>\\w+)", u"hello world", u"\\g<second>\\g<first>", u"worldhello"},
      {u"(?<first>\\w+) (?<second>\\w+)", u"hello world", u"[\\g<nope>]", u"[]"},
      {u"(?<first>\\w+) (?<second>\\w+)", u"hello world", u"${nope}", u"${nope}"},
      {u"(?<first>\\w+) (?<second>\\w+)", u"hello world", u"\\g<first", u"\\g<first"},
      {u"(\\w+) (\\w+)", u"hello WORLD", u"\\F2 \\L2 \\u1", u"World world HELLO"},
      {u".+", u"ján de-la CRUZ o'neil", u"\\I0", u"Ján De-La Cruz O'neil"},
      {u"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)", u"abcdefghijkl", u"$12$11$1", u"lka"},
      {u"(a)|(b)", u"b", u"[$1]", u"[]"},  // a group that took no part
      {u"a", u"banana", u"x", u"bxnxnx"},
      {u"a", u"banana", u"", u"bnn"},
      {u"na", u"banana", u"NA$&", u"baNAnaNAna"},
      {u"(\\d+)", u"1 22 333", u"<$1>", u"<1> <22> <333>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.replacement + u" for " + c.pattern));
    // Replace changes its first argument in place, so the row is copied.
    String subject = c.subject;
    EXPECT_TRUE(ZUDRegEx::Replace(subject, c.pattern, c.replacement));
    EXPECT_EQ(subject, c.result);
  }
  // Without a match the call returns false and leaves the text as it was.
  String subject = u"xyz";
  EXPECT_FALSE(ZUDRegEx::Replace(subject, u"a", u"x"));
  EXPECT_EQ(subject, u"xyz");
  subject = u"Banana";
  EXPECT_TRUE(ZUDRegEx::Replace(subject, u"b", u"c", {Opt::preCaseLess}));
  EXPECT_EQ(subject, u"canana");
}

TEST(TNxRegEx, ReplaceOneAtATime) {
  TNxRegEx re;
  re.SetRegEx(u"(\\d)");
  re.SetReplacement(u"<$1$1>");
  re.SetSubject(u"a1b2");
  // Replace needs a current match and uses it up, so a second call without a new match fails in
  // the same way.
  ExpectError<ENxRegex>([&] { re.Replace(); }, u"Pre nahradenie je vyžadované predchádzajúce nájdenie zhody");
  ASSERT_TRUE(re.Match());
  EXPECT_EQ(re.Replace(), u"<11>");
  EXPECT_EQ(re.Subject(), u"a<11>b2");
  // The match was at 2 and the inserted text has 4 units. Starting behind it keeps the digits just
  // inserted from being matched again.
  EXPECT_EQ(re.Start(), 6);  // after the inserted text
  EXPECT_FALSE(re.FoundMatch());
  ExpectError<ENxRegex>([&] { re.Replace(); }, u"Pre nahradenie je vyžadované predchádzajúce nájdenie zhody");
  ASSERT_TRUE(re.MatchAgain());
  EXPECT_EQ(re.MatchedOffset(), 7);
  EXPECT_EQ(re.Replace(), u"<22>");
  EXPECT_EQ(re.Subject(), u"a<11>b<22>");
}

// Expressions sharing one subject match it as each would its own copy; a replacement

// A new subject keeps the data of the last match, and Replace puts the expanded text
// where that match lay: what lies beyond the new subject is not deleted, and the text
// goes at its end.
TEST(TNxRegEx, ReplaceAfterANewSubjectUsesTheLastMatch) {
  struct Case {
    String subject, replaced;
  } cases[] = {
      {u"xyzw", u"x<a>zw"},  // the match lay at 2, length 1
      {u"xy", u"x<a>"},
      {u"x", u"x<a>"},
      {u"", u"<a>"},
  };
  for (const Case& c : cases) {
    TNxRegEx re;
    re.SetRegEx(u"a");
    re.SetReplacement(u"<$&>");
    re.SetSubject(u"banana");
    ASSERT_TRUE(re.Match());
    re.SetSubject(c.subject);
    // The template's $& still gives the "a" found in the old subject, though the new one contains
    // no a.
    EXPECT_EQ(re.Replace(), u"<a>");
    EXPECT_EQ(re.Subject(), c.replaced) << StringToUtf8(c.subject);
  }
}
// works on a copy of its own and leaves the shared text and the other expression alone.
TEST(TNxRegEx, SharedSubjectsMatchLikeOwnCopies) {
  const auto text = std::make_shared<const String>(u"ab12cd345");
  TNxRegEx digits, letters;
  digits.SetRegEx(u"\\d+");
  letters.SetRegEx(u"[a-z]+");
  digits.SetSharedSubject(text);
  letters.SetSharedSubject(text);
  EXPECT_EQ(digits.Start(), 1);
  std::vector<String> found;
  for (bool more = digits.Match(); more; more = digits.MatchAgain()) found.push_back(digits.MatchedExpression());
  for (bool more = letters.Match(); more; more = letters.MatchAgain()) found.push_back(letters.MatchedExpression());
  EXPECT_EQ(found, (std::vector<String>{u"12", u"345", u"ab", u"cd"}));
  // The addresses are equal, so the shared text is used directly and not copied.
  EXPECT_EQ(&digits.Subject(), text.get());

  digits.SetReplacement(u"<$&>");
  ASSERT_TRUE(digits.Match());
  EXPECT_EQ(digits.Replace(), u"<12>");
  EXPECT_EQ(digits.Subject(), u"ab<12>cd345");
  EXPECT_EQ(*text, u"ab12cd345");
  ASSERT_TRUE(digits.MatchAgain());
  // The position counts in the object's own changed text, where "<12>" has moved the digits from 7
  // to 9.
  EXPECT_EQ(digits.MatchedOffset(), 9);
  ASSERT_TRUE(letters.Match());
  EXPECT_EQ(letters.MatchedExpression(), u"ab");

  // An own subject again, then the shared one again.
  letters.SetSubject(u"xyz");
  ASSERT_TRUE(letters.Match());
  EXPECT_EQ(letters.MatchedExpression(), u"xyz");
  letters.SetSharedSubject(text);
  ASSERT_TRUE(letters.Match());
  EXPECT_EQ(letters.MatchedExpression(), u"ab");
  // A null shared subject is accepted and simply matches nothing.
  letters.SetSharedSubject(nullptr);
  EXPECT_FALSE(letters.Match());
}

// Options set after the pattern was handed to the engine count from the next change of
// the pattern or the next replacement on.
TEST(TNxRegEx, OptionsTakeEffectAtTheNextHandOver) {
  TNxRegEx re;
  re.SetRegEx(u"abc");
  re.SetSubject(u"ABC abc");
  ASSERT_TRUE(re.Match());
  EXPECT_EQ(re.MatchedOffset(), 5);
  re.SetOptions({Opt::preCaseLess});
  ASSERT_TRUE(re.Match());
  EXPECT_EQ(re.MatchedOffset(), 5);  // still case-sensitive
  re.SetReplacement(u"x");
  // The replacement is what hands the pattern over again, so the option set above counts from here
  // on.
  re.Replace();
  ASSERT_TRUE(re.Match());
  EXPECT_EQ(re.MatchedOffset(), 1);  // compiled again, now without case
  re.SetOptions({});
  re.SetRegEx(u"ABC");
  ASSERT_TRUE(re.Match());
  EXPECT_EQ(re.MatchedOffset(), 1);
  // The lower-case text comes first, so an offset of 5 shows that ignoring case is really off
  // again.
  re.SetSubject(u"abc ABC");
  ASSERT_TRUE(re.Match());
  EXPECT_EQ(re.MatchedOffset(), 5);
}

TEST(TNxRegEx, Errors) {
  // A pattern of white space alone is refused like an empty one, both when matching and when
  // calling Study.
  for (const String& pattern : {String(), String(u"  "), String(u"\t\r\n")}) {
    ExpectError<ENxRegex>([&] { ZUDRegEx::Match(u"abc", pattern); }, u"Nie je zadaný regulárny výraz");
    TNxRegEx re;
    re.SetRegEx(pattern);
    ExpectError<ENxRegex>([&] { re.Study(); }, u"Nie je zadaný regulárny výraz");
  }
  // None of these compiles: an unclosed group, a repeat count with its bounds reversed and a
  // character range with its ends reversed. The same message is expected for all three.
  for (const String& pattern : {String(u"("), String(u"a{2,1}"), String(u"[z-a]")})
    ExpectError<ENxRegex>([&] { ZUDRegEx::Match(u"abc", pattern); },
                          u"Chyba pri uskutočňovaní regulárneho výrazu (Required value is null)");

  TNxRegEx re;
  re.SetRegEx(u"(a)");
  re.SetSubject(u"xyz");
  // The count is refused both before the first search and after one that found nothing.
  ExpectError<ENxRegex>([&] { re.SubExpressionCount(); },
                        u"Zistenie počtu nájdených skupín je možné po predchádzajúcom nájdení zhody");
  EXPECT_FALSE(re.Match());
  ExpectError<ENxRegex>([&] { re.SubExpressionCount(); },
                        u"Zistenie počtu nájdených skupín je možné po predchádzajúcom nájdení zhody");
  re.SetSubject(u"a");
  ASSERT_TRUE(re.Match());
  EXPECT_EQ(re.SubExpressionCount(), 1);
  // The pattern has one group, so 2 is just beyond it. These errors come as EPCREError with a bare
  // text, without the sentence that wraps the ENxRegex messages.
  for (Integer index : {2, -1}) {
    ExpectError<EPCREError>([&] { re.SubExpressions(index); }, u"No substring");
    ExpectError<EPCREError>([&] { re.SubExpressionOffsets(index); }, u"No substring");
  }
}

// A match whose start lies after its end (\K in a lookahead) is refused by every
// operation, never taken as a negative length; a refused replacement leaves the subject.
TEST(TNxRegEx, MatchStartingAfterItsEndIsRefusedEverywhere) {
  // The lookahead reads ten characters and then calls group 1, whose \K moves the start of the
  // match to 0-based offset 10. After that only the x is consumed, so the match ends at 1 and its
  // length would be -9. The {0} defines the group without running it where it stands.
  const String pattern = u"(?=.{10}(?1))x(\\K){0}";
  const String subject = u"x1234567890";
  const String refused =
      u"Chyba pri uskutočňovaní regulárneho výrazu (Match starts after its end (\\K in a lookaround))";
  struct Case {
    const char* name;
    std::function<void()> run;
  } cases[] = {
      {"ZUDRegEx::Match", [&] { ZUDRegEx::Match(subject, pattern); }},
      {"ZUDRegEx::FindFirst", [&] { ZUDRegEx::FindFirst(subject, pattern); }},
      {"ZUDRegEx::FindAll", [&] { ZUDRegEx::FindAll(subject, pattern); }},
      {"ZUDRegEx::Replace",
       [&] {
         String s = subject;
         try {
           ZUDRegEx::Replace(s, pattern, u"Y");
         } catch (...) {
           EXPECT_EQ(s, subject);
           // Thrown on so that ExpectError can still check the type and message.
           throw;
         }
       }},
      {"TNxRegEx::ReplaceAll",
       [&] {
         TNxRegEx re;
         re.SetRegEx(pattern);
         re.SetReplacement(u"Y");
         re.SetSubject(subject);
         try {
           re.ReplaceAll();
         } catch (...) {
           EXPECT_EQ(re.Subject(), subject);
           // After the refusal no match data may be left that a later Replace could act on.
           EXPECT_FALSE(re.FoundMatch());
           EXPECT_EQ(re.MatchedLength(), 0);
           throw;
         }
       }},
      {"TNxRegEx::MatchAgain after a good match",
       [&] {
         TNxRegEx re;
         // The added \d gives a good match on the first digit, so the refusal comes only in
         // MatchAgain, which then has an earlier match behind it.
         re.SetRegEx(u"(?=.{10}(?1))x(\\K){0}|\\d");
         re.SetSubject(u"1x1234567890");
         ASSERT_TRUE(re.Match());
         EXPECT_EQ(re.MatchedExpression(), u"1");
         re.MatchAgain();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectError<ENxRegex>(c.run, refused);
  }
}

// A pattern from configuration that backtracks without end ends with the limit error
// under the default limits, well within a second.
TEST(TNxRegEx, CatastrophicPatternEndsWithTheLimitError) {
  for (const String& pattern : {String(u"(a+)+$"), String(u"(a|aa)+$"), String(u"^(\\w+\\s?)*$")}) {
    SCOPED_TRACE(StringToUtf8(pattern));
    // The final "!" keeps $ from matching, so the engine tries every way of dividing the a's among
    // the repeats. For (a+)+ on 40 letters that is 2^39 ways, far too many to run through.
    String subject = String(40, u'a') + u"!";
    ExpectError<ENxRegex>([&] { ZUDRegEx::Match(subject, pattern); },
                          u"Chyba pri uskutočňovaní regulárneho výrazu (Match limit)");
  }
}

TEST(TNxRegEx, MissingLibraryPassesTheEngineError) {
  // Resets the file name when the test is left, even by an exception, so that later tests do not
  // look for the missing library.
  TFinally restore([] { nx_detail::SetPcreLibraryFileName(String()); });
  nx_detail::SetPcreLibraryFileName(u"libnx-no-pcre2-16.so.0");
  ExpectError<EPCREError>([] { ZUDRegEx::Match(u"abc", u"b"); }, u"PCRE library not loaded");
  // The failed load must not last: once the name is cleared, matching works again in the same
  // process.
  nx_detail::SetPcreLibraryFileName(String());
  EXPECT_TRUE(ZUDRegEx::Match(u"abc", u"b"));
}

// Both functions return groups, not the whole match, so a pattern without groups gives an empty
// result even where it matches.
TEST(ZUDRegEx, FindFirstAndFindAll) {
  EXPECT_EQ(ZUDRegEx::FindFirst(u"key=value", u"(\\w+)=(\\w+)"), u"key");
  EXPECT_EQ(ZUDRegEx::FindAll(u"key=value", u"(\\w+)=(\\w+)"), (TNxRegExFuncFindResult{u"key", u"value"}));
  EXPECT_EQ(ZUDRegEx::FindFirst(u"key=value", u"\\w+=\\w+"), u"");
  EXPECT_TRUE(ZUDRegEx::FindAll(u"key=value", u"\\w+=\\w+").empty());
  EXPECT_EQ(ZUDRegEx::FindFirst(u"none", u"(\\d)"), u"");
  EXPECT_TRUE(ZUDRegEx::FindAll(u"none", u"(\\d)").empty());
  // Only the first match's groups, up to the last that took part.
  EXPECT_EQ(ZUDRegEx::FindAll(u"a1 b2", u"(\\w)(\\d)(x)?"), (TNxRegExFuncFindResult{u"a", u"1"}));
}

TEST(TNxRegEx, EscapeRegExChars) {
  EXPECT_EQ(TNxRegEx::EscapeRegExChars(u"a.b*c"), u"a\\.b\\*c");
  EXPECT_EQ(TNxRegEx::EscapeRegExChars(u"$()*+.?[\\]^{|}"), u"\\$\\(\\)\\*\\+\\.\\?\\[\\\\\\]\\^\\{\\|\\}");
  // A NUL becomes the two characters \0. The hyphen and accented letters are left alone, as the
  // next case shows.
  EXPECT_EQ(TNxRegEx::EscapeRegExChars(String(u"a") + char16_t(0) + u"b"), u"a\\0b");
  EXPECT_EQ(TNxRegEx::EscapeRegExChars(u"žltý-kôň"), u"žltý-kôň");
  // An escaped text used as a pattern has to match exactly itself, here at 3, behind "x ".
  const String text = u"1+1=2? (yes) [$5.00] {a|b} ^\\";
  TNxRegEx re;
  re.SetRegEx(TNxRegEx::EscapeRegExChars(text));
  re.SetSubject(u"x " + text + u" y");
  ASSERT_TRUE(re.Match());
  EXPECT_EQ(re.MatchedOffset(), 3);
  EXPECT_EQ(re.MatchedExpression(), text);
}

// A small expander of replacement templates written from their rules, over a match
// described by its subject, offset, length, groups (1-based, empty when absent), the
// highest group that took part and the group names.
struct TTemplateMatch {
  String subject;
  size_t offset = 0;  // 0-based
  size_t length = 0;
  std::vector<String> groups;  // [0] the whole match
  // The list of groups may be longer than this number needs, but never shorter: insertGroup
  // compares with count before it reads groups, so $9 does not reach past the end.
  int count = 0;
  std::map<String, int> names;
};

// Besides ASCII only á and č are mapped, the accented letters that the random subjects use. A new
// accented letter there needs an entry here and in RefLower.
char16_t RefUpper(char16_t c) {
  if (c >= u'a' && c <= u'z') return char16_t(c - 32);
  if (c == u'á') return u'Á';
  if (c == u'č') return u'Č';
  return c;
}
char16_t RefLower(char16_t c) {
  if (c >= u'A' && c <= u'Z') return char16_t(c + 32);
  if (c == u'Á') return u'á';
  if (c == u'Č') return u'č';
  return c;
}

// Mode 0 returns the text unchanged. The text must not be empty, because mode f reads its first
// character; insertGroup calls this for non-empty groups only.
String RefCase(String t, char16_t mode) {
  switch (mode) {
    case u'l': case u'L': for (auto& c : t) c = RefLower(c); break;
    case u'u': case u'U': for (auto& c : t) c = RefUpper(c); break;
    case u'f': case u'F':
      for (auto& c : t) c = RefLower(c);
      t[0] = RefUpper(t[0]);
      break;
    case u'i': case u'I': {
      // True while the next letter begins a word. Characters up to 0x26, the space among them, and
      // the listed punctuation begin a new one. An apostrophe does not, so "o'neil" becomes
      // "O'neil"; at the start of a word it is passed over and the letter behind it is raised.
      bool start = true;
      for (auto& c : t) {
        c = RefLower(c);
        if (c <= 0x26 || String(u"(*+,-.<?[{\u00B7").find(c) != String::npos) {
          start = true;
        } else if (start && c != u'\'') {
          c = RefUpper(c);
          start = false;
        }
      }
      break;
    }
    default: break;
  }
  return t;
}

// Expands the template in place. Everything before i is finished and is not scanned again, so a $
// or backslash brought in from the subject stays plain text. j runs ahead to the end of the
// reference being read.
String RefExpand(String s, const TTemplateMatch& m) {
  // Reading past the end gives NUL, which fits no reference, so the look-ahead needs no bounds
  // checks.
  auto at = [&](size_t k) -> char16_t { return k < s.size() ? s[k] : u'\0'; };
  auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  auto isStart = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; };
  auto isWord = [&](char16_t c) { return isStart(c) || isDigit(c); };
  auto nameNumber = [&](const String& n) { auto it = m.names.find(n); return it == m.names.end() ? -1 : it->second; };
  size_t i = 0;
  // Puts group n in place of s[i, j); returns false when the scan ends.
  auto insertGroup = [&](int n, size_t j, char16_t mode) {
    // The reference is removed even when its group is empty or does not exist, which is how $9
    // turns into nothing.
    s.erase(i, j - i);
    bool wasEmptied = s.empty();
    if (n <= m.count && !m.groups[n].empty()) {
      String text = RefCase(m.groups[n], mode);
      // The reference was all that was left, so i is 0 and the group becomes the whole result.
      // Going on would read the inserted text as a template.
      if (wasEmptied) {
        s = text;
        return false;
      }
      s.insert(i, text);
      i += text.size();
    }
    return true;
  };
  // A reference needs at least two characters, so a lone backslash or $ at the end stays as it is.
  while (i + 1 < s.size()) {
    char16_t c = s[i];
    char16_t mode = 0;
    size_t j = i + 1;
    bool dollar = false, digitsOnly = false;
    if (c == u'\\') {
      char16_t e = s[j];
      if (e == u'$' || e == u'\\') {
        // Removes the backslash and steps over the character it protects: \$1 comes out as the
        // plain text $1.
        s.erase(i, 1);
        i += 1;
        continue;
      }
      if (e == u'g') {
        if (j + 2 < s.size() && at(j + 1) == u'<' && isStart(at(j + 2))) {
          j = i + 4;
          while (j < s.size() && isWord(s[j])) ++j;
          if (at(j) == u'>') {
            // The name begins behind \g< at i + 3, and j stands on the closing bracket.
            int n = nameNumber(s.substr(i + 3, j - i - 3));
            ++j;
            if (n > 0) {
              if (!insertGroup(n, j, 0)) break;
            } else {
              s.erase(i, j - i);
            }
          } else {
            // There is no closing bracket, so the name stays as text and the scan goes on behind
            // it.
            i = j;
          }
        } else {
          i += 2;
        }
        continue;
      }
      if (String(u"lLuUfFiI").find(e) != String::npos) {
        mode = e;
        j = i + 2;
        // A case letter works only with a digit: \U1 is a reference, \U& is not.
        digitsOnly = true;
      }
    } else if (c == u'$') {
      if (s[i + 1] == u'$') {
        s.erase(i + 1, 1);
        i += 1;
        continue;
      }
      dollar = true;
    } else {
      ++i;
      continue;
    }
    // A value of -1 means no reference was recognised; the backslash or $ is then kept and the
    // scan moves on by one character.
    int n = -1;
    if (isDigit(at(j))) {
      n = at(j) - u'0';
      // A second digit is taken only if such a group took part. With a count of 2, $12 is group 1
      // followed by the text 2; with 12 groups it is group 12.
      if (isDigit(at(j + 1)) && n * 10 + (at(j + 1) - u'0') <= m.count) {
        n = n * 10 + (at(j + 1) - u'0');
        j += 2;
      } else {
        j += 1;
      }
    } else if (!digitsOnly) {
      if (dollar && at(j) == u'{' && j + 1 < s.size()) {
        ++j;
        long long number = -1;
        String name;
        if (isDigit(at(j))) {
          // The cap lets a run of digits of any length be read without overflow. The result still
          // lies far above count, so it inserts nothing.
          number = 0;
          while (isDigit(at(j))) number = std::min(number * 10 + (at(j++) - u'0'), 1LL << 40);
        } else if (isStart(at(j))) {
          while (j < s.size() && isWord(s[j])) name += s[j++];
        }
        // Without the closing brace n stays -1 and the text is kept. An unknown name ends the same
        // way, since nameNumber returns -1.
        if ((number >= 0 || !name.empty()) && at(j) == u'}') {
          n = number >= 0 ? int(std::min(number, 1LL << 30)) : nameNumber(name);
          ++j;
        }
      } else if (dollar && at(j) == u'_') {
        // The scan continues behind the inserted subject, so references inside it are not
        // expanded.
        s.replace(i, j + 1 - i, m.subject);
        i += m.subject.size();
        continue;
      } else if (at(j) == u'&') {
        n = 0;
        ++j;
      } else if (at(j) == u'`') {
        String before = m.subject.substr(0, m.offset);
        s.replace(i, j + 1 - i, before);
        i += before.size();
        continue;
      } else if (at(j) == u'+') {
        n = m.count;
        ++j;
      }
    }
    if (n >= 0) {
      if (!insertGroup(n, j, mode)) break;
    } else {
      ++i;
    }
  }
  return s;
}

// The match of (?<a>[a-zá]+)(-)?(?<b>[0-9a-zá]+)?(Q)? worked out by hand.
TTemplateMatch HandMatch(const String& subject) {
  auto lowerLetter = [](char16_t c) { return (c >= u'a' && c <= u'z') || c == u'á'; };
  auto word = [&](char16_t c) { return lowerLetter(c) || (c >= u'0' && c <= u'9'); };
  TTemplateMatch m;
  m.subject = subject;
  // The unnamed (-) between the two takes number 2, so b is group 3.
  m.names = {{u"a", 1}, {u"b", 3}};
  m.groups.assign(5, String());
  size_t p = 0;
  while (p < subject.size() && !lowerLetter(subject[p])) ++p;
  m.offset = p;
  size_t q = p;
  while (q < subject.size() && lowerLetter(subject[q])) ++q;
  // Stays empty when the subject has no lower-case letter of the class; the caller skips such
  // subjects.
  m.groups[1] = subject.substr(p, q - p);
  m.count = 1;
  if (q < subject.size() && subject[q] == u'-') m.groups[2] = u"-", m.count = 2, ++q;
  size_t r = q;
  while (r < subject.size() && word(subject[r])) ++r;
  // Without a hyphen this group can only begin with a digit, since the first one has taken all the
  // letters: "ab1a" gives "ab" and "1a". The count is then 3 although group 2 is absent.
  if (r > q) m.groups[3] = subject.substr(q, r - q), m.count = 3;
  if (r < subject.size() && subject[r] == u'Q') m.groups[4] = u"Q", m.count = 4, ++r;
  m.length = r - p;
  m.groups[0] = subject.substr(p, r - p);
  return m;
}

// Random templates over every escape, reference and case mode, replacing one match
// in random subjects, against the small expander above.
TEST(TNxRegEx, RandomTemplatesAgainstTheExpansionRules) {
  // Backslash and $ are listed twice so that references come up more often. RefExpand has to know
  // every form these pieces can build; the reference to the text after the match is not among
  // them. The long run of nines does not fit into 64 bits.
  const std::vector<String> pieces = {u"\\", u"\\", u"$", u"$", u"{", u"}", u"g", u"<", u">", u"0", u"1", u"2",
                                      u"3", u"4", u"9", u"&", u"`", u"+", u"_", u"l", u"U", u"f", u"I", u"i",
                                      u"a", u"b", u"zz", u" ", u"x", u"-", u"Č", u"99999999999999999999"};
  const String subjectChars = u"abáč-1Q XČ";
  // A fixed seed gives the same templates in each run, so a failure can be repeated.
  std::mt19937 rng(1176);
  int rounds = 0;
  while (rounds < 20000) {
    String subject;
    for (size_t k = 0, n = 1 + rng() % 12; k < n; ++k) subject += subjectChars[rng() % subjectChars.size()];
    TTemplateMatch m = HandMatch(subject);
    // There is nothing to match here, and the round is not counted, so all 20000 rounds reach the
    // comparison.
    if (m.groups[1].empty()) continue;
    String tmpl;
    for (size_t k = 0, n = rng() % 10; k < n; ++k) tmpl += pieces[rng() % pieces.size()];
    ++rounds;
    TNxRegEx re;
    re.SetRegEx(u"(?<a>[a-zá]+)(-)?(?<b>[0-9a-zá]+)?(Q)?");
    re.SetSubject(subject);
    re.SetReplacement(tmpl);
    ASSERT_TRUE(re.Match());
    // The hand-made match is checked against the engine first; otherwise a difference in the match
    // would look like an error in the expansion.
    ASSERT_EQ(re.SubExpressionCount(), m.count) << StringToUtf8(subject);
    ASSERT_EQ(re.MatchedOffset(), Integer(m.offset + 1));
    String expected = RefExpand(tmpl, m);
    ASSERT_EQ(re.Replace(), expected) << "template " << StringToUtf8(tmpl) << " subject " << StringToUtf8(subject);
    // Only the one match is replaced, and the text before and after it must come through
    // untouched.
    ASSERT_EQ(re.Subject(), subject.substr(0, m.offset) + expected + subject.substr(m.offset + m.length));
  }
}

}  // namespace
