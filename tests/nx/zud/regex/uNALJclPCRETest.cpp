/*
 * Tests a regular expression wrapper over PCRE2 by what a caller sees: options are set, a pattern
 * is compiled, a subject is matched, and captures, ranges, names and error state are read back
 * from the same object. Ordinary failures come back as false with an error code, while harder ones
 * throw EPCREError, and ExpectPcreError checks both its code and its text. Options that belong to
 * the pattern must be set before Compile, whereas match options take effect at the next Match. The
 * match limits and the library's file name are shared by the whole module, so tests that change
 * them put them back through scope objects.
 */
#include "nx/zud/regex/uNALJclPCRE.h"
#include "platform/runtime/Scope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Restores the module's match limits at the end of a test.
class TLimitsGuard {
 public:
  // The initializer reads the current limits before the body replaces them, so the destructor puts
  // back the caller's values. The limits are module-wide, so without this a low limit would leak
  // into later tests.
  explicit TLimitsGuard(const TPcreMatchLimits& ALimits) : fSaved(PcreMatchLimits()) { SetPcreMatchLimits(ALimits); }
  ~TLimitsGuard() { SetPcreMatchLimits(fSaved); }

 private:
  TPcreMatchLimits fSaved;
};

// Passes only when f throws EPCREError with exactly this code and text. An exception of another
// type is not caught here and leaves the calling test. The checks are non-fatal, so the caller
// goes on to its next step after a mismatch.
template <class F>
void ExpectPcreError(F&& f, Integer code, const String& text) {
  try {
    f();
    ADD_FAILURE() << "no EPCREError";
  } catch (const EPCREError& e) {
    EXPECT_EQ(e.ErrorCode(), code);
    EXPECT_EQ(e.Message(), text);
  }
}

struct TCaseCapture {
  String text;
  // One-based and inclusive, counted in UTF-16 code units. An empty capture has last = first - 1,
  // as 2 and 1 for the group of "x()y" in "xy"; a group that took no part has 0 and -1.
  Integer first, last;
};
struct TMatchCase {
  const char* name;
  String pattern;
  TJclRegExOptions options;
  String subject;
  // One-based. Length + 1 is a valid start, as 3 for "ab", where only an empty match such as "$"
  // can succeed.
  Integer start;
  bool found;
  // Groups after the last one that matched are left out: "(a)|(b)" lists two captures for "a" but
  // three for "b", where the unset first group keeps its place.
  std::vector<TCaseCapture> captures;  // from capture 0; CaptureCount is their number
};

