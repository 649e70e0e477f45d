// The regular-expression class and its code-point helpers compared over random inputs
// with small references written from their rules: the error texts of every code, the
// code-point reads and writes at any position, the result text with changed captures,
// and the positions of captures in subjects with characters beyond the BMP.
#include "nx/zud/regex/uNALJclPCRE.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <random>
#include <vector>

namespace {

// The second text of an entry is set just where the wording depends on the unit width; null means
// both widths share the first. Code -10 gives "Bad UTF-16" for true and "Bad UTF-8" for false,
// while -1 gives "No match" for both. A code without an entry gives "Unknown error".
String ReferenceErrorText(Integer code, bool utf16) {
  static const std::map<Integer, std::pair<const char16_t*, const char16_t*>> texts = {
      {-1, {u"No match", nullptr}},
      {-2, {u"Required value is null", nullptr}},
      {-3, {u"Bad option", nullptr}},
      {-4, {u"Bad magic", nullptr}},
      {-5, {u"Unknown node", nullptr}},
      {-6, {u"Out of memory", nullptr}},
      {-7, {u"No substring", nullptr}},
      {-8, {u"Match limit", nullptr}},
      {-9, {u"Callout", nullptr}},
      {-10, {u"Bad UTF-16", u"Bad UTF-8"}},
      {-11, {u"Bad UTF-16 offset", u"Bad UTF-8 offset"}},
      {-12, {u"Partial", nullptr}},
      {-13, {u"Bad partial", nullptr}},
      {-14, {u"Internal", nullptr}},
      {-15, {u"Bad count", nullptr}},
      {-16, {u"DFA UItem", nullptr}},
      {-17, {u"DFA UCond", nullptr}},
      {-18, {u"DFA UMLimit", nullptr}},
      {-19, {u"DFA WSSize", nullptr}},
      {-20, {u"DFA Recurse", nullptr}},
      {-21, {u"Recursion limit", nullptr}},
      {-22, {u"Null WS limit", nullptr}},
      {-23, {u"Bad new line", nullptr}},
      {-24, {u"Bad offset", nullptr}},
      {-25, {u"Short UTF-16", u"Short UTF-8"}},
      {-26, {u"Recurse loop", nullptr}},
      {-27, {u"JIT stack limit", nullptr}},
      {-28, {u"Bad Mode", nullptr}},
      {-29, {u"Bad endianness", nullptr}},
      {-30, {u"Bad Restart", nullptr}},
      {-996, {u"No JIT support in this version of PCRE", nullptr}},
      {-997, {u"No UTF-16 support in this version of PCRE", u"No UTF-8 support in this version of PCRE"}},
      {-998, {u"Unhandled exception in callout", nullptr}},
      {-999, {u"Study failed", nullptr}},
  };
  auto it = texts.find(code);
  if (it == texts.end()) return u"Unknown error";
  return (!utf16 && it->second.second) ? it->second.second : it->second.first;
}

TEST(PcreErrorsRandom, EveryCodeHasItsText) {
  // The run from -1100 to 1 covers the gap between -30 and -996 and the codes below -999, where
  // the fallback text is due; the extremes check that no index or negation is made from the code
  // unguarded.
  std::vector<Integer> codes = {INT_MIN, INT_MIN + 1, -1000000, INT_MAX, 0, 1};
  for (Integer c = -1100; c <= 1; ++c) codes.push_back(c);
  for (Integer code : codes) {
    for (bool utf16 : {true, false}) {
      SCOPED_TRACE(code);
      // Zero and above are results, not errors, so the check must let them pass without an
      // exception.
      if (code >= 0) {
        EXPECT_NO_THROW(CheckPcreResult(code, utf16));
        continue;
      }
      try {
        CheckPcreResult(code, utf16);
        // ADD_FAILURE records the miss and goes on, where FAIL would leave the test and skip the
        // remaining codes.
        ADD_FAILURE() << "no EPCREError";
      } catch (const EPCREError& e) {
        EXPECT_EQ(e.ErrorCode(), code);
        EXPECT_EQ(e.Message(), ReferenceErrorText(code, utf16));
      }
    }
  }
}

// Code units that make every case of the walk: ASCII, BMP, both halves of a pair, and
// each half alone.
String RandomUnits(std::mt19937& rng, int maxLength) {
  // D800, DBFF, DC00 and DFFF are the ends of the two surrogate ranges and FFFF is the largest
  // single unit. Six of the ten entries are halves, so pairs, lone halves and halves in the wrong
  // order all turn up often by chance.
  static const char16_t pool[] = {u'a', u'Z', 0x017E, 0xFFFF, 0xD83D, 0xDE00, 0xD800, 0xDBFF, 0xDC00, 0xDFFF};
  String s(rng() % (maxLength + 1), u'a');
  for (auto& c : s) c = pool[rng() % std::size(pool)];
  return s;
}

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

TEST(Utf16CodePointsRandom, ReadAndWriteAgreeWithTheirRules) {
  // A fixed seed gives the same inputs on each run, so the round number in a failure message is
  // enough to find the case again.
  std::mt19937 rng(1175);
  for (int round = 0; round < 5000; ++round) {
    const String s = RandomUnits(rng, 8);
    const Integer len = Integer(s.size());
    // Positions count from 1. The last entry falls between -1 and len + 1, so it hits both valid
    // places and their near neighbours; with an empty string no position is valid.
    const Integer positions[] = {INT_MIN, -1, 0, 1, len, len + 1, INT_MAX, Integer(rng() % (len + 3)) - 1};
    for (Integer start : positions) {
      // Reading.
      Integer expectedPos = -1;
      uint32_t expectedCp = 0;
      if (start >= 1 && start <= len) {
        const char16_t u = s[start - 1];
        if (IsHigh(u)) {
          // s[start] is the unit after the one at start, because the index is one lower than the
          // position. A high half at the end or before anything but a low half keeps the expected
          // -1, and so does a low half read by itself.
          if (start < len && IsLow(s[start])) {
            // For D83D DE00: 0x3D shifted left by 10 is 0xF400, plus 0x200 is 0xF600, plus 0x10000
            // is 0x1F600.
            expectedCp = ((uint32_t(u) - 0xD800) << 10) + (uint32_t(s[start]) - 0xDC00) + 0x10000;
            expectedPos = start + 2;
          }
        } else if (!IsLow(u)) {
          expectedCp = u;
          expectedPos = start + 1;
        }
      }
      Integer pos = start;
      const uint32_t cp = Utf16ReadCodePoint(s, pos);
      ASSERT_EQ(pos, expectedPos) << "read round " << round << " at " << start;
      // After a failed read only the position is laid down, so the returned value is not compared.
      if (expectedPos > 0) {
        ASSERT_EQ(cp, expectedCp) << "read round " << round << " at " << start;
      }

      // Writing.
      const uint32_t values[] = {u'x', 0xD800, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF, 0x110000, 0xFFFFFFFFu};
      const uint32_t value = values[rng() % std::size(values)];
      String expected = s;
      Integer expectedWritePos = start;
      bool expectedOk = false;
      // The value is judged before the position: above 0x10FFFF the position becomes -1 even if
      // start was outside the string. A bad start with a valid value leaves the position as it
      // was.
      if (value > 0x10FFFF) {
        expectedWritePos = -1;
      } else if (value <= 0xFFFF) {
        // One unit is replaced whatever it held, and a value such as 0xD800 is written like any
        // other, so a write may leave half of a pair alone.
        if (start >= 1 && start <= len) {
          expected[start - 1] = char16_t(value);
          expectedWritePos = start + 1;
          expectedOk = true;
        }
      } else if (start >= 1 && start < len) {
        // A pair needs two existing units, hence start < len; the string never grows. For 0x1F600
        // the rest is 0xF600: its upper bits 0x3D give D83D and its low ten bits 0x200 give DE00.
        expected[start - 1] = char16_t(((value - 0x10000) >> 10) | 0xD800);
        expected[start] = char16_t(((value - 0x10000) & 0x3FF) | 0xDC00);
        expectedWritePos = start + 2;
        expectedOk = true;
      }
      String w = s;
      Integer wpos = start;
      ASSERT_EQ(Utf16WriteCodePoint(w, wpos, value), expectedOk) << "write round " << round << " at " << start;
      ASSERT_EQ(wpos, expectedWritePos) << "write round " << round << " at " << start << " value " << value;
      ASSERT_EQ(w, expected) << "write round " << round << " at " << start;
    }
  }
}

// Positions count from 1 in 16-bit units, and last is the final unit inside the range, not the one
// after it.
struct TRange {
  Integer first, last;
};

// The result text from the subject, the captures' ranges and the changes in the order
// of their first change. The position never moves back: a change that lies before or
// inside one already made (the whole match, then a group of it) adds its new value but
// writes no part of the subject a second time.
String ReferenceResult(const String& subject, const std::vector<TRange>& ranges,
                       const std::vector<std::pair<Integer, String>>& changes) {
  if (changes.empty()) return subject;
  String out;
  Integer pos = 1;
  // Take "aabd" with group 1 at 1..2 and group 2 at 3..3, changed in the order 2="Z", 1="Y". The
  // first step writes "aa" and "Z" and moves pos to 4; the second adds just "Y"; the tail "d"
  // follows, giving "aaZYd".
  for (const auto& [ix, value] : changes) {
    const Integer first = ranges[ix].first;
    if (first > pos) out += subject.substr(pos - 1, first - pos);
    out += value;
    pos = std::max(pos, ranges[ix].last + 1);
  }
  if (pos >= 1 && pos <= Integer(subject.size())) out += subject.substr(pos - 1);
  return out;
}

TEST(TJclWideRegExRandom, ChangedCapturesMakeTheResultInTheOrderOfChange) {
  std::mt19937 rng(1176);
  TJclWideRegEx re;
  // Each group may be empty, so the pattern matches any subject at its start and all three groups
  // take part. With the whole match that makes four captures, and indices 0 to 3 are usable in
  // every round.
  ASSERT_TRUE(re.Compile(u"(a*)(b*)(c*)", true, false, false));
  for (int round = 0; round < 3000; ++round) {
    String subject;
    for (int n = int(rng() % 10); n > 0; --n) subject += char16_t(u'a' + rng() % 4);
    ASSERT_TRUE(re.Match(subject));
    ASSERT_EQ(re.CaptureCount(), 4);
    std::vector<TRange> ranges;
    // The ranges are copied before the first SetCapture, so the reference works from the positions
    // of the match itself.
    for (Integer i = 0; i < 4; ++i) ranges.push_back({re.CaptureRanges(i).FirstPos, re.CaptureRanges(i).LastPos});
    std::vector<std::pair<Integer, String>> changes;
    // The setting is drawn at random because Result must come out the same either way; only what
    // Captures returns is checked under it.
    re.SetViewChanges(rng() % 2 == 0);
    for (int n = int(rng() % 4); n > 0; --n) {
      const Integer ix = Integer(rng() % 4);
      // Each index has its own character, X, Y, Z or [, none of which occurs in a subject, so a
      // wrong order shows in the result. Length 0 tests a capture replaced by nothing.
      const String value = String(rng() % 3, char16_t(u'X' + ix));
      re.SetCapture(ix, value);
      auto it = std::find_if(changes.begin(), changes.end(), [&](const auto& c) { return c.first == ix; });
      if (it == changes.end()) {
        changes.emplace_back(ix, value);
      } else {
        // A second change of the same capture replaces the value but keeps its place in the order.
        it->second = value;
      }
    }
    std::string trace = StringToUtf8(subject) + " changes";
    for (const auto& [ix, value] : changes) trace += " " + std::to_string(ix) + "=" + StringToUtf8(value);
    ASSERT_EQ(re.Result(), ReferenceResult(subject, ranges, changes)) << "round " << round << ": " << trace;
    for (const auto& [ix, value] : changes) {
      if (re.ViewChanges()) {
        ASSERT_EQ(re.Captures(ix), value);
      }
    }
  }
}

TEST(TJclWideRegExRandom, CapturePositionsBeyondTheBmpAgreeWithASearch) {
  std::mt19937 rng(1177);
  const String smile = u"\U0001F600";
  TJclWideRegEx re;
  // With this option the dot must take a surrogate pair as one character, while the ranges still
  // count 16-bit units.
  re.SetOptions({roUTF8});
  ASSERT_TRUE(re.Compile(u"b(.)", true, false, false));
  for (int round = 0; round < 3000; ++round) {
    String subject;
    for (int n = int(rng() % 8); n > 0; --n) subject += rng() % 3 == 0 ? smile : String(1, char16_t(u'a' + rng() % 2));
    const Integer len = Integer(subject.size());
    // The first b with a character after it, from a start on a character boundary.
    Integer start = 1 + Integer(rng() % (len + 1));
    while (start > 1 && start <= len && IsLow(subject[start - 1])) --start;
    Integer found = 0;
    // Stopping before len leaves at least one unit after the b. A start of len + 1 skips the loop,
    // and found stays 0, which is no valid position and so means no match.
    for (Integer i = start; i < len; ++i) {
      if (subject[i - 1] == u'b') {
        found = i;
        break;
      }
    }
    ASSERT_EQ(re.Match(subject, start), found != 0) << "round " << round;
    if (!found) continue;
    // subject[found] is the unit after the b. In "ab" followed by the smile, found is 2 and width
    // is 2, so the whole match is 2..4 and the group 3..4.
    const Integer width = IsHigh(subject[found]) ? 2 : 1;
    ASSERT_EQ(re.CaptureRanges(0).FirstPos, found);
    ASSERT_EQ(re.CaptureRanges(0).LastPos, found + width);
    ASSERT_EQ(re.CaptureRanges(1).FirstPos, found + 1);
    ASSERT_EQ(re.CaptureRanges(1).LastPos, found + width);
    ASSERT_EQ(re.Captures(1), subject.substr(found, width));
  }
}

TEST(TJclWideRegExRandom, ExtremeOffsetsAndIndices) {
  TJclWideRegEx plain;
  ASSERT_TRUE(plain.Compile(u"(a)", true, false, false));
  for (Integer start : {INT_MIN, INT_MIN + 1, -1, 5, INT_MAX}) {
    SCOPED_TRACE(start);
    try {
      plain.Match(u"bca", start);
      ADD_FAILURE() << "no EPCREError";
    } catch (const EPCREError& e) {
      EXPECT_EQ(e.ErrorCode(), -24);
      EXPECT_EQ(e.Message(), u"Bad offset");
    }
  }
  TJclWideRegEx utf;
  utf.SetOptions({roUTF8});
  ASSERT_TRUE(utf.Compile(u"(a)", true, false, false));
  // With roUTF8 a start below 1 searches from the beginning instead of raising error -24, and a
  // start far past the end simply finds nothing.
  for (Integer start : {INT_MIN, INT_MIN + 1, -1, 0}) {
    EXPECT_TRUE(utf.Match(u"bca", start)) << start;
    EXPECT_EQ(utf.CaptureRanges(1).FirstPos, 3) << start;
  }
  for (Integer start : {5, INT_MAX - 1, INT_MAX}) EXPECT_FALSE(utf.Match(u"bca", start)) << start;
  // The loop above ended on failed matches; the index checks need a successful one, in which 0 and
  // 1 are the valid indices.
  EXPECT_TRUE(utf.Match(u"bca", 1));
  for (Integer ix : {INT_MIN, -1, 2, INT_MAX}) {
    SCOPED_TRACE(ix);
    EXPECT_THROW(utf.Captures(ix), EPCREError);
    EXPECT_THROW(utf.CaptureRanges(ix), EPCREError);
    EXPECT_THROW(utf.SetCapture(ix, u"x"), EPCREError);
  }
  // The refused SetCapture calls must leave no change behind, so the result is the subject itself.
  EXPECT_EQ(utf.Result(), u"bca");
  // An empty subject, a NUL inside the subject and inside the pattern.
  EXPECT_FALSE(utf.Match(String()));
  // The length is passed because a literal taken as a plain pointer would end at the NUL. The last
  // check, on "xa", would succeed if the pattern had been cut down to "a".
  ASSERT_TRUE(utf.Compile(String(u"a\0b", 3), true, false, false));
  EXPECT_TRUE(utf.Match(String(u"xa\0b", 4)));
  EXPECT_EQ(utf.CaptureRanges(0).FirstPos, 2);
  EXPECT_EQ(utf.CaptureRanges(0).LastPos, 4);
  EXPECT_FALSE(utf.Match(u"xa"));
}

TEST(TJclWideRegExRandom, HostileSizesNamesAndCallingOrder) {
  // Matching before any compile reaches the library without a pattern.
  TJclWideRegEx fresh;
  try {
    fresh.Match(u"abc");
    ADD_FAILURE() << "no EPCREError";
  } catch (const EPCREError& e) {
    EXPECT_EQ(e.ErrorCode(), -2);
    EXPECT_EQ(e.Message(), u"Required value is null");
  }
  EXPECT_THROW(fresh.Captures(0), EPCREError);

  // Whatever vector size the caller gives in DFA mode, matching works or fails cleanly.
  for (Integer size : {INT_MIN, -1, 0, 1, 2, INT_MAX}) {
    SCOPED_TRACE(size);
    TJclWideRegEx dfa;
    dfa.SetDfaMode(true);
    // The size is set before Compile and Match on a new object each time, so no round inherits a
    // vector from another.
    dfa.SetCaptureCount(size);
    ASSERT_TRUE(dfa.Compile(u"<.*>", true, false, false));
    ASSERT_TRUE(dfa.Match(u"x<a> <b> y"));
    ASSERT_GE(dfa.CaptureCount(), 1);
    // Both "<a>" and "<a> <b>" fit the pattern from the same start; capture 0 must be the longest.
    EXPECT_EQ(dfa.Captures(0), u"<a> <b>");
  }

  // Name-table entries outside the table are no names.
  TJclWideRegEx named;
  ASSERT_TRUE(named.Compile(u"(?<key>a)(?<value>b)?", true, false, false));
  for (Integer ix : {INT_MIN, -1, 2, INT_MAX}) EXPECT_THROW(named.CaptureNames(ix), EPCREError) << ix;
  // An unknown name is reported by a negative number, not an exception. "Key" differs from "key"
  // only in case, so the lookup must be case-sensitive.
  for (const String& name : {String(), String(u"Key"), String(1, char16_t(0xD800))})
    EXPECT_LT(named.IndexOfName(name), 0);
}

}  // namespace
