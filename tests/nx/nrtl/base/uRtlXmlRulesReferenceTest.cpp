// The text helpers compared with small references written from their rules, over many
// random and hostile texts (fixed seed; the seed and the text are printed on a mismatch).
#include "nx/nrtl/base/uRtlXmlRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>

#include "nx/nrtl/base/uRtlDomExceptions.h"
#include "platform/runtime/SysUtils.h"

namespace xml_rules_ref {

// ---- references ------------------------------------------------------------------------

bool RefWhite(char16_t c) { return c == 0x20 || c == 0x9 || c == 0xD || c == 0xA; }
// The range up to 0xFFFD takes in the surrogates 0xD800 to 0xDFFF, so a true result does not mean
// the unit can stand alone. RefResolve and RefCodePoint deal with surrogates separately. 0xFFFE
// and 0xFFFF are refused.
bool RefXmlChar(char16_t c) { return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xFFFD); }
bool RefHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool RefLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool In(char16_t c, unsigned a, unsigned b) { return c >= a && c <= b; }
// The range 0x3001 to 0xDFFF includes every surrogate, so a lone one counts as a name start here.
// RefName sorts surrogates out before asking; RefNCName does not. The gaps matter as much as the
// ranges: 0xD7, 0xF7 and 0x37E are refused.
bool RefNameStart(char16_t c) {
  return c == u':' || In(c, 'A', 'Z') || c == u'_' || In(c, 'a', 'z') || In(c, 0xC0, 0xD6) ||
         In(c, 0xD8, 0xF6) || In(c, 0xF8, 0x2FF) || In(c, 0x370, 0x37D) || In(c, 0x37F, 0x1FFF) ||
         In(c, 0x200C, 0x200D) || In(c, 0x2070, 0x218F) || In(c, 0x2C00, 0x2FEF) ||
         In(c, 0x3001, 0xDFFF) || In(c, 0xF900, 0xFDCF) || In(c, 0xFDF0, 0xFFFD);
}
bool RefNameChar(char16_t c) {
  return RefNameStart(c) || c == u'-' || c == u'.' || In(c, '0', '9') || c == 0xB7 ||
         In(c, 0x300, 0x36F) || In(c, 0x203F, 0x2040);
}
// A high and low surrogate together pass at any position, including the first, without a look at
// the code point they form. Other units go by the start rule at index 0 and by the wider rule
// after it.
bool RefName(const String& s) {
  if (s.empty()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    if (RefLow(c)) return false;  // not after a high surrogate (pairs are skipped below)
    if (RefHigh(c)) {
      if (i + 1 >= s.size() || !RefLow(s[i + 1])) return false;
      ++i;
      continue;
    }
    if (i == 0 ? !RefNameStart(c) : !RefNameChar(c)) return false;
  }
  return true;
}
// Works unit by unit with no pairing of surrogates, so a lone surrogate that RefName refuses is
// accepted here. Merging the two functions would change what the reference expects.
bool RefNCName(const String& s) {
  if (s.empty() || !RefNameStart(s[0]) || s[0] == u':') return false;
  for (size_t i = 1; i < s.size(); ++i)
    if (!RefNameChar(s[i]) || s[i] == u':') return false;
  return true;
}
// Checks the form only, not the value: "&#0;" passes here and is refused later by RefCodePoint.
// Only a small x marks hexadecimal, so "&#X41;" fails because X is not a decimal digit.
bool RefCharRef(const String& s) {
  if (s.size() < 4 || s[0] != u'&' || s[1] != u'#' || s.back() != u';') return false;
  size_t i = 2;
  bool hex = s[2] == u'x';
  if (hex) ++i;
  // Catches "&#x;", which is long enough for the size test above but has no digit between the x
  // and the semicolon.
  if (i >= s.size() - 1) return false;
  for (; i < s.size() - 1; ++i) {
    char16_t c = s[i];
    bool ok = In(c, '0', '9') || (hex && (In(c, 'a', 'f') || In(c, 'A', 'F')));
    if (!ok) return false;
  }
  return true;
}
// The name may hold a colon, since RefName allows one: "&a:b;" passes, while "&1a;" fails on its
// first character.
bool RefEntityRef(const String& s) {
  return s.size() >= 3 && s[0] == u'&' && s.back() == u';' && RefName(s.substr(1, s.size() - 2));
}
std::optional<char16_t> RefPredefined(const String& n) {
  if (n == u"lt") return u'<';
  if (n == u"gt") return u'>';
  if (n == u"amp") return u'&';
  if (n == u"apos") return u'\'';
  if (n == u"quot") return u'"';
  return std::nullopt;
}