TEST(TJclWideRegEx, MatchesWithOptionsAndCaptures) {
  // Neighbouring rows often share a pattern and subject and differ in one option, so a failure
  // points to that option: "a.b" misses "a\nb" without roDotAll and covers 1 to 3 with it. The
  // rows without a newline option count on LF being a line end by default.
  const TMatchCase cases[] = {
      {"no groups", u"abc", {}, u"xabc", 1, true, {{u"abc", 2, 4}}},
      {"unset group", u"(a)|(b)", {}, u"b", 1, true, {{u"b", 1, 1}, {u"", 0, -1}, {u"b", 1, 1}}},
      {"trailing unset group", u"(a)|(b)", {}, u"a", 1, true, {{u"a", 1, 1}, {u"a", 1, 1}}},
      {"empty capture", u"x()y", {}, u"xy", 1, true, {{u"xy", 1, 2}, {u"", 2, 1}}},
      {"start offset", u"abc", {}, u"abcabc", 2, true, {{u"abc", 4, 6}}},
      {"start at end", u"$", {}, u"ab", 3, true, {{u"", 3, 2}}},
      {"case", u"ABC", {}, u"xabc", 1, false, {}},
      {"caseless", u"ABC", {roIgnoreCase}, u"xabc", 1, true, {{u"abc", 2, 4}}},
      {"caseless Slovak", u"ŽLŤ", {roIgnoreCase, roUTF8}, u"žlť", 1, true, {{u"žlť", 1, 3}}},
      {"single line", u"^b", {}, u"a\nb", 1, false, {}},
      {"multi line", u"^b", {roMultiLine}, u"a\nb", 1, true, {{u"b", 3, 3}}},
      {"dot and newline", u"a.b", {}, u"a\nb", 1, false, {}},
      {"dot all", u"a.b", {roDotAll}, u"a\nb", 1, true, {{u"a\nb", 1, 3}}},
      {"extended", u"a b # note", {roExtended}, u"ab", 1, true, {{u"ab", 1, 2}}},
      {"anchored", u"b", {roAnchored}, u"ab", 1, false, {}},
      {"anchored at start", u"b", {roAnchored}, u"ab", 2, true, {{u"b", 2, 2}}},
      {"greedy", u"a+", {}, u"aaa", 1, true, {{u"aaa", 1, 3}}},
      {"ungreedy", u"a+", {roUnGreedy}, u"aaa", 1, true, {{u"a", 1, 1}}},
      {"no auto capture", u"(a)(?<n>b)", {roNoAutoCapture}, u"ab", 1, true, {{u"ab", 1, 2}, {u"b", 2, 2}}},
      {"empty match", u"x*", {}, u"ab", 1, true, {{u"", 1, 0}}},
      {"not empty", u"x*", {roNotEmpty}, u"ab", 1, false, {}},
      {"not empty at start", u"a*", {roNotEmptyAtStart}, u"baa", 1, true, {{u"aa", 2, 3}}},
      {"not bol", u"^a", {roNotBOL}, u"a", 1, false, {}},
      {"not eol", u"a$", {roNotEOL}, u"a", 1, false, {}},
      {"dollar before final newline", u"a$", {}, u"a\n", 1, true, {{u"a", 1, 1}}},
      {"dollar end only", u"a$", {roDollarEndOnly}, u"a\n", 1, false, {}},
      {"newline CR", u"^b", {roMultiLine, roNewLineCR}, u"a\rb", 1, true, {{u"b", 3, 3}}},
      {"newline CR not LF", u"^b", {roMultiLine, roNewLineCR}, u"a\nb", 1, false, {}},
      {"newline any", u"^b", {roMultiLine, roNewLineAny}, u"a\u2028b", 1, true, {{u"b", 3, 3}}},
      {"\\w without UCP", u"\\w", {}, u"-č", 1, false, {}},
      {"\\w with UCP", u"\\w", {roUCP}, u"-č", 1, true, {{u"č", 2, 2}}},
      {"first line", u"b", {roFirstLine}, u"a\nb", 1, false, {}},
      {"duplicate names", u"(?<n>a)|(?<n>b)", {roDupNames}, u"b", 1, true, {{u"b", 1, 1}, {u"", 0, -1}, {u"b", 1, 1}}},
  };
  for (const TMatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    TJclWideRegEx re;
    re.SetOptions(c.options);
    // A fatal assertion returns from the whole test, so the rows after a failing one are not run;
    // the trace gives the name of the row that stopped it.
    ASSERT_TRUE(re.Compile(c.pattern, true, false, false)) << StringToUtf8(re.ErrorMessage());
    ASSERT_EQ(re.Match(c.subject, c.start), c.found);
    // Captures are checked only after a match, because a failed match does not reset the capture
    // count.
    if (!c.found) continue;
    ASSERT_EQ(re.CaptureCount(), Integer(c.captures.size()));
    for (Integer i = 0; i < Integer(c.captures.size()); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(re.Captures(i), c.captures[size_t(i)].text);
      EXPECT_EQ(re.CaptureRanges(i).FirstPos, c.captures[size_t(i)].first);
      EXPECT_EQ(re.CaptureRanges(i).LastPos, c.captures[size_t(i)].last);
    }
    // Valid indexes run from 0 to CaptureCount - 1. The two calls probe just outside each end;
    // with one capture these are 1 and -1.
    ExpectPcreError([&] { re.Captures(re.CaptureCount()); }, -7, u"No substring");
    ExpectPcreError([&] { re.CaptureRanges(-1); }, -7, u"No substring");
  }
}

