/*
 * Checks Format with its placeholders, bounds and error messages, the general float text, the
 * conversions from text to numbers, and the UTF-8 conversions. Most tests run a table through the
 * function and compare the text, the value or the raised EConvertError. The integer conversions
 * are also run on random texts against ReadIntText, a slow and simple second reading that decides
 * what is valid and what the value is. A change to the accepted integer syntax therefore has to be
 * made in ReadIntText as well.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/runtime/SysUtils.h"

namespace {

// Also used for failing patterns, where expected holds the error message, or is null when only the
// exception type is checked.
struct FormatCase {
  const char16_t* pattern;
  std::vector<TVarRec> args;
  const char16_t* expected;
};

// For integers the precision is a minimum count of digits without the sign, for strings a maximum
// length. An explicit index also moves the position for the next plain placeholder: in "%1:s %0:s
// %s" the last one follows index 0 and takes argument 1. A "*" consumes its own argument before
// the value. Negative integers under %u and %x show the bits of the argument's own width, so -1
// gives 8 hexadecimal digits as an int and 16 as a long long. Huge values under %f and %n become
// general text, still padded to the width.
TEST(Format, PlaceholdersWidthsAndPrecisions) {
  TFormatSettings fs = TFormatSettings::Invariant();
  const FormatCase cases[] = {
      {u"%d", {42}, u"42"},
      {u"%5d|", {42}, u"   42|"},
      {u"%-5d|", {42}, u"42   |"},
      {u"%.4d", {-42}, u"-0042"},
      {u"%u", {-1}, u"4294967295"},
      {u"%x", {255}, u"FF"},
      {u"%.8x", {255}, u"000000FF"},
      {u"%x", {-1}, u"FFFFFFFF"},
      {u"%x", {(long long)-1}, u"FFFFFFFFFFFFFFFF"},
      {u"%s and %s", {String(u"a"), String(u"b")}, u"a and b"},
      {u"%.3s", {String(u"abcdef")}, u"abc"},
      {u"%10.3s|", {String(u"abcdef")}, u"       abc|"},
      {u"%1:s %0:s %s", {String(u"x"), String(u"y")}, u"y x y"},
      {u"%0:s-%0:s", {String(u"ab")}, u"ab-ab"},
      {u"%*d", {4, 7}, u"   7"},
      {u"%.2f", {2.675}, u"2.68"},
      {u"%.2f", {-0.001}, u"0.00"},
      {u"%.0f", {0.5}, u"1"},
      {u"%.1f", {9.96}, u"10.0"},
      {u"%f", {1.0}, u"1.00"},
      {u"%n", {1234567.891}, u"1,234,567.89"},
      {u"%10.0f", {1e302}, u"     1E302"},
      {u"%.2n", {-1e25}, u"-1E25"},
      {u"%e", {1234.5}, u"1.23450000000000E+003"},
      {u"%.3e", {-0.000123456}, u"-1.23E-004"},
      {u"%g", {0.1}, u"0.1"},
      {u"%g", {1e20}, u"1E020"},
      {u"100%%", {}, u"100%"},
      {u"%s", {u'č'}, u"č"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Format(c.pattern, c.args, fs), c.expected) << StringToUtf8(c.pattern);
  }
}

// %f never groups, %n does, and %m adds the currency symbol in the place the settings give it.
TEST(Format, SlovakSettingsUseDecimalComma) {
  TFormatSettings fs = TFormatSettings::Slovak();
  EXPECT_EQ(Format(u"%.2f", {1234.5}, fs), u"1234,50");
  EXPECT_EQ(Format(u"%.2n", {1234.5}, fs), u"1\u00A0234,50");
  EXPECT_EQ(Format(u"%m", {-12.5}, fs), u"-12,50 €");
}

// Arguments are not converted to fit a placeholder: even an integer for %f is refused. The message
// quotes the whole pattern, not just the faulty placeholder, and a missing argument has its own
// wording.
TEST(Format, BadPatternsRaiseConvertError) {
  const FormatCase cases[] = {
      {u"%d", {String(u"x")}, u"Format '%d' invalid or incompatible with argument"},
      {u"%s", {1}, u"Format '%s' invalid or incompatible with argument"},
      {u"%f", {1}, u"Format '%f' invalid or incompatible with argument"},
      {u"%d %d", {1}, u"No argument for format '%d %d'"},
      {u"%q", {1}, u"Format '%q' invalid or incompatible with argument"},
      {u"abc%", {}, u"Format 'abc%' invalid or incompatible with argument"},
  };
  for (const auto& c : cases) {
    try {
      Format(c.pattern, c.args, TFormatSettings::Invariant());
      // Reached only if Format returns normally; without it a pattern that is wrongly accepted
      // would pass unnoticed.
      ADD_FAILURE() << "no error for " << StringToUtf8(c.pattern);
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), c.expected);
    }
  }
}

// Widths and precisions are bounded whether written or taken from the arguments, and
// large paddings are made in one step (a million digits must come back at once).
TEST(Format, LargeAndStarWidthsAreBounded) {
  TFormatSettings fs = TFormatSettings::Invariant();
  // The results are too long to spell out, so a row checks the length, the first character and the
  // end. The minus is not counted in the precision, so -42 with a million digits is 1000001 long,
  // whereas a width covers the whole field.
  struct SizeCase {
    const char16_t* pattern;
    std::vector<TVarRec> args;
    size_t length;
    char16_t first;
    const char16_t* tail;
  };
  const SizeCase sizes[] = {
      {u"%.1000000d", {42}, 1000000, u'0', u"0042"},
      {u"%.1000000d", {-42}, 1000001, u'-', u"0042"},
      {u"%.1000000x", {255}, 1000000, u'0', u"00FF"},
      {u"%.1000000u", {7}, 1000000, u'0', u"0007"},
      {u"%.*d", {1000000, 5}, 1000000, u'0', u"0005"},
      {u"%.*x", {(long long)1000000, 171}, 1000000, u'0', u"00AB"},
      {u"%*d", {1000000, 9}, 1000000, u' ', u"   9"},
      {u"%-*d|", {1000000, 9}, 1000001, u'9', u"   |"},
      {u"%1000000.1000000d", {3}, 1000000, u'0', u"0003"},
  };
  for (const auto& c : sizes) {
    String text = Format(c.pattern, c.args, fs);
    // ASSERT, because front and substr below rely on a text that is long enough.
    ASSERT_EQ(text.size(), c.length) << StringToUtf8(c.pattern);
    EXPECT_EQ(text.front(), c.first) << StringToUtf8(c.pattern);
    String tail(c.tail);
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << StringToUtf8(c.pattern);
  }
  // Negative "*" values ask for no width and the default precision.
  const FormatCase small[] = {
      {u"%*d|", {-5, 7}, u"7|"},
      {u"%.*d", {-3, 7}, u"7"},
      {u"%.*s", {-1, String(u"abc")}, u"abc"},
      {u"%*d|", {(long long)-4294967291LL, 7}, u"7|"},
      {u"%*.*d", {6, 3, 7}, u"   007"},
  };
  // The value -4294967291 would become 5 if cut to 32 bits and pad the result to "    7|", so the
  // sign has to be judged on the full 64 bits.
  for (const auto& c : small) {
    EXPECT_EQ(Format(c.pattern, c.args, fs), c.expected) << StringToUtf8(c.pattern);
  }
  // Above the bound, written or from the arguments, the pattern is refused.
  const FormatCase refused[] = {
      {u"%*d", {1000001, 1}, nullptr},
      {u"%.*d", {2000000000, 1}, nullptr},
      {u"%*d", {(long long)4294967301LL, 1}, nullptr},  // would be 5 if cut to 32 bits
      {u"%.*s", {(long long)1 << 40, String(u"a")}, nullptr},
      {u"%*s", {(long long)INT64_MAX, String(u"a")}, nullptr},
      {u"%1000001d", {1}, nullptr},
      {u"%.1000001d", {1}, nullptr},
  };
  // One million is the largest size taken, 1000001 the first refused. Some of the 64-bit values
  // would look harmless after a cut to 32 bits: 1 << 40 would become 0, and INT64_MAX would become
  // -1, which means no width.
  for (const auto& c : refused) {
    EXPECT_THROW(Format(c.pattern, c.args, fs), EConvertError) << StringToUtf8(c.pattern);
  }
}

// At most 15 significant digits are written. Plain notation ends where the whole part would need a
// 16th digit, so 1e15 turns into 1E15, and at the small end 0.0001 is still plain while 1e-5 is
// not. The exponent has no padding, unlike that of %g in Format.
TEST(FloatToStr, GeneralForm) {
  TFormatSettings fs = TFormatSettings::Invariant();
  struct {
    double v;
    const char16_t* text;
  } cases[] = {{0, u"0"},           {1, u"1"},         {-1.5, u"-1.5"},          {0.1, u"0.1"},
               {1e15, u"1E15"},     {123456789012345.0, u"123456789012345"},   {1e-5, u"1E-5"},
               {0.0001, u"0.0001"}, {1.0 / 3, u"0.333333333333333"},           {2.5e-7, u"2.5E-7"}};
  for (auto& c : cases) EXPECT_EQ(FloatToStr(c.v, fs), c.text) << c.v;
}

// The integer readings take blanks in front but not behind, while the float readings take both.
// 2147483648 is one above INT32_MAX and is refused instead of wrapping.
TEST(Conversions, IntegersAndFloatsFromText) {
  EXPECT_EQ(StrToInt(u" 12"), 12);
  EXPECT_EQ(StrToInt(u"-2147483648"), INT32_MIN);
  EXPECT_EQ(StrToInt(u"$FF"), 255);
  EXPECT_EQ(StrToInt(u"0x10"), 16);
  int32_t v = 0;
  EXPECT_FALSE(TryStrToInt(u"12 ", v));
  EXPECT_FALSE(TryStrToInt(u"2147483648", v));
  EXPECT_FALSE(TryStrToInt(u"", v));
  EXPECT_FALSE(TryStrToInt(u"-", v));
  try {
    StrToInt(u"abc");
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'abc' is not a valid integer value");
  }
  TFormatSettings fs = TFormatSettings::Slovak();
  EXPECT_DOUBLE_EQ(StrToFloat(u" 1,5 ", fs), 1.5);
  EXPECT_DOUBLE_EQ(StrToFloat(u"-2,5E3", fs), -2500);
  double d;
  EXPECT_FALSE(TryStrToFloat(u"1.5", d, fs));
  EXPECT_FALSE(TryStrToFloat(u"1,5,", d, fs));
  EXPECT_FALSE(TryStrToFloat(u"e5", d, fs));
}

// Integer text as the conversions read it: blanks in front, an optional sign, then decimal
// digits, or hexadecimal digits after "$", "0x" or "x". A decimal text must fit the type; a
// hexadecimal one is taken as 64 bits (so "$FFFFFFFFFFFFFFFF" is -1) and then negated, and
// the 32-bit reading also takes hexadecimal up to $FFFFFFFF as the 32-bit pattern.
struct IntText {
  // The flags start as false, so an early return from ReadIntText means the text is refused for
  // both widths.
  bool ok = false;
  int64_t v64 = 0;
  bool ok32 = false;
  int32_t v32 = 0;
};

// Reads sign, prefix and digits in that order, then applies the range rules of the two widths. It
// favours plain steps over speed, since the conversions under test are judged by its answers.
IntText ReadIntText(const String& s) {
  IntText r;
  size_t i = 0;
  while (i < s.size() && s[i] == u' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) neg = s[i++] == u'-';
  bool hex = false;
  // The index may equal the size here; compare then sees an empty piece and matches nothing. An
  // empty text, a lone sign and a lone prefix are thus all refused by the check that follows.
  if (s.compare(i, 1, u"$") == 0 || s.compare(i, 1, u"x") == 0 || s.compare(i, 1, u"X") == 0) hex = true, i += 1;
  else if (s.compare(i, 2, u"0x") == 0 || s.compare(i, 2, u"0X") == 0) hex = true, i += 2;
  if (i == s.size()) return r;
  // 128 bits leave room for one more digit on top of a full 64-bit value, so the limit can be
  // tested after the step without overflow.
  unsigned __int128 v = 0;
  const std::u16string digits = hex ? u"0123456789abcdefABCDEF" : u"0123456789";
  for (; i < s.size(); ++i) {
    size_t d = digits.find(s[i]);
    if (d == std::u16string::npos) return r;
    // The lower-case letters have indexes 10 to 15 and the upper-case ones 16 to 21, so "A" at 16
    // becomes 10 after subtracting 6.
    v = v * (hex ? 16 : 10) + (d < 16 ? d : d - 6);
    if (v > (unsigned __int128)UINT64_MAX) return r;
  }
  __int128 x;
  if (hex) {
    uint64_t bits = uint64_t(v);
    // Negation is done on unsigned bits, where wrapping is defined: $8000000000000000 maps to
    // itself and stays INT64_MIN, and $FFFFFFFFFFFFFFFF becomes 1.
    if (neg) bits = ~bits + 1;
    x = int64_t(bits);
  } else {
    // The wide type can hold 9223372036854775808, which is valid with a minus and too large
    // without one.
    x = neg ? -(__int128)v : (__int128)v;
    if (x < INT64_MIN || x > INT64_MAX) return r;
  }
  r.ok = true;
  r.v64 = int64_t(x);
  // Only hexadecimal text gets the bit-pattern reading: $FFFFFFFF is -1 here, but the decimal
  // 4294967295 is refused for 32 bits. A negated one such as -$80000000 goes through the ordinary
  // range check below.
  if (hex && x >= 0 && x <= 0xFFFFFFFF) r.ok32 = true, r.v32 = int32_t(uint32_t(x));
  else if (x >= INT32_MIN && x <= INT32_MAX) r.ok32 = true, r.v32 = int32_t(x);
  return r;
}

TEST(Conversions, IntegerTextAgainstReferenceReading) {
  // The extremes read in every form, the minimum with its sign in front of a hexadecimal
  // text included.
  const std::vector<std::pair<const char16_t*, int64_t>> fixed = {
      {u"-9223372036854775808", INT64_MIN}, {u"9223372036854775807", INT64_MAX},
      {u"-$8000000000000000", INT64_MIN},   {u"-0x8000000000000000", INT64_MIN},
      {u"-X8000000000000000", INT64_MIN},   {u"$8000000000000000", INT64_MIN},
      {u"-$FFFFFFFFFFFFFFFF", 1},           {u"$7FFFFFFFFFFFFFFF", INT64_MAX},
      {u"-$80000000", -2147483648LL},       {u"  +0x0", 0},
  };
  for (auto& [text, value] : fixed) {
    EXPECT_EQ(StrToInt64(text), value) << StringToUtf8(text);
    // The default 7 is not among the expected values, so a text that is wrongly refused shows up.
    EXPECT_EQ(StrToInt64Def(text, 7), value) << StringToUtf8(text);
  }
  EXPECT_EQ(StrToInt(u"-$80000000"), INT32_MIN);
  EXPECT_EQ(StrToIntDef(u"-$8000000000000000", 7), 7);

  // The constant seed lets a failing round be repeated.
  std::mt19937_64 rnd(20261216);
  const int64_t extremes[] = {INT64_MIN, INT64_MIN + 1, -1, 0, 1, INT64_MAX, INT32_MIN, INT32_MAX,
                              int64_t(INT32_MIN) - 1, int64_t(INT32_MAX) + 1, 0xFFFFFFFFLL};
  // The empty prefix is listed twice to give decimal texts more weight; "0" is no hexadecimal mark
  // but a leading zero.
  const char16_t* prefixes[] = {u"", u"", u"$", u"0x", u"0X", u"x", u"X", u"0"};
  // Includes digits of other scripts, which must not count as digits, and a character outside the
  // 16-bit range. Some entries can leave the text valid, so the expected result always comes from
  // ReadIntText.
  const char16_t* junk[] = {u"", u" ", u"\u0663", u"\uFF11", u"\u017D", u"g", u"-", u"\t", u"0",
                            u"F", u"9", u"\U0001F600", u"."};
  for (int round = 0; round < 20000; ++round) {
    // Every third round takes a limit or a direct neighbour of it, from -1 to +1, with unsigned
    // wrapping at the ends. The other rounds shift by 0 to 63 bits so that short and long numbers
    // both occur.
    uint64_t n = round % 3 == 0 ? uint64_t(extremes[rnd() % std::size(extremes)]) + (rnd() % 3) - 1
                                : rnd() >> (rnd() % 64);
    String prefix = prefixes[rnd() % std::size(prefixes)];
    bool hex = prefix != u"" && prefix != u"0";
    String digits;
    if (hex) {
      digits = IntToHex(n, 1);
      if (rnd() % 2) digits = LowerCase(digits);
    } else {
      digits = UIntToStr(n);
    }
    String s = String(rnd() % 3, u' ') + (rnd() % 3 == 0 ? u"-" : rnd() % 3 == 0 ? u"+" : u"") +
               prefix + digits;
    if (rnd() % 4 == 0) s.insert(rnd() % (s.size() + 1), junk[rnd() % std::size(junk)]);
    // Replaces the text by up to 3999 nines, or by an empty one, to try lengths far beyond any
    // valid number.
    if (rnd() % 50 == 0) s = String(rnd() % 4000, u'9');
    IntText ref = ReadIntText(s);
    int64_t v64 = 0;
    // ASSERT ends the test at the first mismatch, so one fault does not print thousands of
    // failures.
    ASSERT_EQ(TryStrToInt64(s, v64), ref.ok) << StringToUtf8(s);
    if (ref.ok) ASSERT_EQ(v64, ref.v64) << StringToUtf8(s);
    ASSERT_EQ(StrToInt64Def(s, 42), ref.ok ? ref.v64 : 42) << StringToUtf8(s);
    int32_t v32 = 0;
    ASSERT_EQ(TryStrToInt(s, v32), ref.ok32) << StringToUtf8(s);
    if (ref.ok32) ASSERT_EQ(v32, ref.v32) << StringToUtf8(s);
    ASSERT_EQ(StrToIntDef(s, 42), ref.ok32 ? ref.v32 : 42) << StringToUtf8(s);
    if (!ref.ok) ASSERT_THROW(StrToInt64(s), EConvertError) << StringToUtf8(s);
  }
}

// Ill-formed input is replaced by U+FFFD instead of raising: a cut-off sequence gives one, the
// overlong pair gives one per byte, and a lone surrogate becomes EF BF BD, which is U+FFFD in
// UTF-8.
TEST(Utf, RoundTripAndIllFormedInput) {
  String s = u"Žltý kôň \U0001F600";
  EXPECT_EQ(Utf8ToString(StringToUtf8(s)), s);
  EXPECT_EQ(Utf8ToString("a\xC3"), u"a\uFFFD");
  EXPECT_EQ(Utf8ToString("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong form
  EXPECT_EQ(StringToUtf8(String(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

}  // namespace