// The second loop stops at a, so a text of nothing but white space gives an empty string instead
// of a negative length.
String RefTrim(const String& s) {
  size_t a = 0, b = s.size();
  while (a < b && RefWhite(s[a])) ++a;
  while (b > a && RefWhite(s[b - 1])) --b;
  return s.substr(a, b - a);
}
// A run of white units becomes one space, written only when another character follows, so trailing
// white space vanishes: "  a \t b " gives "a b" with RefWhite. The scan ends at the first zero
// unit and drops what comes after it. With OnlySpace, tabs and line breaks are copied as ordinary
// characters.
String RefNormalize(const String& s, bool (*white)(char16_t)) {
  String out;
  size_t i = 0;
  while (i < s.size() && white(s[i])) ++i;
  bool pending = false;
  for (; i < s.size() && s[i] != 0; ++i) {
    if (white(s[i])) {
      pending = true;
      continue;
    }
    if (pending) out += u' ';
    pending = false;
    out += s[i];
  }
  return out;
}
bool OnlySpace(char16_t c) { return c == 0x20; }

struct RefSplit {
  bool ok;
  String prefix, local;
};
// Splits at the first colon; any further colon lands in the local part and makes RefNCName refuse
// it, so "a:b:c" fails, as do ":a" and "a:". A refusal gives two empty strings, and a name without
// a colon succeeds with an empty prefix.
RefSplit RefSplitQName(const String& q) {
  size_t colon = q.find(u':');
  if (colon != String::npos) {
    String p = q.substr(0, colon), l = q.substr(colon + 1);
    if (RefNCName(p) && RefNCName(l)) return {true, p, l};
    return {false, u"", u""};
  }
  if (RefNCName(q)) return {true, u"", q};
  return {false, u"", u""};
}

String RefEscapeMarkup(const String& s) {
  static const char16_t* tails[] = {u"quot;", u"amp;", u"apos;", u"lt;", u"gt;"};
  String out;
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    switch (c) {
      case u'"': out += u"&quot;"; break;
      case u'\'': out += u"&apos;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      case u'&': {
        bool kept = false;
        // An ampersand that already begins one of the five predefined references is kept, so
        // "&lt;" is not escaped twice, but "&#65;" becomes "&amp;#65;". At the last character i +
        // 1 equals the size, which compare still accepts as a position; it then sees an empty
        // piece and finds no match.
        for (auto t : tails)
          if (s.compare(i + 1, std::char_traits<char16_t>::length(t), t) == 0) kept = true;
        out += kept ? u"&" : u"&amp;";
        break;
      }
      default: out += c;
    }
  }
  return out;
}