TEST(TJclWideRegEx, FailedMatchKeepsTheCaptureCount) {
  TJclWideRegEx re;
  ASSERT_TRUE(re.Compile(u"(a)(b)?", true, false, false));
  EXPECT_EQ(re.CaptureCount(), 2);  // the pattern's groups
  ASSERT_TRUE(re.Match(u"xa"));
  EXPECT_EQ(re.CaptureCount(), 2);  // highest matched group + 1
  // No match is a normal result, returned as false with code -1 and not thrown. The subject is
  // already the new one while the count is still that of the earlier match, so the count alone
  // does not tell whether the last match succeeded.
  EXPECT_FALSE(re.Match(u"zzz"));
  EXPECT_EQ(re.ErrorCode(), -1);
  EXPECT_EQ(re.CaptureCount(), 2);
  EXPECT_EQ(re.Subject(), u"zzz");
}

TEST(TJclWideRegEx, StartOffsetsOutsideTheSubjectAreBadOffsets) {
  TJclWideRegEx re;
  ASSERT_TRUE(re.Compile(u"a", true, false, false));
  // For three code units the valid starts are 1 to 4. Starting at 4 searches an empty rest and
  // finds nothing; 5 and 0 throw.
  EXPECT_FALSE(re.Match(u"bca", 4));  // length + 1 is allowed
  ExpectPcreError([&] { re.Match(u"bca", 5); }, -24, u"Bad offset");
  ExpectPcreError([&] { re.Match(u"bca", 0); }, -24, u"Bad offset");
  // In UTF mode the start is clamped into the subject.
  re.SetOptions({roUTF8});
  // UTF mode is part of the compiled pattern, so the changed option needs a new Compile before it
  // counts.
  ASSERT_TRUE(re.Compile(u"a", true, false, false));
  // Start 0 moves up to the beginning and finds the "a" at position 3; start 9 moves back to the
  // end, where nothing is left, so the result is false and not an error.
  EXPECT_TRUE(re.Match(u"bca", 0));
  EXPECT_FALSE(re.Match(u"bca", 9));
}

// \K inside a lookahead reached through recursion makes PCRE2 report a match that starts
// after its end; it is refused, and no capture of it can be read as a range.
TEST(TJclWideRegEx, MatchStartingAfterItsEndIsRefused) {
  TJclWideRegEx re;
  // The group repeated zero times is never matched in place and serves only as the target of (?1).
  // In "x1234567890" the lookahead passes ten characters and \K sets the match start to offset 10,
  // but the match itself ends after "x" at offset 1. In "x123" there are not ten characters, so
  // the lookahead fails and there is simply no match.
  ASSERT_TRUE(re.Compile(u"(?=.{10}(?1))x(\\K){0}", true, false, false));
  ExpectPcreError([&] { re.Match(u"x1234567890"); }, PcreErrorCodeOf(-60),
                  u"Match starts after its end (\\K in a lookaround)");
  const TJclCaptureRange range = re.CaptureRanges(0);
  // Keeps the length LastPos - FirstPos + 1 from being negative, even after a refused match.
  EXPECT_LE(range.FirstPos, range.LastPos + 1);
  EXPECT_EQ(re.Captures(0), u"");
  // The same pattern still matches where the lookahead does not move the start.
  EXPECT_FALSE(re.Match(u"x123"));
  // Outside a lookaround \K moves the start forward but not past the end, so the match is accepted
  // and covers only "b".
  ASSERT_TRUE(re.Compile(u"a\\Kb", true, false, false));
  ASSERT_TRUE(re.Match(u"ab"));
  EXPECT_EQ(re.CaptureRanges(0).FirstPos, 2);
  EXPECT_EQ(re.Captures(0), u"b");
}

