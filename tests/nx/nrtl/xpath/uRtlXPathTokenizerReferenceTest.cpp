// The XPath tokenizer compared with a small scanner over seeded random
// expressions made of names, operators, numbers, literals and stray characters.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "nx/nrtl/xpath/uRtlXPathTokenizer.h"

namespace xpath_tok_ref {

// Builds random expressions from a fixed list of fragments and feeds each one to a small
// hand-written scanner and to TDomXPathTokenizer, token by token. Type, value and end position
// must agree until the text ends or an invalid token appears. The scanner carries three things
// from one call to the next: the units consumed, the type of the last token and the rest of a
// pending "//" expansion. The last type decides whether a name or "*" is an operand or an
// operator, so tokens have to be taken strictly in order.
bool Start(char16_t c) {
  // Works on single UTF-16 units and accepts the whole surrogate range, so U+1F600 passes as two
  // name units, and so does a lone 0xD800.
  return (c >= u'A' && c <= u'Z') || c == u'_' || (c >= u'a' && c <= u'z') || (c >= 0xC0 && c <= 0xD6) ||
         (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
         (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xD800 && c <= 0xDFFF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD);
}
// The colon is left out on purpose: a name stops at it, and the prefix and axis rules decide what
// it means.
bool NameUnit(char16_t c) {
  return Start(c) || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9') || c == 0xB7 || (c >= 0x300 && c <= 0x36F) ||
         (c >= 0x203F && c <= 0x2040);
}
bool White(char16_t c) { return c == 9 || c == 10 || c == 13 || c == 32; }
bool Digit(char16_t c) { return c >= u'0' && c <= u'9'; }

struct Tok {
  TDomXPathTokenType type;
  String value;
  int pos;
  // Equality ignores this flag, so the test has to copy the expected value over the read one
  // before comparing.
  bool anyValue = false;  // the rules leave the value open
  bool operator==(const Tok& o) const { return type == o.type && value == o.value && pos == o.pos; }
};
// GoogleTest picks this up to print both tokens when they differ; units outside printable ASCII
// show as "?".
std::ostream& operator<<(std::ostream& os, const Tok& t) {
  os << "{" << static_cast<int>(t.type) << " \"";
  for (char16_t c : t.value) os << (c >= 32 && c < 127 ? static_cast<char>(c) : '?');
  return os << "\" " << t.pos << "}";
}

// The scanner, from the tokenizer's rules.
struct Scanner {
  String e;
  size_t p = 0;  // units consumed
  // The initial value stands for the start of the text, where an operand is expected.
  TDomXPathTokenType last = XPATH_INVALID_TOKEN;
  int slash = 0;  // expansion tokens still to come

  // The range test relies on the enumerators from the "and" operator to the ">=" operator standing
  // together. In "a*b" the last type is a name test, so "*" multiplies; in "(*" it is a name test
  // itself.
  bool OperandExpected() const {
    return last == XPATH_LEFT_PARENTHESIS_TOKEN || last == XPATH_LEFT_SQUARE_BRACKET_TOKEN ||
           last == XPATH_COMMERCIAL_AT_TOKEN || last == XPATH_COMMA_TOKEN || last == XPATH_DOUBLE_COLON_TOKEN ||
           (last >= XPATH_AND_OPERATOR_TOKEN && last <= XPATH_GREATER_THAN_OR_EQUAL_OPERATOR_TOKEN) ||
           last == XPATH_INVALID_TOKEN;
  }
  // Gives 0 past the end, the same as a real U+0000 unit, so code that must tell the two apart
  // compares with the size.
  char16_t At(size_t i) const { return i < e.size() ? e[i] : 0; }
  // Returns an index and leaves p alone, so looking past white space does not move the reported
  // position: "text (" gives the node type token at 4, not 5.
  size_t SkipWhite(size_t i) const {
    while (i < e.size() && White(e[i])) ++i;
    return i;
  }
  // Does not check the first unit; callers first make sure that it is a name start, otherwise "-a"
  // would pass as a name.
  String NCName() {
    size_t s = p;
    while (p < e.size() && NameUnit(e[p])) ++p;
    return e.substr(s, p - s);
  }
  // ":" and a local part after a prefix; false leaves an invalid value.
  bool QName(String& v, bool& invalid) {
    if (At(p) != u':') return true;
    ++p;
    if (p >= e.size()) {
      v += u":";
      invalid = true;
      return false;
    }
    // In "$p::" the colon belongs to the "::" token, so it is given back and the variable is just
    // "p". Name() handles "::" before it calls this.
    if (e[p] == u':') {
      --p;
      return true;
    }
    // Here the colon is consumed, p stands on the star and v holds only the prefix. False with
    // invalid still unset is how callers recognise this case.
    if (e[p] == u'*') return false;  // caller handles prefix:*
    if (!Start(e[p])) {
      v += u":";
      v += e[p++];
      invalid = true;
      return false;
    }
    v += u":" + NCName();
    return true;
  }
  Tok Next() {
    static const TDomXPathTokenType kExpansion[] = {
        XPATH_AXIS_NAME_DESCENDANT_OR_SELF_TOKEN, XPATH_DOUBLE_COLON_TOKEN, XPATH_NODE_TYPE_NODE_TOKEN,
        XPATH_LEFT_PARENTHESIS_TOKEN, XPATH_RIGHT_PARENTHESIS_TOKEN, XPATH_SLASH_OPERATOR_TOKEN};
    // "//" is first returned as a plain slash, then as these six tokens, all with the position
    // after the second slash. In "a//b" the name ends at 1, the seven tokens at 3 and "b" at 4.
    if (slash > 0) {
      TDomXPathTokenType t = kExpansion[6 - slash--];
      if (slash == 0) last = XPATH_SLASH_OPERATOR_TOKEN;
      return {t, {}, static_cast<int>(p)};
    }
    p = SkipWhite(p);
    // The end has position -1 instead of a unit count, and p stays put, so asking again gives the
    // same token.
    if (p >= e.size()) return {XPATH_END_OF_TEXT_TOKEN, {}, -1};
    char16_t c = e[p++];
    Tok t{XPATH_INVALID_TOKEN, {}, 0};
    auto single = [&](TDomXPathTokenType k) { t.type = k; };
    switch (c) {
      case u'!':
        if (At(p) == u'=') {
          ++p;
          single(XPATH_IS_NOT_EQUAL_OPERATOR_TOKEN);
        } else {
          t.value = u"!";
        }
        break;
      case u'"':
      case u'\'': {
        size_t end = e.find(c, p);
        // An unclosed quote takes the rest of the text as the value of an invalid token, without
        // the quote itself.
        if (end == String::npos) {
          t.value = e.substr(p);
          p = e.size();
        } else {
          t = {XPATH_LITERAL_TOKEN, e.substr(p, end - p), 0};
          p = end + 1;
        }
        break;
      }
      case u'$':
        if (p < e.size() && Start(e[p])) {
          String v = NCName();
          bool invalid = false;
          bool ok = QName(v, invalid);
          if (!ok && !invalid) {  // "$p:*": the star is not a name start
            v += u":";
            v += e[p++];
            invalid = true;
          }
          t = {invalid ? XPATH_INVALID_TOKEN : XPATH_VARIABLE_REFERENCE_TOKEN, v, 0};
        } else {
          t.anyValue = true;
        }
        break;
      case u'(': single(XPATH_LEFT_PARENTHESIS_TOKEN); break;
      case u')': single(XPATH_RIGHT_PARENTHESIS_TOKEN); break;
      case u'[': single(XPATH_LEFT_SQUARE_BRACKET_TOKEN); break;
      case u']': single(XPATH_RIGHT_SQUARE_BRACKET_TOKEN); break;
      case u',': single(XPATH_COMMA_TOKEN); break;
      case u'@': single(XPATH_COMMERCIAL_AT_TOKEN); break;
      case u'|': single(XPATH_SHEFFER_STROKE_OPERATOR_TOKEN); break;
      case u'+': single(XPATH_PLUS_OPERATOR_TOKEN); break;
      case u'-': single(XPATH_MINUS_OPERATOR_TOKEN); break;
      case u'=': single(XPATH_IS_EQUAL_OPERATOR_TOKEN); break;
      case u'*':
        if (OperandExpected()) t = {XPATH_NAME_TEST_TOKEN, u"*", 0};
        else single(XPATH_MULTIPLY_OPERATOR_TOKEN);
        break;
      case u'.':
        if (At(p) == u'.') {
          ++p;
          single(XPATH_DOUBLE_DOT_TOKEN);
        } else if (Digit(At(p))) {
          size_t s = p - 1;
          while (Digit(At(p))) ++p;
          t = {XPATH_NUMBER_TOKEN, e.substr(s, p - s), 0};
        } else {
          single(XPATH_SINGLE_DOT_TOKEN);
        }
        break;
      case u'/':
        if (At(p) == u'/') {
          ++p;
          slash = 6;
        }
        single(XPATH_SLASH_OPERATOR_TOKEN);
        break;
      case u':':
        if (At(p) == u':') {
          ++p;
          single(XPATH_DOUBLE_COLON_TOKEN);
        } else {
          t.value = u":";
        }
        break;
      case u'<':
      case u'>': {
        bool eq = At(p) == u'=';
        if (eq) ++p;
        single(c == u'<' ? (eq ? XPATH_LESS_THAN_OR_EQUAL_OPERATOR_TOKEN : XPATH_LESS_THAN_OPERATOR_TOKEN)
                         : (eq ? XPATH_GREATER_THAN_OR_EQUAL_OPERATOR_TOKEN : XPATH_GREATER_THAN_OPERATOR_TOKEN));
        break;
      }
      default:
        if (Digit(c)) {
          size_t s = p - 1;
          bool dot = false;
          // Only one dot is taken, so "1.2.3" splits into "1.2" and ".3", while "1." is a complete
          // number.
          while (Digit(At(p)) || (At(p) == u'.' && !dot)) {
            if (e[p] == u'.') dot = true;
            ++p;
          }
          t = {XPATH_NUMBER_TOKEN, e.substr(s, p - s), 0};
        } else if (Start(c)) {
          // Gives the first unit back, because NCName() collects from p.
          --p;
          t = Name();
        } else {
          t.value = String(1, c);
        }
    }
    // The position is the number of units consumed after the token; it replaces the 0 that the
    // branches above fill in.
    t.pos = static_cast<int>(p);
    last = t.type;
    return t;
  }
  Tok Name() {
    String v = NCName();
    // After an operand a name can only be an operator, and the whole name must match: "a div"
    // gives the operator, "a div-1" an invalid "div-1", as the hyphen is a name unit.
    if (!OperandExpected()) {
      if (v == u"and") return {XPATH_AND_OPERATOR_TOKEN, {}, 0};
      if (v == u"or") return {XPATH_OR_OPERATOR_TOKEN, {}, 0};
      if (v == u"mod") return {XPATH_MOD_OPERATOR_TOKEN, {}, 0};
      if (v == u"div") return {XPATH_DIV_OPERATOR_TOKEN, {}, 0};
      return {XPATH_INVALID_TOKEN, v, 0};
    }
    // The axis test comes before the prefix test, or the first colon of "child::" would be taken
    // for a prefix. An unknown axis is invalid, with p still before the "::".
    size_t q = SkipWhite(p);
    if (At(q) == u':' && At(q + 1) == u':') {
      static const std::pair<const char16_t*, TDomXPathTokenType> kAxes[] = {
          {u"ancestor", XPATH_AXIS_NAME_ANCESTOR_TOKEN},
          {u"ancestor-or-self", XPATH_AXIS_NAME_ANCESTOR_OR_SELF_TOKEN},
          {u"attribute", XPATH_AXIS_NAME_ATTRIBUTE_TOKEN},
          {u"child", XPATH_AXIS_NAME_CHILD_TOKEN},
          {u"descendant", XPATH_AXIS_NAME_DESCENDANT_TOKEN},
          {u"descendant-or-self", XPATH_AXIS_NAME_DESCENDANT_OR_SELF_TOKEN},
          {u"following", XPATH_AXIS_NAME_FOLLOWING_TOKEN},
          {u"following-sibling", XPATH_AXIS_NAME_FOLLOWING_SIBLING_TOKEN},
          {u"namespace", XPATH_AXIS_NAME_NAMESPACE_TOKEN},
          {u"parent", XPATH_AXIS_NAME_PARENT_TOKEN},
          {u"preceding", XPATH_AXIS_NAME_PRECEDING_TOKEN},
          {u"preceding-sibling", XPATH_AXIS_NAME_PRECEDING_SIBLING_TOKEN},
          {u"self", XPATH_AXIS_NAME_SELF_TOKEN}};
      for (auto& [name, type] : kAxes)
        if (v == name) return {type, {}, 0};
      return {XPATH_INVALID_TOKEN, v, 0};
    }
    bool invalid = false;
    if (!QName(v, invalid)) {
      if (invalid) return {XPATH_INVALID_TOKEN, v, 0};
      ++p;  // prefix:*
      return {XPATH_NAME_TEST_TOKEN, v + u":*", 0};
    }
    // These words are node types only before "(", so a bare "text" is a name test; "p:text(" is a
    // function name, because v includes the prefix.
    if (At(SkipWhite(p)) != u'(') return {XPATH_NAME_TEST_TOKEN, v, 0};
    if (v == u"comment") return {XPATH_NODE_TYPE_COMMENT_TOKEN, {}, 0};
    if (v == u"text") return {XPATH_NODE_TYPE_TEXT_TOKEN, {}, 0};
    if (v == u"processing-instruction") return {XPATH_NODE_TYPE_PI_TOKEN, {}, 0};
    if (v == u"node") return {XPATH_NODE_TYPE_NODE_TOKEN, {}, 0};
    return {XPATH_FUNCTION_NAME_TOKEN, v, 0};
  }
};

// Values carry meaning only for these kinds.
bool HasValue(TDomXPathTokenType t) {
  return t == XPATH_LITERAL_TOKEN || t == XPATH_NUMBER_TOKEN || t == XPATH_VARIABLE_REFERENCE_TOKEN ||
         t == XPATH_NAME_TEST_TOKEN || t == XPATH_FUNCTION_NAME_TOKEN || t == XPATH_INVALID_TOKEN;
}

TEST(XPathTokenizerReference, RandomExpressionsMatchTheScanner) {
  // The fixed seed and plain remainders give the same texts on each run. The look-ahead choice
  // draws from the same generator, so a change in the number of tokens read also changes the later
  // expressions.
  std::mt19937 rng(6175);
  // Fragments are joined without separators, so neighbours can merge: "a" and "div" become one
  // name, two "/" become "//", and a lone quote swallows what follows.
  const std::vector<String> fragments = {
      u"a", u"div", u"and", u"or", u"mod", u"child", u"self", u"foo", u"text", u"node", u"comment",
      u"processing-instruction", u"p:q", u"p:*", u"p:", u"p::", u"count", u"*", u"/", u"//", u"(", u")", u"[",
      u"]", u"@", u",", u"|", u"+", u"-", u"=", u"!=", u"!", u"<", u"<=", u">", u">=", u"::", u":", u".",
      u"..", u"1", u"2.5", u".5", u"1.2.3", u"'l'", u"\"m'\"", u"'", u"$v", u"$p:v", u"$", u"$p:",
      u" ", u"\t", u"\u00e9", u"\U0001F600", String(1, u'\0'), u"\xd800", u"#", u"a-b", u"x.y"};
  for (int round = 0; round < 4000; ++round) {
    String text;
    // Takes 0 to 7 fragments; an empty text yields the end token at once.
    for (int i = static_cast<int>(rng() % 8); i > 0; --i) text += fragments[rng() % fragments.size()];
    Scanner ref{text};
    TDomXPathTokenizer t(text, u"1.0");
    for (int guard = 0; guard < 200; ++guard) {
      Tok want = ref.Next();
      if (rng() % 4 == 0) {  // a look-ahead never changes what comes
        EXPECT_EQ(t.IsFollowing(want.type), true);
        EXPECT_EQ(t.IsFollowing(want.type), true);
      }
      Tok got{XPATH_INVALID_TOKEN, {}, 0};
      t.Read(got.type, got.value, got.pos);
      // For kinds without a meaningful value, whatever the tokenizer left there is overwritten, so
      // only type and position count.
      if (!HasValue(want.type) || want.anyValue) got.value = want.value;
      std::string shown;
      for (char16_t c : text) shown += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
      ASSERT_EQ(got, want) << "\"" << shown << "\" token " << guard;
      // The invalid token itself is still compared, but nothing after it is.
      if (want.type == XPATH_END_OF_TEXT_TOKEN || want.type == XPATH_INVALID_TOKEN) break;
    }
  }
}

}  // namespace xpath_tok_ref