// The code point of a character reference, or nothing where it must be refused.
std::optional<uint32_t> RefCodePoint(const String& r) {
  if (!RefCharRef(r)) return std::nullopt;
  bool hex = r[2] == u'x';
  // Cuts off the "&#" or "&#x" in front and the semicolon behind: "&#x41;" has 6 units, so 2
  // digits are taken from index 3.
  String digits = r.substr(hex ? 3 : 2, r.size() - (hex ? 4 : 3));
  uint64_t v = 0;
  for (char16_t c : digits) {
    unsigned d = In(c, '0', '9') ? c - '0' : In(c, 'a', 'f') ? c - 'a' + 10 : c - 'A' + 10;
    v = v * (hex ? 16 : 10) + d;
    // Testing after each digit keeps v within 32 bits before the next multiplication, so the
    // 64-bit value cannot overflow however many digits follow. Leading zeros do no harm:
    // "&#x0000000041;" still gives 0x41.
    if (v > 0xFFFFFFFFull) return std::nullopt;  // too large for the integer conversion
  }
  if (v >= 0x110000) return std::nullopt;
  if (v >= 0x10000) return uint32_t(v);
  // Surrogates need their own exclusion because RefXmlChar lets them through. The casts lose
  // nothing, as v is below 0x10000 here.
  if (RefXmlChar(char16_t(v)) && !In(char16_t(v), 0xD800, 0xDFFF)) return uint32_t(v);
  return std::nullopt;
}
// Expects a value of at most 0x10FFFF, which RefCodePoint ensures. 0x10000 gives 0xD800 0xDC00,
// and 0x10FFFF gives 0xDBFF 0xDFFF.
String RefCharRefString(uint32_t cp) {
  if (cp > 0xFFFF) {
    cp -= 0x10000;
    return String{char16_t(0xD800 + (cp >> 10)), char16_t(0xDC00 + (cp & 0x3FF))};
  }
  return String(1, char16_t(cp));
}
// The resolved text, or nothing where the helper must raise its conversion error.
std::optional<String> RefResolve(const String& s) {
  String out;
  size_t i = 0;
  // A leading 0xFEFF stays in the result; it is not stripped.
  if (!s.empty() && s[0] == 0xFEFF) {
    out += s[0];
    i = 1;
  }
  for (; i < s.size(); ++i) {
    char16_t c = s[i];
    if (RefLow(c)) return std::nullopt;
    if (RefHigh(c)) {
      if (i + 1 >= s.size()) return std::nullopt;
      // The high half is written at once and c moves on to the low half, which passes RefXmlChar
      // and is appended at the end of the loop body.
      out += c;
      c = s[++i];
      if (!RefLow(c)) return std::nullopt;
    }
    if (!RefXmlChar(c)) return std::nullopt;
    if (c == u'&') {
      // The reference runs to the nearest semicolon, whatever lies between: in "&a &lt;" the
      // candidate is the whole text, which has neither form, so the text is refused.
      size_t semi = s.find(u';', i + 1);
      if (semi == String::npos) return std::nullopt;
      String r = s.substr(i, semi - i + 1);
      if (RefEntityRef(r)) {
        auto p = RefPredefined(r.substr(1, r.size() - 2));
        // A well-formed name outside the predefined five is copied unchanged, not treated as an
        // error.
        if (p) out += *p;
        else out += r;
      } else if (RefCharRef(r)) {
        auto cp = RefCodePoint(r);
        if (!cp) return std::nullopt;
        out += RefCharRefString(*cp);
      } else {
        return std::nullopt;
      }
      // Continues behind the semicolon, so replaced text is not scanned again: "&amp;lt;" gives
      // "&lt;", not "<".
      i = semi;
      continue;
    }
    out += c;
  }
  return out;
}

// The nearest integer, a tie going up; negative values that round to zero give -0. (The
// sum X + 0.5 rounded to a double would turn 0.49999999999999994 into 1 and odd integers
// beyond 2^52 into the next even one: the part below the floor is taken exactly instead.)
double RefRound(double x) {
  // Zero is returned as it came, which keeps the sign of -0.0.
  if (std::isnan(x) || std::isinf(x) || x == 0) return x;
  double r = std::floor(x);
  // For -2.5 the floor is -3 and the rest 0.5, so the result is -2. For -0.3 the floor is -1 and
  // the rest 0.7, which gives a plain 0 that the next line turns into -0.
  if (x - r >= 0.5) r += 1;
  return (r == 0 && x < 0) ? -0.0 : r;
}
// Accepts an optional minus followed directly by digits with at most one dot, which may come first
// but not last: ".5" is a number, "1." is not. A plus sign, an exponent or inner white space gives
// NaN.
double RefStringToNumber(const String& s) {
  String t = RefTrim(s);
  const double nan = std::nan("");
  if (t.empty()) return nan;
  size_t i = 0;
  bool neg = false;
  if (t[0] == u'-') {
    neg = true;
    i = 1;
  }
  int digits = 0, dots = 0;
  std::string ascii;
  for (size_t k = i; k < t.size(); ++k) {
    if (In(t[k], '0', '9')) ++digits;
    else if (t[k] == u'.') ++dots;
    else return nan;
    // Only ASCII digits and dots get here, so the narrowing is exact and strtod never meets an
    // exponent or a hexadecimal prefix.
    ascii += char(t[k]);
  }
  if (digits == 0 || dots > 1 || t.back() == u'.') return nan;
  double v = std::strtod(ascii.c_str(), nullptr);
  // The sign is applied last so that "-0" gives -0.0.
  return neg ? -v : v;
}

// ---- random texts ----------------------------------------------------------------------