// Compile errors are returned with the library's text and the one-based offset in the
// pattern; a match without compiled code reports "Required value is null".
TEST(TJclWideRegEx, InvalidPatternsGiveTheirErrorTextAndOffset) {
  struct Case {
    String pattern;
    String message;
    // One-based, so a pattern that breaks off too early is reported one past its last character:
    // "(" gives 2 and "[a" gives 3.
    Integer offset;
  } cases[] = {
      {u"(", u"missing closing parenthesis", 2},
      {u"x(?", u"missing closing parenthesis", 4},
      {u"a{2,1}", u"numbers out of order in {} quantifier", 6},
      {u"[a", u"missing terminating ] for character class", 3},
      {u"?", u"quantifier does not follow a repeatable item", 1},
      {u"a\\", u"\\ at end of pattern", 3},
      {u"(?<n>a)(?<n>b)", u"two named subpatterns have the same name (PCRE2_DUPNAMES not set)", 13},
      {u"\\k<zz>", u"reference to non-existent subpattern", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.pattern));
    TJclWideRegEx re;
    EXPECT_FALSE(re.Compile(c.pattern, true, false, false));
    EXPECT_EQ(re.ErrorMessage(), c.message);
    EXPECT_EQ(re.ErrorOffset(), c.offset);
    // PCRE2 numbers its compile errors from 100 upwards and its match errors below zero, so the
    // sign tells the two kinds apart.
    EXPECT_GT(re.ErrorCode(), 100);
    EXPECT_EQ(re.Pattern(), c.pattern);
    ExpectPcreError([&] { re.Match(u"abc"); }, -2, u"Required value is null");
  }
  TJclWideRegEx re;
  // Here Compile throws instead of returning false, with the same code that Match gives when there
  // is no compiled pattern.
  ExpectPcreError([&] { re.Compile(String(), true, false, false); }, -2, u"Required value is null");
  // A good pattern after a bad one clears the error.
  EXPECT_FALSE(re.Compile(u"(", true, false, false));
  EXPECT_TRUE(re.Compile(u"a", true, false, false));
  EXPECT_EQ(re.ErrorCode(), 0);
  EXPECT_EQ(re.ErrorMessage(), u"");
  EXPECT_TRUE(re.Match(u"a"));
}

TEST(TJclWideRegEx, NamedGroups) {
  TJclWideRegEx re;
  ASSERT_TRUE(re.Compile(u"(?<key>\\w+)=(?<value>\\w*)(?<rest>;.*)?", true, false, false));
  EXPECT_EQ(re.CaptureNameCount(), 3);
  EXPECT_EQ(re.CaptureNames(0), u"key");  // the name table is sorted by name
  EXPECT_EQ(re.CaptureNames(1), u"rest");
  EXPECT_EQ(re.CaptureNames(2), u"value");
  ExpectPcreError([&] { re.CaptureNames(3); }, -7, u"No substring");
  // IndexOfName gives the group number and not the place in the sorted name table: "key" is entry
  // 0 there but capture 1.
  EXPECT_EQ(re.IndexOfName(u"key"), 1);
  EXPECT_EQ(re.IndexOfName(u"value"), 2);
  // Names are case-sensitive. An unknown name is returned as -7 here, while NamedCaptures throws
  // that code.
  EXPECT_EQ(re.IndexOfName(u"Key"), -7);
  EXPECT_TRUE(re.IsNameValid(u"rest"));
  EXPECT_FALSE(re.IsNameValid(u"nope"));

  ASSERT_TRUE(re.Match(u"a key=val end"));
  EXPECT_EQ(re.NamedCaptures(u"key"), u"key");
  EXPECT_EQ(re.NamedCaptures(u"value"), u"val");
  ExpectPcreError([&] { re.NamedCaptures(u"nope"); }, -7, u"No substring");

  TJclWideRegEx none;
  ASSERT_TRUE(none.Compile(u"(a)", true, false, false));
  EXPECT_EQ(none.CaptureNameCount(), 0);
}

