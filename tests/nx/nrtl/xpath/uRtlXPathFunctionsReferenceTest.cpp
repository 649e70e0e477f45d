// The string functions of the XPath core library compared with small references written
// from their rules, over many random texts and numbers at the extremes of their types
// (fixed seed; the seed and the expression are printed on a mismatch). Every call goes
// through a compiled expression.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <cstring>
#include <random>

#include "tests/nx/nrtl/XPathTestSupport.h"
#include "nx/nrtl/xpath/uRtlXPathExpression.h"
#include "nx/nrtl/xpath/uRtlXPathResults.h"
#include "nx/nrtl/base/uRtlXmlRules.h"

namespace {

// The nearest integer, a tie going up; negative values that round to zero give -0. (The
// sum X + 0.5 rounded to a double would turn 0.49999999999999994 into 1 and odd integers
// beyond 2^52 into the next even one: the part below the floor is taken exactly instead.)
double RefRound(double x) {
  // NaN, the infinities and both zeros come back unchanged. As -0.0 == 0 holds, a negative zero
  // also leaves here with its sign.
  if (std::isnan(x) || std::isinf(x) || x == 0) return x;
  double r = std::floor(x);
  // floor rounds toward minus infinity, so a tie goes up for negative values too: -1.5 has floor
  // -2 and a remainder of 0.5, giving -1. For -0.5 the floor is -1 and the sum is 0, which the
  // next line turns into -0.0.
  if (x - r >= 0.5) r += 1;
  return (r == 0 && x < 0) ? -0.0 : r;
}

// substring(S, P [, L]) with positions counted in code units from 1.
String RefSubstring(const String& s, double p, bool hasL, double l) {
  if (!hasL) {
    if (std::isnan(p) || p == INFINITY) return u"";
    if (p == -INFINITY) return s;
    // The position stays a double and each index is converted to it, so a start such as 1e300
    // needs no integer conversion that could overflow. A start below 1 keeps the whole text.
    double first = RefRound(p);
    String r;
    for (size_t i = 1; i <= s.size(); ++i)
      if (double(i) >= first) r += s[i - 1];
    return r;
  }
  // With a length given, an infinite start selects nothing, even minus infinity, which without a
  // length selects the whole text.
  if (std::isnan(p) || std::isinf(p) || std::isnan(l)) return u"";
  if (l == -INFINITY) return u"";
  double first = RefRound(p);
  // The end is exclusive, and start and length are rounded separately before they are added. For
  // start 1.5 and length 2.5 the bounds are 2 and 2 + 3 = 5, so positions 2, 3 and 4 are kept. A
  // negative start uses up part of the length: -1 with 3 ends at 2 and keeps only position 1.
  double end = l == INFINITY ? INFINITY : first + RefRound(l);
  String r;
  for (size_t i = 1; i <= s.size(); ++i)
    if (double(i) >= first && double(i) < end) r += s[i - 1];
  return r;
}

String RefTranslate(const String& s, const String& from, const String& to) {
  String r;
  for (char16_t c : s) {
    // find returns the first occurrence, so a repeated character in from keeps its first mapping.
    // A character whose index lies beyond the end of to is dropped: with from "abc" and to "x", a
    // becomes x while b and c vanish.
    size_t k = from.find(c);
    if (k == String::npos) r += c;
    else if (k < to.size()) r += to[k];
  }
  return r;
}

// A number as an XPath expression: digits only (XPath numbers have no exponent), the
// special values as divisions.
String NumberExpr(double v) {
  if (std::isnan(v)) return u"(0 div 0)";
  if (std::isinf(v)) return v > 0 ? u"(1 div 0)" : u"(-1 div 0)";
  // The largest double has 309 integer digits; with sign, point, one decimal and the terminator
  // that still fits. One decimal is enough only for values that need no more, as the ones passed
  // in these tests do; a value like 0.25 would be changed by the printing.
  char buf[400];
  snprintf(buf, sizeof buf, "%.1f", v);
  // The parentheses keep a leading minus attached to its number when the text is put next to an
  // operator.
  return u"(" + Utf8ToString(buf) + u")";
}

// Nothing is escaped, so the text must not contain an apostrophe. The random alphabet therefore
// has a double quote but no single one.
String Quote(const String& s) { return u"'" + s + u"'"; }

TEST(XPathFunctionsReference, StringFunctionsAgreeWithTheirRules) {
  constexpr uint32_t kSeed = 0x6165;
  std::mt19937 rng(kSeed);
  // n must be at least 1, because n - 1 would wrap around for zero. The engine's sequence is fixed
  // by the C++ standard but the distribution's is not, so a seed repeats the same cases only with
  // the same standard library.
  auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  // The two surrogate halves are drawn independently, so texts hold lone halves as well as pairs.
  // The small alphabet makes it likely that a short search text occurs in a longer one.
  static const char16_t units[] = {u'a', u'b', u'c', u' ', u'\t', u'\n', u'\u00E1', u'\u010D',
                                   0xD83D, 0xDE00, u'x', u'"'};
  // The length runs from 0 to maxLen inclusive, so empty texts turn up regularly.
  auto text = [&](size_t maxLen) {
    String s;
    size_t n = below(maxLen + 1);
    for (size_t i = 0; i < n; ++i) s += units[below(sizeof units / sizeof units[0])];
    return s;
  };
  // The values sit on and just past the 32-bit and 64-bit integer limits. 9223372036854775807.0 is
  // not representable and becomes 2^63, one above the largest signed 64-bit integer.
  static const double numbers[] = {0, -0.0, 0.5, 1.5, 2.5, -0.5, -1.5, 1, 2, 3, 4, 7, -1, -42,
                                   2147483647.0, 2147483648.0, -2147483648.0, -2147483649.0,
                                   4294967296.0, 9223372036854775807.0, -9223372036854775808.0,
                                   1e18, -1e18, 1e300, -1e300, std::numeric_limits<double>::max(),
                                   -std::numeric_limits<double>::max(), NAN, INFINITY, -INFINITY};
  TXPathDoc d("<r>x</r>");
  // One object serves all expressions: the context node is set once, then each case sets its
  // expression, evaluates it and reads the result before the next one replaces it.
  TXPathExpression x(nullptr);
  x.SetContextNode(d.doc);
  for (int round = 0; round < 1500; ++round) {
    String s = text(8), t = text(3), u = text(3);
    double p = numbers[below(sizeof numbers / sizeof numbers[0])];
    double l = numbers[below(sizeof numbers / sizeof numbers[0])];
    // An empty search text is a case of its own: substring-before then gives an empty text and
    // substring-after the whole input. The normalize-space case expects whatever
    // NormalizeWhiteSpace returns, so a change to that function moves the expected value too.
    struct Case {
      String expr, want;
    } cases[] = {
        {u"substring(" + Quote(s) + u"," + NumberExpr(p) + u")", RefSubstring(s, p, false, 0)},
        {u"substring(" + Quote(s) + u"," + NumberExpr(p) + u"," + NumberExpr(l) + u")", RefSubstring(s, p, true, l)},
        {u"translate(" + Quote(s) + u"," + Quote(t) + u"," + Quote(u) + u")", RefTranslate(s, t, u)},
        {u"substring-before(" + Quote(s) + u"," + Quote(t) + u")",
         t.empty() || s.find(t) == String::npos ? String() : s.substr(0, s.find(t))},
        {u"substring-after(" + Quote(s) + u"," + Quote(t) + u")",
         t.empty() ? s : s.find(t) == String::npos ? String() : s.substr(s.find(t) + t.size())},
        {u"normalize-space(" + Quote(s) + u")", NormalizeWhiteSpace(s)},
        {u"concat(" + Quote(s) + u"," + Quote(t) + u"," + Quote(u) + u")", s + t + u},
    };
    for (const Case& c : cases) {
      x.SetExpression(c.expr);
      // A failed ASSERT leaves the test function, so only the first mismatch is reported.
      ASSERT_TRUE(x.Evaluate()) << "seed " << kSeed << " round " << round << " " << StringToUtf8(c.expr) << ": "
                                << StringToUtf8(x.LastErrorMessage());
      ASSERT_EQ(StringToUtf8(x.ResultAsWideString()), StringToUtf8(c.want))
          << "seed " << kSeed << " round " << round << " " << StringToUtf8(c.expr);
    }
    // compare clamps its range to the length of s, so a prefix longer than s compares unequal
    // instead of failing. An empty prefix or search text gives true in both cases.
    struct BoolCase {
      String expr;
      bool want;
    } bools[] = {
        {u"starts-with(" + Quote(s) + u"," + Quote(t) + u")", s.compare(0, t.size(), t) == 0},
        {u"contains(" + Quote(s) + u"," + Quote(t) + u")", s.find(t) != String::npos},
    };
    for (const BoolCase& c : bools) {
      x.SetExpression(c.expr);
      ASSERT_TRUE(x.Evaluate()) << StringToUtf8(c.expr);
      ASSERT_EQ(x.ResultAsBoolean(), c.want) << "seed " << kSeed << " round " << round << " " << StringToUtf8(c.expr);
    }
    x.SetExpression(u"string-length(" + Quote(s) + u")");
    ASSERT_TRUE(x.Evaluate());
    // The length counts code units, so a surrogate pair counts as two.
    ASSERT_EQ(x.ResultAsNumber(), double(s.size())) << StringToUtf8(s);
    for (auto [fn, want] : {std::pair<const char16_t*, double>{u"floor", std::floor(p)},
                            {u"ceiling", std::ceil(p)},
                            {u"round", RefRound(p)}}) {
      String e = String(fn) + u"(" + NumberExpr(p) + u")";
      x.SetExpression(e);
      ASSERT_TRUE(x.Evaluate()) << StringToUtf8(e);
      double got = x.ResultAsNumber();
      // NaN never equals itself, so it needs its own check.
      if (std::isnan(want)) ASSERT_TRUE(std::isnan(got)) << StringToUtf8(e);
      else {
        ASSERT_EQ(got, want) << StringToUtf8(e);
        // Equality treats 0 and -0 as the same, so the sign is compared separately; ceiling and
        // round of -0.5 must both give -0.
        ASSERT_EQ(std::signbit(got), std::signbit(want)) << StringToUtf8(e);
      }
    }
  }
}

// The number-to-string rule: 15 significant digits, trailing zeros dropped, the exponent
// form outside 1E-4 .. 1E15, the process-wide decimal separator.
String RefNumberText(double v) {
  if (std::isnan(v)) return u"NaN";
  if (std::isinf(v)) return v > 0 ? u"Infinity" : u"-Infinity";
  // Both zeros give "0", without a sign.
  if (v == 0) return u"0";
  char buf[64];
  snprintf(buf, sizeof buf, "%.14e", std::fabs(v));  // d.dddddddddddddde[+-]x
  // Index 1 holds the C library's decimal point and is skipped whatever character it is, leaving
  // exactly 15 digits.
  std::string digits = std::string(1, buf[0]) + std::string(buf + 2, 14);
  int exp10 = atoi(strchr(buf, 'e') + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // e is the place of the decimal point counted from the start of the digits: 4 for 1000, 0 for
  // 0.1 and -3 for 0.0001.
  int e = exp10 + 1;
  const char sep = char(FormatSettings().DecimalSeparator);
  std::string r = v < 0 ? "-" : "";
  // 1E15 has e = 16 and takes the exponent form, as does 0.00001 with e = -4, which becomes
  // "1E-5". 0.0001 with e = -3 is still written out.
  if (e > 15 || e < -3) {
    r += digits[0];
    if (digits.size() > 1) r += sep + digits.substr(1);
    r += "E" + std::to_string(e - 1);
  } else if (e <= 0) {
    r += std::string("0") + sep + std::string(size_t(-e), '0') + digits;
  } else {
    std::string d = digits;
    // The trailing zeros dropped above are restored up to the decimal point: 1000 has the single
    // digit "1" and e = 4, so three zeros are added.
    if (d.size() < size_t(e)) d += std::string(size_t(e) - d.size(), '0');
    r += d.substr(0, size_t(e));
    if (d.size() > size_t(e)) r += sep + d.substr(size_t(e));
  }
  return Utf8ToString(r);
}

TEST(XPathFunctionsReference, NumbersBecomeTextsAsTheRuleSays) {
  constexpr uint32_t kSeed = 0x6177;
  std::mt19937_64 rng(kSeed);
  TXPathDoc d("<r/>");
  TXPathExpression x(nullptr);
  x.SetContextNode(d.doc);
  static const char* const operands[] = {"0", "1", "3", "7", "10", "1000", "123456789012345", "1234567890123456",
                                         "2147483647", "2147483648", "9223372036854775807", "0.1", "0.2",
                                         "0.0001", "0.00001", "99999999999999999999", "0.000000000000000001"};
  const size_t n = sizeof operands / sizeof operands[0];
  std::vector<std::string> exprs;
  for (size_t a = 0; a < n; ++a)
    for (size_t b = 0; b < n; ++b)
      for (const char* op : {" div ", " * ", " + ", " - "}) exprs.push_back(std::string(operands[a]) + op + operands[b]);
  for (int round = 0; round < 3000; ++round) {
    // Random digits around every decimal exponent the rule distinguishes.
    std::string a = std::to_string(rng() % 100000000000000000ull), b = std::to_string(1 + rng() % 100000);
    // b starts at 1, so these divisions never have a zero divisor; division by zero comes from the
    // operand pairs above.
    std::string ops[] = {" div ", " * "};
    exprs.push_back(a + ops[rng() % 2] + b + " * " + (rng() % 2 ? "0.0000001" : "1000000"));
  }
  for (const std::string& e : exprs) {
    x.SetExpression(Utf8ToString(e));
    ASSERT_TRUE(x.Evaluate()) << e;
    // The reference formats the number the engine itself computed, so this loop checks the
    // conversion to text and not the arithmetic.
    double v = x.ResultAsNumber();
    x.SetExpression(u"string(" + Utf8ToString(e) + u")");
    ASSERT_TRUE(x.Evaluate()) << e;
    ASSERT_EQ(StringToUtf8(x.ResultAsWideString()), StringToUtf8(RefNumberText(v)))
        << "seed " << kSeed << " " << e << " = " << v;
  }
  // These values go straight into a result object, so no parsing of a literal can alter them.
  // 999999999999999.5 rounds up at 15 digits and so crosses into the exponent form.
  for (double v : {std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                   std::numeric_limits<double>::denorm_min(), 0.1 + 0.2, 1e15, 999999999999999.5, 1e-4, 9.99999999999999e-5}) {
    TDomXPathNumberResult r(v);
    ASSERT_EQ(StringToUtf8(r.AsWideString()), StringToUtf8(RefNumberText(v))) << v;
    TDomXPathNumberResult m(-v);
    ASSERT_EQ(StringToUtf8(m.AsWideString()), StringToUtf8(RefNumberText(-v))) << -v;
  }
}

// Comparisons and arithmetic over literals, numbers, booleans and node sets, compared
// with a reference written from the operator rules (node sets compare by their nodes'
// texts, relational texts ordinally, mod truncating to a 64-bit integer).
struct RefValue {
  // kind decides which of the value fields counts, while expr is the XPath text that must produce
  // the same value. The tables fill the fields by position, so their order matters.
  enum Kind { kNodes, kBool, kNumber, kString } kind;
  std::vector<String> nodes;  // the texts of the set's nodes
  bool b = false;
  double n = 0;
  String s;
  String expr;
};

String RefToString(const RefValue& v) {
  switch (v.kind) {
    // A set converts through its first node, so nodes must be listed in document order.
    case RefValue::kNodes: return v.nodes.empty() ? String() : v.nodes[0];
    case RefValue::kBool: return v.b ? u"true" : u"false";
    case RefValue::kNumber: return RefNumberText(v.n);
    default: return v.s;
  }
}
double RefToNumber(const RefValue& v) {
  switch (v.kind) {
    case RefValue::kBool: return v.b ? 1 : 0;
    case RefValue::kNumber: return v.n;
    default: return XPathStringToNumber(RefToString(v));
  }
}
bool RefToBool(const RefValue& v) {
  switch (v.kind) {
    case RefValue::kNodes: return !v.nodes.empty();
    case RefValue::kBool: return v.b;
    case RefValue::kNumber: return !(v.n == 0 || std::isnan(v.n));
    default: return !v.s.empty();
  }
}
bool RefEquality(RefValue a, RefValue b, bool equal) {
  // Equality is symmetric, so after the swap a lone node set is always on the left. The arguments
  // are copies for this reason.
  if (b.kind == RefValue::kNodes) std::swap(a, b);
  if (a.kind == RefValue::kNodes && b.kind == RefValue::kNodes) {
    // One matching pair is enough, so = and != can both be true: a set holding "10" and "1.0" both
    // equals and differs from itself. An empty set makes both false.
    for (const String& x : a.nodes)
      for (const String& y : b.nodes)
        if ((x == y) == equal) return true;
    return false;
  }
  if (a.kind == RefValue::kNodes) {
    // The other operand is compared as text, even a boolean or a number. A node "true" equals
    // true(), whereas the node "1.0" does not equal 1, whose text is "1".
    String t = RefToString(b);
    for (const String& x : a.nodes)
      if ((x == t) == equal) return true;
    return false;
  }
  // A boolean takes precedence over a number, so true() = 2.5 holds.
  if (a.kind == RefValue::kBool || b.kind == RefValue::kBool) return (RefToBool(a) == RefToBool(b)) == equal;
  if (a.kind == RefValue::kNumber || b.kind == RefValue::kNumber) {
    double x = RefToNumber(a), y = RefToNumber(b);
    return equal ? x == y : x != y;
  }
  return (a.s == b.s) == equal;
}
bool RefRelation(const RefValue& a, const RefValue& b, int op) {
  auto cmpText = [op](const String& x, const String& y) {
    // Texts compare by code unit, not by numeric value, so "10" is less than "9".
    int c = x.compare(y);
    return op == 0 ? c < 0 : op == 1 ? c <= 0 : op == 2 ? c > 0 : c >= 0;
  };
  if (a.kind == RefValue::kNodes || b.kind == RefValue::kNodes) {
    // A single value becomes a list of one text, so one loop covers sets on either side. An empty
    // set gives an empty list and hence false.
    std::vector<String> xs = a.kind == RefValue::kNodes ? a.nodes : std::vector<String>{RefToString(a)};
    std::vector<String> ys = b.kind == RefValue::kNodes ? b.nodes : std::vector<String>{RefToString(b)};
    for (const String& x : xs)
      for (const String& y : ys)
        if (cmpText(x, y)) return true;
    return false;
  }
  double x = RefToNumber(a), y = RefToNumber(b);
  return op == 0 ? x < y : op == 1 ? x <= y : op == 2 ? x > y : x >= y;
}
double RefMod(double l, double r) {
  double q = l / r;
  // Converting NaN or an out-of-range double to an integer is undefined in C++, so these quotients
  // get the minimum value explicitly. For 1 mod 0 the quotient is infinite and the result is 1 -
  // (-2^63 * 0) = 1. In the ordinary case 9 mod 2.5 has quotient 3.6, truncated to 3, and gives
  // 1.5.
  Int64 t = (std::isnan(q) || q >= 9223372036854775808.0 || q < -9223372036854775808.0)
                ? std::numeric_limits<Int64>::min()
                : Int64(q);
  return l - double(t) * r;
}

TEST(XPathFunctionsReference, ComparisonsAndArithmeticAgreeWithTheirRules) {
  constexpr uint32_t kSeed = 0x6181;
  std::mt19937 rng(kSeed);
  auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  // Node sets by element name: a holds 10, 1.0, true; b holds 9, abc; c holds 1; e none.
  TXPathDoc d("<r><a>10</a><a>1.0</a><a>true</a><b>9</b><b>abc</b><c>1</c></r>");
  TXPathExpression x(nullptr);
  // The element names used as expressions are relative paths, so the context must be their parent
  // r. The node texts in the table below must match this document.
  x.SetContextNode(d.Node(u"/r"));
  std::vector<RefValue> values = {
      {RefValue::kNodes, {u"10", u"1.0", u"true"}, false, 0, u"", u"a"},
      {RefValue::kNodes, {u"9", u"abc"}, false, 0, u"", u"b"},
      {RefValue::kNodes, {u"1"}, false, 0, u"", u"c"},
      {RefValue::kNodes, {}, false, 0, u"", u"e"},
      {RefValue::kBool, {}, true, 0, u"", u"true()"},
      {RefValue::kBool, {}, false, 0, u"", u"false()"},
      {RefValue::kString, {}, false, 0, u"", u"''"},
      {RefValue::kString, {}, false, 0, u"1", u"'1'"},
      {RefValue::kString, {}, false, 0, u"1.0", u"'1.0'"},
      {RefValue::kString, {}, false, 0, u" -2.5 ", u"' -2.5 '"},
      {RefValue::kString, {}, false, 0, u"abc", u"'abc'"},
      {RefValue::kString, {}, false, 0, u"true", u"'true'"},
  };
  // NAN and INFINITY are float constants; the casts give the list the single element type it needs
  // for deduction.
  for (double v : {0.0, -0.0, 1.0, -1.0, 2.5, -5.0, 9.0, 10.0, 1e300, 9223372036854775807.0, double(NAN), double(INFINITY),
                   -double(INFINITY)})
    values.push_back({RefValue::kNumber, {}, false, v, u"", NumberExpr(v)});
  static const char16_t* rel[] = {u" < ", u" <= ", u" > ", u" >= "};
  for (int round = 0; round < 6000; ++round) {
    const RefValue& a = values[below(values.size())];
    const RefValue& b = values[below(values.size())];
    std::string where = "seed " + std::to_string(kSeed) + " round " + std::to_string(round) + " ";
    // 0 and 1 are the equality operators; 2 to 5, less 2, index rel and select the same operator
    // in RefRelation, so both must keep one order.
    int op = int(below(6));
    String e;
    bool want;
    if (op < 2) {
      e = a.expr + (op == 0 ? u" = " : u" != ") + b.expr;
      want = RefEquality(a, b, op == 0);
    } else {
      e = a.expr + rel[op - 2] + b.expr;
      want = RefRelation(a, b, op - 2);
    }
    x.SetExpression(e);
    ASSERT_TRUE(x.Evaluate()) << where << StringToUtf8(e) << ": " << StringToUtf8(x.LastErrorMessage());
    ASSERT_EQ(x.ResultAsBoolean(), want) << where << StringToUtf8(e);
    // Arithmetic is checked only for pairs without a node set.
    if (a.kind == RefValue::kNodes || b.kind == RefValue::kNodes) continue;
    double l = RefToNumber(a), r = RefToNumber(b);
    struct Arith {
      const char16_t* op;
      double want;
    } ariths[] = {{u" + ", l + r}, {u" - ", l - r}, {u" * ", l * r}, {u" div ", l / r}, {u" mod ", RefMod(l, r)}};
    for (const Arith& ar : ariths) {
      String ex = a.expr + ar.op + b.expr;
      x.SetExpression(ex);
      ASSERT_TRUE(x.Evaluate()) << where << StringToUtf8(ex);
      double got = x.ResultAsNumber();
      if (std::isnan(ar.want)) ASSERT_TRUE(std::isnan(got)) << where << StringToUtf8(ex) << " = " << got;
      else ASSERT_EQ(got, ar.want) << where << StringToUtf8(ex);
    }
  }
}

}  // namespace