struct Gen {
  std::mt19937 rng;
  explicit Gen(uint32_t seed) : rng(seed) {}
  // n must be at least 1, since n - 1 would wrap for 0. The standard fixes the output of mt19937
  // but not of the distribution, so a seed may give other texts with another standard library.
  size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); }
  char16_t Unit() {
    static const char16_t pool[] = {u'a', u'Z', u'_', u':', u'-', u'.', u'0', u'9', u'x', u'X',
                                    u'#', u'&', u';', u' ', u'\t', u'\n', u'\r', u'<', u'>',
                                    u'"', u'\'', 0, 0x1, 0xB7, 0xC0, 0xD7, 0x300, 0x37E,
                                    0x2000, 0x200C, 0x203F, 0x3000, 0xD800, 0xDBFF, 0xDC00,
                                    0xDFFF, 0xFDD0, 0xFEFF, 0xFFFE, 0xFFFF, u'l', u't', u'q',
                                    u'u', u'o', u'm', u'p', u'g', u'f', u'A', u'F', u'1'};
    // One unit in eight comes from the whole 16-bit range; the others come from the pool, which
    // favours markup characters and the edges of the ranges tested above.
    if (Below(8) == 0) return char16_t(Below(0x10000));
    return pool[Below(sizeof pool / sizeof pool[0])];
  }
  // maxLen limits when adding stops, not the final length: a piece added last can run past it.
  // With 11 units present and a target of 12, "&#4294967296;" brings the text to 24.
  String Text(size_t maxLen) {
    static const char16_t* pieces[] = {u"&lt;", u"&gt;", u"&amp;", u"&apos;", u"&quot;",
                                       u"&#x41;", u"&#65;", u"&#x10000;", u"&#xD800;",
                                       u"&#1114111;", u"&#1114112;", u"&#4294967296;",
                                       u"&#x;", u"&#X41;", u"&#0;", u"&#xFFFE;", u"&a:b;",
                                       u"&1a;", u"&;", u"a:b", u"xmlns:", u"1."};
    String s;
    size_t n = Below(maxLen + 1);
    while (s.size() < n) {
      if (Below(4) == 0) s += pieces[Below(sizeof pieces / sizeof pieces[0])];
      else s += Unit();
    }
    return s;
  }
};

// Each test adds its own offset to this seed, so a change in how many numbers one test draws does
// not shift the texts of the others.
constexpr uint32_t kSeed = 0x6107;

TEST(XmlRulesReference, TestsAndTextHelpersAgreeWithTheirRules) {
  Gen g(kSeed);
  for (int round = 0; round < 20000; ++round) {
    String s = g.Text(12);
    SCOPED_TRACE(testing::Message() << "seed " << kSeed << " round " << round << " text "
                                    << StringToUtf8(s));
    ASSERT_EQ(IsXmlName(s), RefName(s));
    ASSERT_EQ(IsXmlNCName(s), RefNCName(s));
    ASSERT_EQ(IsXmlCharRef(s), RefCharRef(s));
    ASSERT_EQ(IsXmlEntityRef(s), RefEntityRef(s));
    ASSERT_EQ(TrimWhiteSpace(s), RefTrim(s));
    ASSERT_EQ(NormalizeWhiteSpace(s), RefNormalize(s, RefWhite));
    ASSERT_EQ(CollapseSpaces(s), RefNormalize(s, OnlySpace));
    ASSERT_EQ(EscapeMarkup(s), RefEscapeMarkup(s));
    // Starting from non-empty values shows whether the helper really clears both outputs when it
    // refuses a name.
    String p = u"junk", l = u"junk";
    RefSplit want = RefSplitQName(s);
    ASSERT_EQ(SplitQualifiedName(s, p, l), want.ok);
    ASSERT_EQ(p, want.prefix);
    ASSERT_EQ(l, want.local);

    std::optional<String> resolved = RefResolve(s);
    // Both directions are checked: a result where the reference has none fails, and so does an
    // EConvertError where it has one. The message that reads *resolved is evaluated only when its
    // assertion fails, and then a value is present.
    try {
      String got = ResolveReferences(s);
      ASSERT_TRUE(resolved.has_value()) << "resolved to " << StringToUtf8(got);
      ASSERT_EQ(got, *resolved);
    } catch (const EConvertError&) {
      ASSERT_FALSE(resolved.has_value()) << "raised, reference gives " << StringToUtf8(*resolved);
    }
  }
}