TEST(TJclWideRegEx, ChangedCapturesMakeTheResult) {
  TJclWideRegEx re;
  ASSERT_TRUE(re.Compile(u"(?<from>\\d+)-(\\d+)", true, false, false));
  ASSERT_TRUE(re.Match(u"x 12-34 y"));
  EXPECT_EQ(re.Result(), u"x 12-34 y");
  re.SetCapture(1, u"7");
  re.SetNamedCapture(u"from", u"8");  // the same capture again: its value is replaced
  re.SetCapture(2, u"990");
  // The result is the subject with each changed capture replaced and the text between and around
  // them copied. Replacements may differ in length from what they replace: "12" became "8" and
  // "34" became "990".
  EXPECT_EQ(re.Result(), u"x 8-990 y");
  // Captures reads the subject's own text until SetViewChanges turns the changed values on.
  EXPECT_EQ(re.Captures(1), u"12");
  re.SetViewChanges(true);
  EXPECT_EQ(re.Captures(1), u"8");
  // Changing an inner group does not alter capture 0, even in the changed view.
  EXPECT_EQ(re.Captures(0), u"12-34");
  ExpectPcreError([&] { re.SetCapture(3, u"x"); }, -7, u"No substring");
  // The next match starts without changes.
  ASSERT_TRUE(re.Match(u"5-6"));
  // The view of changes is still switched on, but the new match dropped the values set before, so
  // both calls show the subject's own text.
  EXPECT_EQ(re.Result(), u"5-6");
  EXPECT_EQ(re.Captures(1), u"5");
}

// Without UTF mode a character outside the BMP is two code units; in UTF mode it is one
// character and positions stay on its boundaries.
TEST(TJclWideRegEx, SurrogatePairs) {
  const String subject = u"a\U0001F600b";  // a, D83D, DE00, b
  TJclWideRegEx units;
  ASSERT_TRUE(units.Compile(u"a(.)", true, false, false));
  ASSERT_TRUE(units.Match(subject));
  // The dot took only the high half of the pair, so a capture can hold a lone surrogate when UTF
  // mode is off.
  EXPECT_EQ(units.Captures(1), String(1, char16_t(0xD83D)));
  ASSERT_TRUE(units.Compile(u"a(..)b", true, false, false));
  ASSERT_TRUE(units.Match(subject));
  EXPECT_EQ(units.CaptureRanges(1).FirstPos, 2);
  EXPECT_EQ(units.CaptureRanges(1).LastPos, 3);

  TJclWideRegEx utf;
  utf.SetOptions({roUTF8});
  ASSERT_TRUE(utf.Compile(u"a(.)b", true, false, false));
  ASSERT_TRUE(utf.Match(subject));
  EXPECT_EQ(utf.Captures(1), u"\U0001F600");
  // Positions count code units in UTF mode too, so a single character can span 2 to 3.
  EXPECT_EQ(utf.CaptureRanges(1).FirstPos, 2);
  EXPECT_EQ(utf.CaptureRanges(1).LastPos, 3);
  ASSERT_TRUE(utf.Compile(u"b", true, false, false));
  ASSERT_TRUE(utf.Match(subject, 4));
  // Position 3 is the low half of the pair. Such a start is refused and not moved to a boundary,
  // unlike a start outside the subject.
  ExpectPcreError([&] { utf.Match(subject, 3); }, -11, u"Bad UTF-16 offset");
  ExpectPcreError([&] { utf.Match(String(u"a") + char16_t(0xD800) + u"b"); }, -10, u"Bad UTF-16");
}

