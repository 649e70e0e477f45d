// Macro replacement and file placeholders compared with small models over
// seeded random texts, names and values, letters outside ASCII among them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/lib/Core/model/uMixFunc.h"
#include "platform/classes/Classes.h"

namespace mixfunc_macros_ref {

// Upper case of the letters the texts below use.
char16_t Up(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
  switch (c) {
    case u'\u010d': return u'\u010c';  // č
    case u'\u017e': return u'\u017d';  // ž
    case u'\u00e9': return u'\u00c9';  // é
    case u'\u00e1': return u'\u00c1';  // á
    default: return c;
  }
}
String Upper(const String& s) {
  String r = s;
  for (char16_t& c : r) c = Up(c);
  return r;
}
// Every occurrence of name, regardless of case, left to right.
String ReplaceAll(const String& text, const String& name, const String& value) {
  if (name.empty()) return text;
  String up = Upper(text), key = Upper(name), r;
  size_t i = 0;
  for (size_t at; (at = up.find(key, i)) != String::npos; i = at + name.size()) r += text.substr(i, at - i) + value;
  return r + text.substr(i);
}

TEST(MixFuncReference, ReplaceMacrosFromStringsRunsPassesUntilNoNameOccurs) {
  std::mt19937 rng(7110);
  const std::vector<String> names = {u"%A%", u"%\u010dB%", u"%ž%", u"%Dé%", u"%e%"};
  const std::vector<String> filler = {u" ", u"x", u"\u00e1", u"%", u"=", u"Y"};
  auto casing = [&](const String& s) {
    String r = s;
    for (char16_t& c : r)
      if (rng() % 2) c = Up(c);
    return r;
  };
  for (int round = 0; round < 2000; ++round) {
    // Name i's value may hold names j < i only, so the passes end.
    std::vector<std::pair<String, String>> lines;
    for (int k = static_cast<int>(rng() % 6); k > 0; --k) {
      size_t n = rng() % names.size();
      String value;
      for (int m = static_cast<int>(rng() % 4); m > 0; --m)
        value += n > 0 && rng() % 2 ? casing(names[rng() % n]) : filler[rng() % filler.size()];
      lines.emplace_back(names[n], value);
    }
    String text;
    for (int m = static_cast<int>(rng() % 6); m > 0; --m)
      text += rng() % 2 ? casing(names[rng() % names.size()]) : filler[rng() % filler.size()];
    bool upper = rng() % 2;
    TStringList list;
    for (auto& [n, v] : lines) list.Add(n + u"=" + v);

    String want = text;
    if (!lines.empty()) {
      for (bool occurred = true; occurred;) {
        occurred = false;
        for (auto& line : lines) {
          const String& name = line.first;
          String value;
          for (auto& l : lines)
            if (l.first == name) {
              value = l.second;
              break;
            }
          if (upper) value = Upper(value);
          occurred = occurred || want.find(name) != String::npos;
          want = ReplaceAll(want, name, value);
        }
      }
    }
    ASSERT_EQ(ReplaceMacrosFromStrings(text, &list, upper), want) << "round " << round;
  }
}

TEST(MixFuncReference, ExpandFileMacrosReplacesInOrder) {
  std::mt19937 rng(71101);
  const std::vector<String> fragments = {u"%1", u"%2", u"%3", u"%4", u"%5", u" ", u"x", u"%", u"\u017e"};
  const std::vector<String> folders = {u"", u"/data/", u"/d%3/", u"/\u00fa\u010dty/"};
  const std::vector<String> files = {u"a.abo", u"a", u"a.b.c", u"v\u00fdpis.ABO", u"a.", u"%5.x"};
  for (int round = 0; round < 2000; ++round) {
    String tmpl;
    for (int m = static_cast<int>(rng() % 7); m > 0; --m) tmpl += fragments[rng() % fragments.size()];
    const String& folder = folders[rng() % folders.size()];
    const String& file = files[rng() % files.size()];
    size_t dot = file.rfind(u'.');
    String stem = dot == String::npos ? file : file.substr(0, dot);
    String ext = dot == String::npos ? String() : file.substr(dot + 1);
    String want = tmpl;
    want = ReplaceAll(want, u"%1", folder + file);
    want = ReplaceAll(want, u"%2", folder);
    want = ReplaceAll(want, u"%3", file);
    want = ReplaceAll(want, u"%4", stem);
    want = ReplaceAll(want, u"%5", ext);
    ASSERT_EQ(ExpandFileMacros(tmpl, folder, file), want) << "round " << round;
  }
}

}  // namespace mixfunc_macros_ref

namespace mixfunc_macros_ref {

// Truncation toward zero through the 15-digit text; values beyond the 64-bit range
// and values that are no number give a value or a clear error.
TEST(MixFuncReference, TruncFloatTextAtTheExtremes) {
  std::mt19937 rng(71102);
  for (int round = 0; round < 2000; ++round) {
    double v = (static_cast<double>(rng() % 2000001) - 1000000.0) / 100.0;
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", v);
    EXPECT_EQ(TruncFloatText(v), static_cast<int64_t>(std::strtod(text, nullptr))) << text;
  }
  for (double v : {1e300, -1e300, 9.3e18, -9.3e18, std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
    try {  // a value or a clear error, never undefined behaviour
      (void)TruncFloatText(v);
    } catch (const Exception&) {
    }
}

}  // namespace mixfunc_macros_ref
