#include <gtest/gtest.h>

#include "platform/runtime/SysUtils.h"

namespace {

struct FormatCase {
  const char16_t* pattern;
  std::vector<TVarRec> args;
  const char16_t* expected;
};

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

TEST(Format, SlovakSettingsUseDecimalComma) {
  TFormatSettings fs = TFormatSettings::Slovak();
  EXPECT_EQ(Format(u"%.2f", {1234.5}, fs), u"1234,50");
  EXPECT_EQ(Format(u"%.2n", {1234.5}, fs), u"1\u00A0234,50");
  EXPECT_EQ(Format(u"%m", {-12.5}, fs), u"-12,50 €");
}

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
  for (const auto& c : refused) {
    EXPECT_THROW(Format(c.pattern, c.args, fs), EConvertError) << StringToUtf8(c.pattern);
  }
}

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

TEST(Utf, RoundTripAndIllFormedInput) {
  String s = u"Žltý kôň \U0001F600";
  EXPECT_EQ(Utf8ToString(StringToUtf8(s)), s);
  EXPECT_EQ(Utf8ToString("a\xC3"), u"a\uFFFD");
  EXPECT_EQ(Utf8ToString("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong form
  EXPECT_EQ(StringToUtf8(String(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

}  // namespace