TEST(TJclWideRegEx, Utf16CodePointHelpers) {
  // Five code units: "a", a valid pair at 2 and 3, a lone low surrogate at 4 and a lone high one
  // at 5. Reading at 3 fails as well, since that is the middle of the pair.
  const String s = String(u"a\U0001F600") + char16_t(0xDC00) + char16_t(0xD800);
  struct Case {
    Integer pos;
    uint32_t cp;
    Integer next;
  } reads[] = {{1, u'a', 2}, {2, 0x1F600, 4}, {3, 0, -1}, {4, 0, -1}, {5, 0, -1}, {0, 0, -1}, {6, 0, -1}};
  for (const Case& c : reads) {
    SCOPED_TRACE(c.pos);
    // The position is read and written by the call: it advances by one or two units, or becomes -1
    // when no code point can be read there. The returned value is compared only on success.
    Integer pos = c.pos;
    const uint32_t cp = Utf16ReadCodePoint(s, pos);
    EXPECT_EQ(pos, c.next);
    if (c.next > 0) {
      EXPECT_EQ(cp, c.cp);
    }
  }

  String w = u"xyz";
  Integer pos = 1;
  // Writing overwrites units in place and does not lengthen the string: the pair replaces "x" and
  // "y", and the position moves from 1 to 3.
  EXPECT_TRUE(Utf16WriteCodePoint(w, pos, 0x10348));
  EXPECT_EQ(pos, 3);
  EXPECT_EQ(w, u"\U00010348z");
  // This refusal leaves the position at 3, since the next write still lands there.
  EXPECT_FALSE(Utf16WriteCodePoint(w, pos, 0x10348));  // one unit left: no pair fits
  EXPECT_EQ(w, u"\U00010348z");
  EXPECT_TRUE(Utf16WriteCodePoint(w, pos, u'Ž'));
  EXPECT_EQ(pos, 4);
  EXPECT_EQ(w, u"\U00010348Ž");
  EXPECT_FALSE(Utf16WriteCodePoint(w, pos, u'a'));
  // The highest Unicode code point is 0x10FFFF, so this value cannot be encoded.
  EXPECT_FALSE(Utf16WriteCodePoint(w, pos, 0x110000));
  EXPECT_EQ(pos, -1);
}

// A pattern that backtracks without end stops at the module's limits.
TEST(TJclWideRegEx, CatastrophicBacktrackingStopsAtTheLimits) {
  TJclWideRegEx re;
  // The nested repeats can split a run of 40 letters in 2^39 ways, and the final "b" makes each of
  // them fail, so only a limit ends the search in reasonable time.
  ASSERT_TRUE(re.Compile(u"(a+)+$", true, false, false));
  {
    // Each block lowers a different one of the three limits and leaves the others high, so the
    // error comes from the lowered one. The first is reported as -8, the other two as -21.
    TLimitsGuard limits({100000, 1000000, 65536});
    ExpectPcreError([&] { re.Match(String(40, u'a') + u"b"); }, -8, u"Match limit");
    EXPECT_EQ(re.ErrorCode(), -8);
  }
  // Each repetition leaves a backtracking point; the class has no one code unit the
  // library could look for first.
  ASSERT_TRUE(re.Compile(u"(a|b)*[cd]", true, false, false));
  {
    TLimitsGuard limits({10000000, 500, 65536});
    ExpectPcreError([&] { re.Match(String(5000, u'a')); }, -21, u"Recursion limit");
    // A hundred repetitions stay under the limit of 500 that 5000 exceeded, so the limit does not
    // stop ordinary subjects.
    EXPECT_TRUE(re.Match(String(100, u'a') + u"c"));
  }
  {
    TLimitsGuard limits({10000000, 10000000, 1024});
    ExpectPcreError([&] { re.Match(String(200000, u'a')); }, -21, u"Recursion limit");
  }
}

