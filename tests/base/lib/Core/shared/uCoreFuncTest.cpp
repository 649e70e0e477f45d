/*
 * Checks the CFxFloat members and the free helper functions: object ids, separated lists, paths,
 * number texts, rounding, booleans and dates. Object ids get the most attention, as they come in
 * two layouts: a number written lowest digit first before a site code, or after a one-character
 * prefix highest digit first. Two tests change surroundings that other code reads. FixedToday
 * replaces the source of the current time and clears it again when it goes out of scope, and the
 * number text test sets its separators inside a thread of its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <thread>

#include "base/lib/Core/shared/uCoreFunc.h"
#include "nx/zud/numbers/iDateTime.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/Locale.h"

namespace {

// Powers of 36 that bound the ids. Below 36^7 the eighth digit of a plain id is 0, which marks a
// system id; 36^8 is the first number too large beside a two-character site, and 36^9 the first
// too large for a prefixed id.
constexpr Int64 k36to7 = 78364164096LL;
constexpr Int64 k36to8 = 2821109907456LL;
constexpr Int64 k36to9 = 101559956668416LL;

// Puts a fixed "today" in place of the clock for the life of the guard.
class FixedToday {
 public:
  // The lambda holds its own copy of t, which it needs because it is called after the constructor
  // has returned. Noon keeps the value well inside the day.
  FixedToday(Word y, Word m, Word d) {
    const TDateTime t = EncodeDate(y, m, d) + 0.5;
    SetNowSource([t] { return t; });
  }
  // Sets an empty source rather than the previous one, so guards must not be nested: the inner one
  // would end the outer one's fixed day as well.
  ~FixedToday() { SetNowSource({}); }
};

TEST(CFxFloat, NumberedMembersWorkAtTheirPrecision) {
  // The values sit close together on purpose: 1.004 and 1.0 differ at three decimal places but not
  // at two, so a member working at the wrong precision is likely to give another answer.
  const double values[] = {1.004, 1.0, 0.0004, 0.00049, 1.23456789, -2.345, 12.3456499};
  for (double a : values) {
    for (double b : values) {
      EXPECT_EQ(CFxFloat::Equal2(a, b), CFxFloat::Equal(a, b, 2));
      EXPECT_EQ(CFxFloat::Compare3(a, b), CFxFloat::Compare(a, b, 3));
      EXPECT_EQ(CFxFloat::GreaterThan4(a, b), CFxFloat::GreaterThan(a, b, 4));
      EXPECT_EQ(CFxFloat::GreaterOrEqual5(a, b), CFxFloat::GreaterOrEqual(a, b, 5));
      EXPECT_EQ(CFxFloat::LessThan6(a, b), CFxFloat::LessThan(a, b, 6));
      EXPECT_EQ(CFxFloat::LessOrEqual2(a, b), CFxFloat::LessOrEqual(a, b, 2));
      EXPECT_EQ(CFxFloat::Max3(a, b), CFxFloat::Max(a, b, 3));
      EXPECT_EQ(CFxFloat::Min4(a, b), CFxFloat::Min(a, b, 4));
    }
    EXPECT_EQ(CFxFloat::IsZero3(a), CFxFloat::Equal(a, 0, 3));
    EXPECT_EQ(CFxFloat::RoundDown(a, 2), CFxFloat::Round(a, ctDown, 2));
    EXPECT_EQ(CFxFloat::RoundUp(a, 2), CFxFloat::Round(a, ctUp, 2));
    EXPECT_EQ(CFxFloat::RoundArithmetic(a, 2), CFxFloat::Round(a, ctArithmetic, 2));
  }
  EXPECT_TRUE(CFxFloat::IsZero3(0.0004));
  EXPECT_EQ(CFxFloat::Equal2(1.004, 1.0), CFxFloat::Equal(1.004, 1.0, 2));
  // The two values differ by 0.0000004, which vanishes at six places.
  EXPECT_TRUE(CFxFloat::Between6(1.0, 1.0000004, 1.0));
}

TEST(CFxFloat, DivideDefPassesItsDefaultThrough) {
  // The divisor is judged at the function's own precision: 0.004 is zero at two places, so the
  // default comes back. A real quotient is rounded to the same places, 1/3 to 0.33.
  EXPECT_EQ(CFxFloat::DivideDef2(5, 0.004, 42), 42);
  EXPECT_EQ(CFxFloat::DivideDef3(5, 0.0004, -7), -7);
  EXPECT_DOUBLE_EQ(CFxFloat::DivideDef2(1, 3, 42), 0.33);
}

TEST(CFxFloat, TextsForwardToTheFloatHelpers) {
  EXPECT_EQ(CFxFloat::FloatToStr(0.1 + 0.2, u"."), u"0.3");
  // The comma in the pattern asks for grouping and is not itself written; the text gets a no-break
  // space between the groups.
  EXPECT_EQ(CFxFloat::FormatFloat(u"#,##0.00", 1234.5, u"."), u"1\u00A0234.50");
  double v = 0;
  EXPECT_TRUE(CFxFloat::TryStrToFloat(u"1.25", v, u"."));
  EXPECT_EQ(v, 1.25);
  EXPECT_EQ(CFxFloat::DecimalPlacesCount(0.125), 3);
  // Rounds to the nearest multiple of the step: 12.37 / 0.05 is 247.4, so 247 steps give 12.35.
  EXPECT_DOUBLE_EQ(CFxFloat::RoundByValue(12.37, ctArithmetic, 0.05), 12.35);
}

// ---------------------------------------------------------------------------
// Object ids

TEST(ObjectIds, NumberToIdTable) {
  // 123456789 is 21I3V9 in base 36. The plain layout writes it backwards, fills up with zeros and
  // adds the site: 9V3I12, 00, 01. The sites ~~ and ## give one prefix character and nine digits
  // in normal order. A shorter site leaves more room for digits, and a negative number is written
  // as zero.
  struct Row {
    Int64 value;
    const char16_t* site;
    const char16_t* oid;
  } rows[] = {
      {0, u"01", u"0000000001"},          {1, u"01", u"1000000001"},         {35, u"01", u"Z000000001"},
      {36, u"01", u"0100000001"},         {123456789, u"01", u"9V3I120001"}, {k36to8 - 1, u"01", u"ZZZZZZZZ01"},
      {123456789, u"AB", u"9V3I1200AB"},  {5, u"X", u"500000000X"},          {-5, u"01", u"0000000001"},
      {1, u"~~", u"~000000001"},          {123456789, u"~~", u"~00021I3V9"}, {123456789, u"##", u"#00021I3V9"},
      {k36to9 - 1, u"##", u"#ZZZZZZZZZ"}, {0, u"##", u"#000000000"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(IntToOID(r.value, r.site), r.oid) << r.value << " " << StringToUtf8(r.site);
    // A negative number cannot come back from its zeros. With a one-character site the number may
    // use nine places, while OIDToInt reads eight of a plain id, so those rows are checked one
    // way.
    if (r.value >= 0 && StringView(r.site).size() == 2) {
      EXPECT_EQ(OIDToInt(r.oid), r.value) << StringToUtf8(r.oid);
    }
  }
}

TEST(ObjectIds, IdToNumberTable) {
  // A character outside 0-9 and A-Z counts as digit -1 and raises no error. Eight underscores
  // therefore give -(1 + 36 + ... + 36^7), which is -(36^8 - 1) / 35. Lower-case letters are
  // foreign too, so "a" in the first place gives -1.
  struct Row {
    const char16_t* oid;
    Int64 value;
  } rows[] = {
      {u"9V3I120001", 123456789},
      {u"~00021I3V9", 123456789},
      {u"#00021I3V9", 123456789},
      {u"0000000000", 0},
      {u"ZZZZZZZZ01", k36to8 - 1},
      {u"__________", -(k36to8 - 1) / 35},
      {u"a000000001", -1},
      {u"9V3I1200XY", 123456789},           // the site code is not read
      {u"1", 1 - (k36to7 * 36 - 36) / 35},  // places beyond the end count as -1
  };
  for (const auto& r : rows) EXPECT_EQ(OIDToInt(r.oid), r.value) << StringToUtf8(r.oid);
}

TEST(ObjectIds, RoundTripOverBothLayouts) {
  // The values lie on both sides of the points where another digit is needed: 35 and 36, 1295 and
  // 1296, and around 36^7. The last is the largest that fits beside a two-character site.
  const Int64 values[] = {0, 1, 35, 36, 1295, 1296, k36to7 - 1, k36to7, 987654321012LL, k36to8 - 1};
  for (const char16_t* site : {u"01", u"ZZ", u"~~", u"##"})
    for (Int64 v : values) EXPECT_EQ(OIDToInt(IntToOID(v, site)), v) << v << " " << StringToUtf8(site);
  EXPECT_EQ(OIDToInt(IntToOID(k36to9 - 1, u"~~")), k36to9 - 1);
}

TEST(ObjectIds, BadSiteCodesAndNumbersOutOfRange) {
  // The characters ~ and # are accepted as a doubled pair alone. Beside another character, or
  // single, they raise an assertion that names the character; for "~#" it names the ~.
  struct Row {
    const char16_t* site;
    const char* message;
  } rows[] = {{u"0~", "Site constraints ~"},
              {u"#1", "Site constraints #"},
              {u"~#", "Site constraints ~"},
              {u"~", "Site constraints ~"}};
  for (const auto& r : rows) {
    try {
      IntToOID(7, r.site);
      ADD_FAILURE() << "no assertion for " << StringToUtf8(r.site);
    } catch (const EAssertionFailed& e) {
      EXPECT_EQ(String(e.Message()).rfind(Utf8ToString(r.message), 0), 0u) << StringToUtf8(e.Message());
    }
  }
  // A number whose digits do not fit would share its id with a smaller number.
  EXPECT_THROW(IntToOID(k36to8, u"01"), ERangeError);
  EXPECT_THROW(IntToOID(k36to9, u"##"), ERangeError);
  EXPECT_THROW(IntToOID(k36to9, u"~~"), ERangeError);
  // A one-character site leaves nine places, so the limit here is 36^9 and not 36^8.
  EXPECT_EQ(IntToOID(k36to9 - 1, u"1"), u"ZZZZZZZZZ1");
}

// Ids of random numbers (the extremes of 64 bits among them) under random site codes,
// and numbers of random ten-character texts (foreign characters among them), against
// readings written from the two layouts; the two tests over the same texts.
TEST(ObjectIds, LayoutsAgainstReference) {
  // The place of a character in this text is its digit value, both for writing ids and for reading
  // them below.
  const String alphabet = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const String foreign = String(u"az_ -~#\u017D\U0001F600") + String{u'\0', char16_t(0xDC00)};
  const unsigned seed = 1160;
  std::mt19937_64 rnd(seed);
  for (int round = 0; round < 20000; ++round) {
    const std::string shown = "seed " + std::to_string(seed) + ", round " + std::to_string(round);
    String site;
    switch (rnd() % 4) {
      case 0: site = u"~~"; break;
      case 1: site = u"##"; break;
      default:
        for (size_t n = rnd() % 4; n > 0; --n) site += alphabet[rnd() % alphabet.size()];
    }
    const bool prefixed = site == u"~~" || site == u"##";
    // The site takes its length out of the ten characters, so a plain id has 7 to 10 digits here.
    // Even 36^10 fits in 64 bits, so limit cannot overflow.
    const int width = prefixed ? 9 : 10 - int(site.size());
    Int64 limit = 1;
    for (int i = 0; i < width; ++i) limit *= 36;
    const Int64 extremes[] = {INT64_MIN, -1, 0, 1, 35, 36, limit - 1, limit, INT64_MAX};
    // About one number in three is taken from the edges, which an even draw below limit would
    // hardly hit.
    const Int64 value = rnd() % 3 ? Int64(rnd() % uint64_t(limit)) : extremes[rnd() % std::size(extremes)];
    String digits;
    // Collects the digits lowest first, the order of the plain layout. Zero and negative numbers
    // yield no digits, so the padding alone forms the number part.
    for (Int64 v = value; v > 0; v /= 36) digits += alphabet[v % 36];
    // More digits than places means the number is at or above limit, where IntToOID must raise
    // instead of dropping the top digit.
    if (Int64(digits.size()) > width) {
      EXPECT_THROW(IntToOID(value, site), ERangeError) << shown << " " << value;
    } else if (prefixed) {
      std::reverse(digits.begin(), digits.end());
      EXPECT_EQ(IntToOID(value, site), String(1, site[0]) + String(width - digits.size(), u'0') + digits)
          << shown << " " << value;
    } else {
      EXPECT_EQ(IntToOID(value, site), digits + String(width - digits.size(), u'0') + site) << shown << " " << value;
    }

    String oid;
    for (int i = 0; i < 10; ++i)
      oid += rnd() % 6 ? alphabet[rnd() % alphabet.size()] : foreign[rnd() % foreign.size()];
    // A prefix in the first place would be rare by chance, so a quarter of the texts get one and
    // the second layout is read often enough.
    if (rnd() % 4 == 0) oid[0] = rnd() % 2 ? u'~' : u'#';
    auto digit = [&](char16_t c) { return Int64(alphabet.find(c) == String::npos ? -1 : alphabet.find(c)); };
    // The weight grows by 36 from the lowest digit on. That digit is the last character in a
    // prefixed id and the first in a plain one, hence the two directions. A plain id stops after
    // eight places, before the site.
    Int64 number = 0, weight = 1;
    if (oid[0] == u'~' || oid[0] == u'#')
      for (int i = 9; i >= 1; --i) number += weight * digit(oid[i]), weight *= 36;
    else
      for (int i = 0; i < 8; ++i) number += weight * digit(oid[i]), weight *= 36;
    EXPECT_EQ(OIDToInt(oid), number) << shown << " " << StringToUtf8(oid);

    const String probe = rnd() % 3 ? oid : oid.substr(0, rnd() % 12);
    const bool blank = std::all_of(probe.begin(), probe.end(), [](char16_t c) { return c <= u' '; });
    // A text of the wrong length is empty, as are ten zeros and ten blanks. The system test asks
    // merely for a 0 in the eighth place and no prefix, so it needs eight characters, not ten.
    EXPECT_EQ(IsEmptyOID(probe), probe.size() != 10 || probe == u"0000000000" || blank) << shown;
    EXPECT_EQ(IsSystemOID(probe), probe.size() >= 8 && probe[7] == u'0' && probe[0] != u'~' && probe[0] != u'#')
        << shown;
  }
}

TEST(ObjectIds, EmptyAndSystemIds) {
  // The two answers are independent: ten zeros are both empty and system. "1234567" has no eighth
  // character and is not system, while "1234567000" has a 0 there and is.
  struct Row {
    String oid;
    bool empty;
    bool system;
  } rows[] = {
      {u"0000000000", true, true},    {u"", true, false},
      {u"123", true, false},          {String(10, u' '), true, false},
      {u"\t\t        ", true, false}, {u"9V3I120001", false, true},  // 123456789 is below 36^7
      {u"__________", false, false},  {u"1000000001", false, true},
      {u"ZZZZZZZ001", false, true},   {u"0000000101", false, false},
      {u"~000000001", false, false},  {u"#000000001", false, false},
      {u"1234567", true, false},      {u"1234567000", false, true},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(IsEmptyOID(r.oid), r.empty) << StringToUtf8(r.oid);
    EXPECT_EQ(IsSystemOID(r.oid), r.system) << StringToUtf8(r.oid);
  }
  EXPECT_TRUE(IsSystemOID(IntToOID(k36to7 - 1, cDefaultOIDSite)));
  EXPECT_FALSE(IsSystemOID(IntToOID(k36to7, cDefaultOIDSite)));
  // cFullOID must sort after the largest plain id with site ZZ, so that it can close a range of
  // such ids in a text comparison.
  EXPECT_GT(String(cFullOID), IntToOID(k36to8 - 1, u"ZZ"));
}

TEST(ObjectIds, ObjectKeyIsPackedClassGuidAndId) {
  const TGUID cls = "{A3F1C2D4-5B6E-4F70-8192-A3B4C5D6E7F8}"_guid;
  // The packed class GUID fills 26 characters and the id the last ten. The key has no separator,
  // so a reader must cut it at 26, as the lines below do.
  const String key = ZUDGuid::Pack(cls) + IntToOID(123456789, cDefaultOIDSite);
  EXPECT_EQ(key, u"UN1J3CVIFHS4Z0GMOIUGFPRBZ09V3I120001");
  EXPECT_EQ(ZUDGuid::Unpack(StringView(key).substr(0, 26)), cls);
  EXPECT_EQ(OIDToInt(StringView(key).substr(26)), 123456789);
}

// ---------------------------------------------------------------------------
// Strings and paths

TEST(CoreRoutines, AppendingAndTranslating) {
  EXPECT_EQ(AppendWithSeparator(u"a", u"", u"; ", false), u"a");
  EXPECT_EQ(AppendWithSeparator(u"", u"b", u"; ", true), u"b");
  EXPECT_EQ(AppendWithSeparator(u"a", u"b", u";", true), u"a; b");
  EXPECT_EQ(AppendWithSeparator(u"a", u"b", u";", false), u"a;b");
  EXPECT_EQ(AppendWithComma(u"a", u"b"), u"a, b");
  // The 1 has a partner at the same place in the third text and becomes X; the 2 has none and is
  // removed.
  EXPECT_EQ(TranslateChars(u"a1b2", u"12", u"X"), u"aXb");
  EXPECT_EQ(TranslateChars(u"a1b2a", u"a2a", u"AB"), u"A1bBA");  // the first place of a character counts
  EXPECT_EQ(TranslateChars(u"x\u0001y\u0002", u"\u0001\u0002", u""), u"xy");
}

TEST(CoreRoutines, WalksASeparatedList) {
  const String s = u"a; b ;c";
  // pos is 1-based and moved on by each call, so it must be set to 1 before a new list is walked.
  Integer pos = 1;
  EXPECT_EQ(NextDelimitedField(s, u";", pos), u"a");
  EXPECT_EQ(NextDelimitedField(s, u";", pos), u"b");
  EXPECT_EQ(NextDelimitedField(s, u";", pos), u"c");
  // The end of the text counts as if a separator stood there: the seven characters, that separator
  // and one more give 9. Calls after this return empty texts.
  EXPECT_EQ(pos, 9);
  EXPECT_EQ(NextDelimitedField(s, u";", pos), u"");
  EXPECT_EQ(NextDelimitedField(s, u";", pos), u"");

  pos = 1;
  const String multi = u"x:: :: y::";
  EXPECT_EQ(NextDelimitedField(multi, u"::", pos), u"x");
  EXPECT_EQ(NextDelimitedField(multi, u"::", pos), u"");
  EXPECT_EQ(NextDelimitedField(multi, u"::", pos), u"y");
  EXPECT_EQ(pos, 11);
}

TEST(CoreRoutines, ForwardedStringHelpers) {
  String s = u",,one,two;three";
  // Skips the leading separators and takes the token out of s, so the next call works on what is
  // left and finds "three" at the other end.
  EXPECT_EQ(ExtractToken(s, u",;"), u"one");
  EXPECT_EQ(ExtractTokenRight(s, u",;"), u"three");
  EXPECT_EQ(s.find(u"two") != String::npos, true);
  TStringList list;
  SplitToStrings(u"a,,b", u',', &list, true);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[1], u"b");
  EXPECT_EQ(TrimChars(u"xxaxx", u"x"), u"a");
  EXPECT_EQ(TrimCharsL(u"xxaxx", u"x"), u"axx");
  EXPECT_EQ(TrimCharsR(u"xxaxx", u"x"), u"xxa");
  // Gives the first place in the second text that holds one of the listed characters: b at 2,
  // although c is listed first.
  EXPECT_EQ(FirstCharPos(u"cb", u"abc"), 2);
  EXPECT_EQ(FirstCharPos(u"z", u"abc"), 0);
  EXPECT_EQ(SubStrPos(u"bc", u"abc"), 2);
  EXPECT_EQ(StrRest(u"abcd", 3), u"cd");
  EXPECT_TRUE(IsBlankStr(u" \t\r\n"));
  EXPECT_FALSE(IsBlankStr(u" x "));
  EXPECT_EQ(StrLeft(u"abc", 2), u"ab");
  EXPECT_EQ(StrLeft(u"abc", 5), u"abc");
  EXPECT_EQ(StrRight(u"abc", 2), u"bc");
  EXPECT_EQ(StrRight(u"abc", 5), u"abc");
  EXPECT_EQ(PadLeft(u"7", 3, u'0'), u"007");
  EXPECT_EQ(PadRight(u"7", 3, u'0'), u"700");
  // A text longer than the width is cut to its first characters, whichever side would have been
  // padded.
  EXPECT_EQ(PadLeft(u"12345", 3, u'0'), u"123");
  EXPECT_EQ(PadRight(u"12345", 3, u'0'), u"123");
  EXPECT_EQ(CountChar(u'a', u"banana"), 3);
}

TEST(CoreRoutines, Paths) {
  struct Row {
    std::initializer_list<StringView> parts;
    const char16_t* joined;
  } rows[] = {
      {{u"/tmp", u"", u"x.txt"}, u"/tmp/x.txt"}, {{u"/tmp/", u"x.txt"}, u"/tmp/x.txt"}, {{u"", u"  ", u"\t"}, u""},
      {{u" ", u"a", u"b", u"c"}, u"a/b/c"},      {{u"/tmp", u"/x"}, u"/tmp//x"},        {{u"a"}, u"a"},
  };
  for (const auto& r : rows) EXPECT_EQ(JoinPath(r.parts), r.joined) << StringToUtf8(r.joined);
  const std::vector<String> parts = {u"/var", u"", u"log"};
  EXPECT_EQ(JoinPath(parts), u"/var/log");

  // The functions work with a forward slash. An empty text becomes "/", whereas NormalizeDirName
  // below leaves a blank name empty, so that no name does not turn into the root directory.
  EXPECT_EQ(AddBackslash(u""), u"/");
  EXPECT_EQ(AddBackslash(u"/tmp"), u"/tmp/");
  EXPECT_EQ(IncludeBackslash(u"/tmp/"), u"/tmp/");
  EXPECT_EQ(RemoveBackslash(u"/tmp/"), u"/tmp");
  // One slash is taken off, not the whole run.
  EXPECT_EQ(RemoveBackslash(u"/tmp//"), u"/tmp/");
  EXPECT_EQ(RemoveBackslash(u""), u"");
  EXPECT_EQ(NormalizeDirName(u"  "), u"");
  EXPECT_EQ(NormalizeDirName(u" /tmp "), u"/tmp/");
}

// ---------------------------------------------------------------------------
// Numbers

TEST(CoreRoutines, DotFloatTexts) {
  struct Row {
    double value;
    const char16_t* text;
  } rows[] = {
      {0, u"0"},
      {1.5, u"1.5"},
      {-2.25, u"-2.25"},
      {1234567.125, u"1234567.125"},
      {0.001, u"0.001"},
      {1e-20, u"1E-20"},
      {123456789012345.0, u"123456789012345"},
      {0.1 + 0.2, u"0.3"},
      {-0.5, u"-0.5"},
  };
  // Run twice, under the thread's usual separators and under odd ones, since neither the texts nor
  // the values read back may depend on them. Text that is no number gives 0 and does not raise.
  auto check = [&] {
    for (const auto& r : rows) {
      EXPECT_EQ(FloatToStrDot(r.value), r.text) << r.value;
      EXPECT_DOUBLE_EQ(StrToFloatDot(FloatToStrDot(r.value)), r.value) << r.value;
    }
    EXPECT_EQ(StrToFloatDot(u"1.5"), 1.5);
    EXPECT_EQ(StrToFloatDot(u"abc"), 0);
    EXPECT_EQ(StrToFloatDot(u""), 0);
    EXPECT_EQ(StrToFloatDot(u"   "), 0);
    EXPECT_EQ(StrToFloatDot(u"1.2.3"), 0);
  };
  // The Slovak locale of this build has a decimal comma, which the fall-back reads.
  check();
  EXPECT_EQ(StrToFloatDot(u"2,75"), 2.75);
  // Another thread with other separators writes and reads the same texts.
  std::thread([&] {
    // The settings are changed in a new thread so that the tests on this one keep theirs. In it
    // the dot is the thousands separator, so "1.2.3" must still give 0 and not 123.
    TFormatSettings fs = SlovakLocaleFormatSettings();
    fs.DecimalSeparator = u'#';
    fs.ThousandSeparator = u'.';
    SetThreadLocaleFormatSettings(fs);
    check();
    EXPECT_EQ(StrToFloatDot(u"2#75"), 2.75);
  }).join();
}

TEST(CoreRoutines, RoundingSettings) {
  // Packs the rounding kind into the low byte, the mantissa into the next 16 bits and the power of
  // ten into the top byte, where a negative power keeps its sign bit. Mantissa 5 and power -2 mean
  // steps of 0.05.
  auto setting = [](int type, int mantissa, int power) {
    return static_cast<Integer>(uint32_t(type) | uint32_t(uint16_t(mantissa)) << 8 | uint32_t(uint8_t(power)) << 24);
  };
  // Kind 0 switches rounding off, so the value comes back unchanged and is compared exactly.
  EXPECT_EQ(RoundBySetting(1.23456, setting(0, 5, -2)), 1.23456);
  EXPECT_DOUBLE_EQ(RoundBySetting(12.37, setting(ctArithmetic, 5, -2)), 12.35);
  EXPECT_DOUBLE_EQ(RoundBySetting(12.31, setting(ctUp, 5, -2)), 12.35);
  // The step is 5 * 10^2 = 500, and 1234 goes down to 1000.
  EXPECT_DOUBLE_EQ(RoundBySetting(1234, setting(ctDown, 5, 2)), 1000);
  EXPECT_DOUBLE_EQ(RoundBySetting(1260, setting(ctArithmetic, 1, 2)), 1300);
  // Kinds 0, 1 and 2 mean two, three and four decimal places; the other numbers tried, -1 among
  // them, give five.
  struct Row {
    Integer kind;
    double expected;
  } rows[] = {{0, 1.23}, {1, 1.235}, {2, 1.2346}, {3, 1.23457}, {7, 1.23457}, {-1, 1.23457}};
  for (const auto& r : rows) EXPECT_DOUBLE_EQ(RoundByKind(1.2345678, r.kind), r.expected) << r.kind;
  EXPECT_DOUBLE_EQ(RoundingFactor(25, -3), 0.025);
  // The nearest multiple of 0.05 would be 0, but with this kind a small amount is kept as one full
  // step.
  EXPECT_DOUBLE_EQ(RoundByFactor(0.001, ctArithmeticSK, 0.05), 0.05);
}

TEST(CoreRoutines, SmallNumberAndChoiceHelpers) {
  EXPECT_EQ(IntMin(3, -4), -4);
  EXPECT_EQ(IntMax(3, -4), 3);
  Integer a = 1, b = 2;
  SwapInt(a, b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(IIfInt(true, 1, 2), 1);
  EXPECT_EQ(IIfStr(false, u"x", u"y"), u"y");
  // The chosen value must keep its own type and not be converted towards the other one, hence the
  // check of the type.
  const Variant v = IIfVariant(true, Variant(String(u"yes")), Variant(5));
  EXPECT_EQ(v.VarType(), varUString);
}

// ---------------------------------------------------------------------------
// Booleans

TEST(CoreRoutines, BooleanTexts) {
  EXPECT_EQ(BoolToStrAN(true), u"A");
  EXPECT_EQ(BoolToStrAN(false), u"N");
  EXPECT_TRUE(StrANToBool(u"A"));
  EXPECT_TRUE(StrANToBool(u"a"));
  EXPECT_FALSE(StrANToBool(u"N"));
  // The letter A alone counts, in either case; a word that begins with it is false.
  EXPECT_FALSE(StrANToBool(u"Ano"));
  EXPECT_EQ(BoolToTrueFalse(true), u"True");
  EXPECT_EQ(BoolToTrueFalse(false), u"False");
  for (const char16_t* t : {u"True", u"true", u"TRUE", u"tRUE"}) EXPECT_TRUE(TrueFalseToBool(t)) << StringToUtf8(t);
  for (const char16_t* f : {u"yes", u" True", u"True ", u"1", u"", u"False"})
    EXPECT_FALSE(TrueFalseToBool(f)) << StringToUtf8(f);
}

// ---------------------------------------------------------------------------
// Dates

TEST(CoreRoutines, TwoDigitYearsGoToTheNearestCentury) {
  // A year below 100 goes to the century that puts it nearest to today, and a tie goes forward. In
  // 2024, 74 is 50 years from both 1974 and 2074 and becomes 2074, while 75 is 49 years back and
  // 51 ahead and becomes 1975. From 100 on the year is taken as written.
  struct Row {
    Word today;
    Word year;
    Word expected;
  } rows[] = {
      {2024, 24, 2024}, {2024, 73, 2073}, {2024, 74, 2074}, {2024, 75, 1975}, {2024, 0, 2000},    {2024, 99, 1999},
      {2050, 0, 2100},  {2050, 50, 2050}, {2050, 99, 2099}, {2099, 0, 2100},  {2099, 99, 2099},   {2000, 99, 1999},
      {2000, 50, 2050}, {2000, 51, 1951}, {1999, 0, 2000},  {2024, 100, 100}, {2024, 1999, 1999},
  };
  for (const auto& r : rows) {
    // Must stay alive during the call below, which reads today's year. It ends with each pass,
    // before the next row sets its own day.
    FixedToday today(r.today, 6, 15);
    EXPECT_EQ(EncodeDateY2K(r.year, 3, 1), EncodeDate(r.expected, 3, 1)) << r.today << " " << r.year;
  }
}

TEST(CoreRoutines, ImpossibleDatesRaise) {
  FixedToday today(2024, 6, 15);
  // The century is settled before the day is checked: 23 becomes 2023, which has no 29 February,
  // while 24 becomes 2024, which has one.
  EXPECT_THROW(EncodeDateY2K(23, 2, 29), EConvertError);
  EXPECT_NO_THROW(EncodeDateY2K(24, 2, 29));
  EXPECT_THROW(EncodeDateY2K(24, 13, 1), EConvertError);
  EXPECT_THROW(EncodeDateY2K(24, 1, 0), EConvertError);
  EXPECT_THROW(EncodeDateY2K(10000, 1, 1), EConvertError);
}

TEST(CoreRoutines, EightDigitDateTexts) {
  const TDateTime jan31 = EncodeDate(2024, 1, 31);
  // Date zero gives an empty text here, unlike CFxDate::DateToYYYYMMDD, which writes 18991230.
  EXPECT_EQ(DateToYYYYMMDD(0), u"");
  EXPECT_EQ(DateToYYYYMMDD(jan31), u"20240131");
  EXPECT_EQ(DateToYYYYMMDD(jan31 + 0.75), u"20240131");
  EXPECT_EQ(DateToYYYYMMDD(EncodeDate(5, 7, 3)), u"00050703");
  // The same text as the general formatter's pattern, on the calendar's edges, times of
  // day, dates before 1899 and values no calendar holds.
  for (TDateTime d : {jan31 - 0.25, EncodeDate(1, 1, 1), EncodeDate(9999, 12, 31), EncodeDate(9999, 12, 31) + 0.9999,
                      -1.5, -700000.0, 1e7, 1e9, -1e9, std::nan(""), EncodeDate(2000, 2, 29), EncodeDate(1900, 3, 1)})
    EXPECT_EQ(DateToYYYYMMDD(d), CFxDateTime::FormatDateTime(u"yyyymmdd", d)) << d;
  // Texts that are not a real date in eight decimal digits give 0, with no error, so a caller
  // cannot tell them from 30 December 1899. The year is taken as written: 0024 stays the year 24
  // and is not moved to a nearer century.
  struct Row {
    const char16_t* text;
    TDateTime date;
  } rows[] = {
      {u"20240131", jan31},
      {u"20240230", 0},
      {u"2024011", 0},
      {u"202401311", 0},
      {u"2024ab31", 0},
      {u"00000131", 0},
      {u"", 0},
      {u"20241301", 0},
      {u"00240131", EncodeDate(24, 1, 31)},
      // The fields are decimal numbers: the runtime's hexadecimal forms are no date.
      {u"$7E80131", 0},
      {u"0x120101", 0},
      {u"2024x1$1", 0},
      {u"2024$A01", 0},
  };
  for (const auto& r : rows) EXPECT_EQ(YYYYMMDDToDate(r.text), r.date) << StringToUtf8(r.text);
  EXPECT_EQ(YYYYMMDDToDate(DateToYYYYMMDD(jan31)), jan31);
}

TEST(CoreRoutines, DateParts) {
  const TDateTime d = EncodeDate(2024, 2, 29) + 0.25;
  EXPECT_EQ(YearOfDate(d), 2024);
  EXPECT_EQ(MonthOfDate(d), 2);
  EXPECT_EQ(DayOfDate(d), 29);
  // A part index outside 0 to 2 gives 0 on either side, as with CFxDate::DecodeDate.
  EXPECT_EQ(DecodeDatePart(d, 3), 0);
  EXPECT_EQ(DecodeDatePart(d, -1), 0);
}

}  // namespace