TEST(XmlRulesReference, CharacterReferencesAgreeWithTheirRule) {
  Gen g(kSeed + 1);
  // Fixed cases at the limits, such as the last code point and the one after it, and values on
  // either side of 31 and 32 bits, which random digits would seldom hit.
  std::vector<String> refs = {u"&#x10FFFF;", u"&#x110000;", u"&#xFFFFFFFF;", u"&#x100000000;",
                              u"&#2147483647;", u"&#2147483648;", u"&#4294967295;",
                              u"&#99999999999999999999;", u"&#x0000000041;", u"&#xfffd;",
                              u"&#xFFFE;", u"&#xDFFF;", u"&#x9;", u"&#x8;", u"&#;", u"&#x;"};
  for (int round = 0; round < 20000; ++round) {
    String r = u"&#";
    if (g.Below(2)) r += u'x';
    size_t n = g.Below(12);
    static const char16_t digits[] = u"0123456789abcdefABCDEFgx";
    // 24 is the number of characters without the terminator. The g and the x at the end make
    // malformed references, and a count of 0 gives "&#;" or "&#x;".
    for (size_t k = 0; k < n; ++k) r += digits[g.Below(24)];
    r += u';';
    refs.push_back(r);
  }
  for (const String& r : refs) {
    SCOPED_TRACE(testing::Message() << "seed " << kSeed + 1 << " reference " << StringToUtf8(r));
    std::optional<uint32_t> want = RefCodePoint(r);
    try {
      uint32_t got = CharRefToCodePoint(r);
      ASSERT_TRUE(want.has_value()) << "gave " << got;
      ASSERT_EQ(got, *want);
      // Compared only for accepted references. Should this call raise, the handler below fails the
      // test, because want holds a value.
      ASSERT_EQ(CharRefToString(r), RefCharRefString(*want));
    } catch (const EConvertError&) {
      ASSERT_FALSE(want.has_value()) << "raised, reference gives " << *want;
    }
  }
}

TEST(XmlRulesReference, XPathNumbersAgreeWithTheirRules) {
  Gen g(kSeed + 2);
  std::vector<String> texts = {u"", u" ", u"-", u".", u"-.", u"1.", u".5", u"-.5", u" 12 ",
                               u"+1", u"1 2", u"1e5", u"0x10", u"--1", u"1..2", u"\t-0\n",
                               u"179769313486231570000000000000000000000000000000000000000000"
                               u"0000000000000000000000000000000000000000000000000000000000000"
                               u"0000000000000000000000000000000000000000000000000000000000000"
                               u"0000000000000000000000000000000000000000000000000000000000000"
                               u"0000000000000000000000000000000000000000000000000000000000000"
                               u"00000000000000000000000000000000000000",
                               u"0.0000000000000000000000000000000000000000000000000000000000"
                               u"0000000000000000000000000000000000000000000000000000000000000"
                               u"0000000000000000000000000000000000000000000000000000000000000"
                               u"0000000000000000000000000000000000000000000000000000000000000"
                               u"0000000000000000000000000000000000000000000000000000000000000"
                               u"000000000000000000000000000000000000000000000000000000000000001",
                               u"\u0661", u"1\u00A0"};
  static const char16_t pool[] = u"0123456789.- \t\n+eE";
  for (int round = 0; round < 20000; ++round) {
    String s;
    size_t n = g.Below(10);
    // The pool has 18 characters, so index 18 picks its terminating zero; a text holding that unit
    // is NaN by the reference.
    for (size_t k = 0; k < n; ++k) s += pool[g.Below(19)];
    texts.push_back(s);
  }
  for (const String& s : texts) {
    SCOPED_TRACE(testing::Message() << "seed " << kSeed + 2 << " text " << StringToUtf8(s));
    double want = RefStringToNumber(s), got = XPathStringToNumber(s);
    // NaN compares unequal even to itself, so it needs its own branch.
    if (std::isnan(want)) ASSERT_TRUE(std::isnan(got)) << got;
    else {
      ASSERT_EQ(got, want);
      // 0.0 and -0.0 compare equal, so only the sign bit shows whether "-0" kept its sign.
      ASSERT_EQ(std::signbit(got), std::signbit(want));
    }
  }
  std::vector<double> xs = {0.0, -0.0, 2.5, -2.5, -0.3, -0.5, 0.49999999999999994, 3000000000.4,
                            4503599627370495.5, -4503599627370495.5, 9007199254740993.0,
                            std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::denorm_min(),
                            -std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
  std::uniform_real_distribution<double> d(-1e6, 1e6);
  // Even rounds give halves of whole numbers, many of them exact ties, which the free values of
  // the odd rounds would almost never hit. The values continue the stream used for the texts, so
  // changing the loop above changes them too.
  for (int round = 0; round < 20000; ++round) xs.push_back(round % 2 ? d(g.rng) : std::round(d(g.rng)) / 2);
  for (double x : xs) {
    SCOPED_TRACE(testing::Message() << "seed " << kSeed + 2 << " x " << x);
    double want = RefRound(x), got = XPathRound(x);
    ASSERT_EQ(got, want);
    ASSERT_EQ(std::signbit(got), std::signbit(want));
  }
  // Kept out of the list because the equality test in the loop would fail for NaN.
  ASSERT_TRUE(std::isnan(XPathRound(std::nan(""))));
}

}  // namespace xml_rules_ref