TEST(TJclWideRegEx, DfaMatchingGivesEveryMatchAtTheFirstStart) {
  TJclWideRegEx re;
  re.SetDfaMode(true);
  re.SetCaptureCount(30);
  ASSERT_TRUE(re.Compile(u"<.*>", true, false, false));
  ASSERT_TRUE(re.Match(u"x<a> <b> y"));
  // In DFA mode the captures are not groups but the alternative matches from one start. In "x<a>
  // <b> y" they begin at 2 and end at 8 and at 4.
  ASSERT_EQ(re.CaptureCount(), 2);  // longest first
  EXPECT_EQ(re.Captures(0), u"<a> <b>");
  EXPECT_EQ(re.Captures(1), u"<a>");
  EXPECT_EQ(re.CaptureRanges(1).FirstPos, 2);
  // No new Compile is needed, because this option is read when matching.
  re.SetOptions({roDfaShortest});
  ASSERT_TRUE(re.Match(u"x<a> <b> y"));
  EXPECT_EQ(re.CaptureCount(), 1);
  EXPECT_EQ(re.Captures(0), u"<a>");
  EXPECT_FALSE(re.Match(u"<<<"));
}

TEST(TJclWideRegEx, CalloutsSeeThePositionsAndCanFailOrAbort) {
  TJclWideRegEx re;
  ASSERT_TRUE(re.Compile(u"(a)(?C7)b", true, false, false));
  std::vector<std::vector<Integer>> calls;
  Integer answer = 0;
  String seen;
  // The handler answers through ErrorCode: 0 goes on, a positive value fails at this point so that
  // the matcher tries elsewhere, and a negative value ends the match with that error.
  re.SetOnCallout([&](TJclRegExBase* Sender, Integer Index, Integer MatchStart, Integer SubjectPos, Integer LastCapture,
                      Integer PatternPos, Integer NextItemLength, Integer& ErrorCode) {
    calls.push_back({Index, MatchStart, SubjectPos, LastCapture, PatternPos, NextItemLength});
    // Captures can be read while the match is still running; group 1 is already closed when this
    // callout is reached.
    seen = Sender->Captures(1);
    ErrorCode = answer;
  });
  ASSERT_TRUE(re.Match(u"xab"));
  ASSERT_EQ(calls.size(), 1u);
  // Callout 7 is reached in "xab" with the match begun at 2 and the next character at 3, and group
  // 1 closed last. In the pattern the next item, "b", stands at position 9 and is one unit long.
  EXPECT_EQ(calls[0], (std::vector<Integer>{7, 2, 3, 1, 9, 1}));
  EXPECT_EQ(seen, u"a");
  EXPECT_EQ(re.Captures(0), u"ab");

  answer = 1;  // fail here, go on elsewhere
  calls.clear();
  EXPECT_FALSE(re.Match(u"xabab"));
  // Each "a" in "xabab" reaches the callout once, at both possible starts, and is refused there.
  EXPECT_EQ(calls.size(), 2u);

  answer = -8;  // end the match with that error
  ExpectPcreError([&] { re.Match(u"ab"); }, -8, u"Match limit");

  re.SetOnCallout([](TJclRegExBase*, Integer, Integer, Integer, Integer, Integer, Integer, Integer&) {
    throw Exception(u"handler failed");
  });
  // The handler's exception does not reach the caller as itself: Match throws its own error with
  // code -998, and the handler's text is kept in ErrorMessage.
  ExpectPcreError([&] { re.Match(u"ab"); }, -998, u"Unhandled exception in callout");
  EXPECT_EQ(re.ErrorMessage(), u"handler failed");

  // Without a handler the callout in the pattern is passed over and the match succeeds.
  re.SetOnCallout(nullptr);
  EXPECT_TRUE(re.Match(u"ab"));
}

TEST(TJclWideRegEx, JitAndLocaleTablesMatchTheSame) {
  // Runs all four combinations, since JIT code and locale tables may change how a match is found
  // but not its result.
  for (bool jit : {false, true}) {
    for (bool locale : {false, true}) {
      SCOPED_TRACE(std::to_string(jit) + std::to_string(locale));
      TJclWideRegEx re;
      re.SetOptions({roIgnoreCase});
      ASSERT_TRUE(re.Compile(u"(\\d+)-([a-z]+)", true, locale, jit));
      ASSERT_TRUE(re.Match(u"id 42-ABC"));
      EXPECT_EQ(re.Captures(2), u"ABC");
      EXPECT_EQ(re.CaptureRanges(1).FirstPos, 4);
    }
  }
}

TEST(TJclWideRegEx, OptionsTranslateToTheirColumns) {
  TJclWideRegEx re;
  re.SetOptions({roAnchored, roNotEmpty, roIgnoreCase, roDfaShortest});
  // The first argument chooses matching over compiling, the second the DFA matcher. One option set
  // gives a different word for each, because an option counts only in the columns where it has a
  // meaning.
  const uint32_t compile = re.TranslateOptions(false, false);
  const uint32_t match = re.TranslateOptions(true, false);
  const uint32_t dfa = re.TranslateOptions(true, true);
  EXPECT_NE(compile, 0u);
  EXPECT_NE(match, compile);
  EXPECT_NE(dfa, match);
  // Anchoring counts in every column, caseless only when compiling.
  re.SetOptions({roAnchored});
  const uint32_t anchored = re.TranslateOptions(false, false);
  EXPECT_EQ(re.TranslateOptions(true, false), anchored);
  EXPECT_EQ(re.TranslateOptions(true, true), anchored);
  re.SetOptions({roIgnoreCase});
  EXPECT_EQ(re.TranslateOptions(true, false), 0u);
  EXPECT_TRUE(re.IsUtf16Engine());
}

TEST(PcreErrors, CodesAndTexts) {
  struct Case {
    Integer code;
    // Changes only the wording: -10 reads "Bad UTF-16" or "Bad UTF-8". Codes without a text of
    // their own, such as -31 and -5000, give "Unknown error" but keep their number in the
    // exception.
    bool utf16;
    String text;
  } cases[] = {
      {-1, true, u"No match"},          {-7, true, u"No substring"},       {-8, true, u"Match limit"},
      {-10, true, u"Bad UTF-16"},       {-10, false, u"Bad UTF-8"},        {-21, true, u"Recursion limit"},
      {-25, false, u"Short UTF-8"},     {-30, true, u"Bad Restart"},       {-31, true, u"Unknown error"},
      {-996, true, u"No JIT support in this version of PCRE"},
      {-997, true, u"No UTF-16 support in this version of PCRE"},
      {-999, true, u"Study failed"},    {-5000, true, u"Unknown error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ExpectPcreError([&] { CheckPcreResult(c.code, c.utf16); }, c.code, c.text);
  }
  // Zero and positive results are not errors and must pass without an exception.
  CheckPcreResult(0, true);
  CheckPcreResult(5, true);
}

// With the library absent the module works on; the first call that needs the library
// reports it.
TEST(PcreLibrary, MissingLibraryIsReportedAtTheFirstCall) {
  // Set up before the name is changed, so that the name is put back even when the test is left
  // early; otherwise later tests would look for a library that does not exist.
  TFinally restore([] { nx_detail::SetPcreLibraryFileName(String()); });
  nx_detail::SetPcreLibraryFileName(u"libnx-no-pcre2-16.so.0");
  EXPECT_FALSE(LoadPcreLibrary());
  TJclWideRegEx re;
  // The code is 0 here, so a caught error cannot be told from success by its code alone.
  ExpectPcreError([&] { re.Compile(u"a", true, false, false); }, 0, u"PCRE library not loaded");
  nx_detail::SetPcreLibraryFileName(String());
  EXPECT_TRUE(LoadPcreLibrary());
  // The object that failed earlier works once the library can be loaded; it need not be created
  // again.
  EXPECT_TRUE(re.Compile(u"a", true, false, false));
  EXPECT_TRUE(re.Match(u"a"));
}

}  // namespace
