/*
 * Tests, splits, escapes and converts the small pieces of XML and XPath text: names, references,
 * literals, white space and numbers. The tests judge form alone and answer with a bool, and the
 * helpers build on them, so a name split at its colon is checked by the NCName test and a
 * character reference is matched before its digits are converted. Failure is reported in three
 * ways: by a false result or flag, by an exception, or by NaN for numbers. The functions keep no
 * state between calls; what they share is constant.
 */
#include "nx/nrtl/base/uRtlXmlRules.h"

#include <cmath>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <string>

#include "nx/nrtl/base/uRtlDomExceptions.h"
#include "platform/runtime/SysUtils.h"

const String XML_NAMESPACE_URI = u"http://www.w3.org/XML/1998/namespace";
const String XMLNS_NAMESPACE_URI = u"http://www.w3.org/2000/xmlns/";

namespace {

bool InRange(char16_t c, char16_t lo, char16_t hi) { return c >= lo && c <= hi; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsHexDigit(char16_t c) { return IsDigit(c) || InRange(c, u'a', u'f') || InRange(c, u'A', u'F'); }
// The character must already have passed IsHexDigit, since whatever is neither a digit nor a
// lower-case letter is reckoned from 'A'.
int HexValue(char16_t c) {
  if (IsDigit(c)) return c - u'0';
  if (InRange(c, u'a', u'f')) return c - u'a' + 10;
  return c - u'A' + 10;
}

// Copies s, turning each run of white space (as the test says) into one blank and
// dropping runs at both ends; a #0 ends the text.
template <class IsSpace>
String Squeeze(StringView s, IsSpace isSpace) {
  String r;
  r.reserve(s.size());
  bool pending = false;
  for (char16_t c : s) {
    if (c == 0) break;
    if (isSpace(c)) {
      // A run before the first kept character leaves this false, and a run at the end is never
      // written, because the blank goes out only ahead of a following character: "  a  b " gives
      // "a b".
      pending = !r.empty();
      continue;
    }
    if (pending) r += u' ';
    pending = false;
    r += c;
  }
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// Tests

bool IsXmlNameStartChar(char16_t c) {
  // The range 0x3001 to 0xDFFF takes in the surrogates, so this test says nothing about pairing;
  // IsXmlName deals with surrogates before it asks here.
  return c == u':' || InRange(c, u'A', u'Z') || c == u'_' || InRange(c, u'a', u'z') || InRange(c, 0xC0, 0xD6) ||
         InRange(c, 0xD8, 0xF6) || InRange(c, 0xF8, 0x2FF) || InRange(c, 0x370, 0x37D) || InRange(c, 0x37F, 0x1FFF) ||
         InRange(c, 0x200C, 0x200D) || InRange(c, 0x2070, 0x218F) || InRange(c, 0x2C00, 0x2FEF) ||
         InRange(c, 0x3001, 0xDFFF) || InRange(c, 0xF900, 0xFDCF) || InRange(c, 0xFDF0, 0xFFFD);
}

bool IsXmlNameChar(char16_t c) {
  return IsXmlNameStartChar(c) || c == u'-' || c == u'.' || IsDigit(c) || c == 0xB7 || InRange(c, 0x300, 0x36F) ||
         InRange(c, 0x203F, 0x2040);
}

bool IsXmlHighSurrogate(char16_t c) { return IsHighSurrogate(c); }
bool IsXmlLowSurrogate(char16_t c) { return IsLowSurrogate(c); }

namespace {
// The ASCII characters of names: 1 may begin a name, 2 may follow in one.
struct TAsciiNameTable {
  // The two values are bits, and a character that may begin a name has both: 'A' holds 3, '-'
  // holds 2 and a blank 0.
  uint8_t kind[128] = {};
  constexpr TAsciiNameTable() {
    for (int c = 0; c < 128; ++c) {
      bool start = c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      bool name = start || c == '-' || c == '.' || (c >= '0' && c <= '9');
      kind[c] = static_cast<uint8_t>((start ? 1 : 0) | (name ? 2 : 0));
    }
  }
};
constexpr TAsciiNameTable kAsciiName;
}  // namespace

bool IsXmlName(StringView s) {
  if (s.empty()) return false;
  // Names of ASCII letters, digits and punctuation by the table; the rest by the rules.
  size_t i = 0;
  // When the first character is not ASCII, i stays 0 and the loop below applies the stricter start
  // rule to it; otherwise that loop resumes at the first non-ASCII character with i at least 1.
  if (s[0] < 128) {
    if (!(kAsciiName.kind[s[0]] & 1)) return false;
    for (i = 1; i < s.size() && s[i] < 128; ++i)
      if (!(kAsciiName.kind[s[i]] & 2)) return false;
  }
  for (; i < s.size(); ++i) {
    char16_t c = s[i];
    if (IsXmlLowSurrogate(c)) return false;
    // A pair counts as one name character, at the start too. Its low half is stepped over here, so
    // the low-surrogate test above meets only unpaired ones.
    if (IsXmlHighSurrogate(c)) {
      if (i + 1 >= s.size() || !IsXmlLowSurrogate(s[i + 1])) return false;
      ++i;
      continue;
    }
    if (i == 0 ? !IsXmlNameStartChar(c) : !IsXmlNameChar(c)) return false;
  }
  return true;
}

// Counts the leading ASCII name characters even when the first may not begin a name: "-a=" gives 2
// with Start false, so both results must be looked at. The count also stops at a non-ASCII
// character, where the name may still go on. With n 0 nothing is read.
size_t XmlAsciiNameLength(const char16_t* p, size_t n, bool& Start) {
  Start = n > 0 && p[0] < 128 && (kAsciiName.kind[p[0]] & 1);
  size_t i = 0;
  while (i < n && p[i] < 128 && (kAsciiName.kind[p[i]] & 2)) ++i;
  return i;
}

// The colon is refused by hand because the general name tests accept it at any position.
bool IsXmlNCName(StringView s) {
  if (s.empty() || s[0] == u':' || !IsXmlNameStartChar(s[0])) return false;
  for (size_t i = 1; i < s.size(); ++i)
    if (s[i] == u':' || !IsXmlNameChar(s[i])) return false;
  return true;
}

bool IsXmlPITarget(StringView s) {
  if (!IsXmlName(s)) return false;
  // Setting bit 0x20 folds the case of ASCII letters, so "xml" and "XmL" are both refused, while a
  // longer target such as "xml-stylesheet" passes.
  return !(s.size() == 3 && (s[0] | 0x20) == u'x' && (s[1] | 0x20) == u'm' && (s[2] | 0x20) == u'l');
}

bool IsXmlDefaultNamespaceDeclName(StringView s) { return s == u"xmlns"; }

bool IsXmlPrefixedNamespaceDeclName(StringView s) {
  return s.size() > 6 && s.substr(0, 6) == u"xmlns:" && IsXmlNCName(s.substr(6));
}

bool IsXmlCharRef(StringView s) {
  if (s.size() < 4 || s.substr(0, 2) != u"&#" || s.back() != u';') return false;
  // Cuts off "&#" and ";": for "&#x41;" that is three characters from index 2, "x41". Only a
  // lower-case x marks hexadecimal, and "&#x;" fails below once the x is removed. The value itself
  // is not judged here but in CharRefToCodePoint.
  StringView digits = s.substr(2, s.size() - 3);
  bool hex = !digits.empty() && digits[0] == u'x';
  if (hex) digits.remove_prefix(1);
  if (digits.empty()) return false;
  for (char16_t c : digits)
    if (hex ? !IsHexDigit(c) : !IsDigit(c)) return false;
  return true;
}

bool IsXmlEntityRef(StringView s) {
  return s.size() >= 3 && s[0] == u'&' && s.back() == u';' && IsXmlName(s.substr(1, s.size() - 2));
}

bool IsXmlPredefinedEntityName(StringView s) {
  switch (s.size()) {
    case 2: return s[1] == u't' && (s[0] == u'l' || s[0] == u'g');
    case 3: return s[0] == u'a' && s[1] == u'm' && s[2] == u'p';
    case 4: return s == u"apos" || s == u"quot";
    default: return false;
  }
}

bool IsXmlPubidChars(StringView s) {
  // The double quote, "&", "<" and ">" are not in the set. An empty string passes.
  static const StringView others = u" \r\n-'()+,./:=?;!*#@$_%";
  for (char16_t c : s)
    if (!(InRange(c, u'a', u'z') || InRange(c, u'A', u'Z') || IsDigit(c) || others.find(c) != StringView::npos))
      return false;
  return true;
}

bool IsXmlSystemLiteral(StringView s) {
  bool quot = false, apos = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    if (IsXmlHighSurrogate(c)) {
      if (i + 1 >= s.size() || !IsXmlLowSurrogate(s[i + 1])) return false;
      ++i;
      continue;
    }
    // A low surrogate reached here has no high one before it and falls in the gap between the two
    // ranges, so it is refused.
    if (!(c == 0x9 || c == 0xA || c == 0xD || InRange(c, 0x20, 0xD7FF) || InRange(c, 0xE000, 0xFFFD))) return false;
    quot |= c == u'"';
    apos |= c == u'\'';
  }
  // A literal is delimited by the quotation mark it does not contain, so text holding both kinds
  // cannot be written as one.
  return !(quot && apos);
}

// ---------------------------------------------------------------------------
// Helpers

String TrimWhiteSpace(StringView s) {
  size_t b = 0;
  while (b < s.size() && IsXmlWhiteSpace(s[b])) ++b;
  if (b == s.size()) return {};
  size_t e = s.size();
  while (e > b && IsXmlWhiteSpace(s[e - 1])) --e;
  return String(s.substr(b, e - b));
}

String NormalizeWhiteSpace(StringView s) { return Squeeze(s, IsXmlWhiteSpace); }

// Only U+0020 counts as space here; tabs and line ends are copied like other characters, unlike in
// NormalizeWhiteSpace.
String CollapseSpaces(StringView s) {
  return Squeeze(s, [](char16_t c) { return c == 0x20; });
}

// The flag, not the result, tells failure: "()" gives an empty string with failed false. One outer
// pair is removed, so "((a))" gives "(a)".
String UnwrapParenthesized(StringView s, bool& failed) {
  String t = TrimWhiteSpace(s);
  if (t.size() <= 1 || t.front() != u'(' || t.back() != u')') {
    failed = true;
    return {};
  }
  failed = false;
  return TrimWhiteSpace(StringView(t).substr(1, t.size() - 2));
}

// Both results are empty when this returns false. They are cleared before the name is read, so
// qualifiedName must not be a view of either. The split is at the first colon; "a:b:c" fails
// because the local part "b:c" holds another.
bool SplitQualifiedName(StringView qualifiedName, String& prefix, String& localName) {
  prefix.clear();
  localName.clear();
  size_t colon = qualifiedName.find(u':');
  if (colon != StringView::npos) {
    StringView p = qualifiedName.substr(0, colon), l = qualifiedName.substr(colon + 1);
    if (!IsXmlNCName(p) || !IsXmlNCName(l)) return false;
    prefix = String(p);
    localName = String(l);
    return true;
  }
  if (!IsXmlNCName(qualifiedName)) return false;
  localName = String(qualifiedName);
  return true;
}

namespace {
// The same rules as SplitQualifiedName, but a bad name raises. The results are views into the
// argument, which must outlive them; the two callers copy them to strings. ":a" raises, as an
// empty prefix is no NCName.
void SplitOrRaise(StringView qualifiedName, StringView& prefix, StringView& local) {
  size_t colon = qualifiedName.find(u':');
  if (colon == StringView::npos) {
    prefix = {};
    local = qualifiedName;
  } else {
    prefix = qualifiedName.substr(0, colon);
    local = qualifiedName.substr(colon + 1);
    if (!IsXmlNCName(prefix)) throw EInvalid_Character_Err(u"Invalid character error.");
  }
  if (!IsXmlNCName(local)) throw EInvalid_Character_Err(u"Invalid character error.");
}
}  // namespace

String PrefixOfQualifiedName(StringView qualifiedName) {
  StringView p, l;
  SplitOrRaise(qualifiedName, p, l);
  return String(p);
}

String LocalPartOfQualifiedName(StringView qualifiedName) {
  StringView p, l;
  SplitOrRaise(qualifiedName, p, l);
  return String(l);
}

// An "&" is copied as it stands, so references already in the text survive.
String EscapeQuotes(StringView s) {
  String r;
  r.reserve(s.size());
  for (char16_t c : s) {
    if (c == u'"')
      r += u"&#34;";
    else if (c == u'\'')
      r += u"&#39;";
    else
      r += c;
  }
  return r;
}

// Takes the text behind an "&". The substr call shortens itself at the end of the text, so a tail
// cut off there simply compares unequal.
bool StartsWithPredefinedEntityTail(StringView t) {
  for (StringView tail : {StringView(u"quot;"), StringView(u"amp;"), StringView(u"apos;"), StringView(u"lt;"),
                          StringView(u"gt;")})
    if (t.substr(0, tail.size()) == tail) return true;
  return false;
}

String EscapeMarkupChars(StringView s, bool keepEntityRefs, bool escapeCarriageReturn) {
  String r;
  AppendEscapedMarkupChars(s, keepEntityRefs, escapeCarriageReturn, r);
  return r;
}

// An empty result means that the character needs no reference; AppendEscapedMarkupChars relies on
// this.
StringView MarkupCharReference(char16_t c) {
  switch (c) {
    case u'"': return u"&quot;";
    case u'\'': return u"&apos;";
    case u'<': return u"&lt;";
    case u'>': return u"&gt;";
    case u'&': return u"&amp;";
    case u'\r': return u"&#xD;";
    default: return {};
  }
}

void AppendEscapedMarkupChars(StringView s, bool keepEntityRefs, bool escapeCarriageReturn, String& r) {
  r.reserve(r.size() + s.size() + s.size() / 8);
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    const StringView ref = MarkupCharReference(c);
    // With keepEntityRefs, "&amp;" stays as it is but "&nbsp;" becomes "&amp;nbsp;", since only
    // the five predefined names are recognised.
    const bool kept = ref.empty() || (c == u'\r' && !escapeCarriageReturn) ||
                      (c == u'&' && keepEntityRefs && StartsWithPredefinedEntityTail(s.substr(i + 1)));
    if (kept)
      r += c;
    else
      r += ref;
  }
}

// Because predefined references are kept, escaping a text a second time changes nothing.
String EscapeMarkup(StringView s) { return EscapeMarkupChars(s, true, false); }

String AttributeLiteralOf(StringView s) {
  // Literal tabs and line ends would be turned into blanks by attribute-value normalisation when
  // the document is read back, so they are written as references. Quotation marks and ">" pass
  // through unchanged.
  auto referenced = [](char16_t c) { return c == u'&' || c == u'<' || c == u'\t' || c == u'\n' || c == u'\r'; };
  size_t i = 0;
  while (i < s.size() && !referenced(s[i])) ++i;
  String r(s.substr(0, i));
  if (i == s.size()) return r;
  r.reserve(s.size() + s.size() / 8 + 8);
  for (; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (!referenced(c))
      r += c;
    else if (c == u'\t')
      r += u"&#x9;";
    else if (c == u'\n')
      r += u"&#xA;";
    else
      r += MarkupCharReference(c);  // "&amp;", "&lt;", "&#xD;"
  }
  return r;
}

namespace {
char16_t PredefinedEntityChar(StringView name) {
  if (name == u"lt") return u'<';
  if (name == u"gt") return u'>';
  if (name == u"amp") return u'&';
  if (name == u"apos") return u'\'';
  // Every other name ends here, so the caller must first have checked it with
  // IsXmlPredefinedEntityName.
  return u'"';
}
}  // namespace

String ResolveReferences(StringView s, bool resolvePredefined) {
  String r;
  r.reserve(s.size());
  size_t i = 0;
  if (!s.empty() && s[0] == 0xFEFF) {
    r += s[0];
    i = 1;
  }
  for (; i < s.size(); ++i) {
    char16_t c = s[i];
    // Pairs are consumed together below, so a low surrogate seen here is unpaired, wherever in the
    // text it stands.
    if (IsXmlLowSurrogate(c)) throw EConvertError(u"String must not start with a UTF-16 low surrogate.");
    if (IsXmlHighSurrogate(c)) {
      if (i + 1 >= s.size()) throw EConvertError(u"String must not end with a UTF-16 high surrogate.");
      r += c;
      c = s[++i];
      if (!IsXmlLowSurrogate(c))
        throw EConvertError(u"String contains an UTF-16 high surrogate without its corresponding low surrogate.");
    }
    if (!IsXmlChar(c)) throw EConvertError(u"String contains an invalid character.");
    if (c != u'&') {
      r += c;
      continue;
    }
    size_t semi = s.find(u';', i + 1);
    if (semi == StringView::npos) throw EConvertError(u"String contains an '&' without a ';'.");
    StringView ref = s.substr(i, semi - i + 1);
    // Entity references that are not predefined, or all of them when resolvePredefined is false,
    // are copied verbatim; character references are resolved whatever the flag says.
    if (IsXmlEntityRef(ref)) {
      StringView name = ref.substr(1, ref.size() - 2);
      if (resolvePredefined && IsXmlPredefinedEntityName(name))
        r += PredefinedEntityChar(name);
      else
        r += ref;
    } else if (IsXmlCharRef(ref)) {
      r += CharRefToString(ref);
    } else {
      throw EConvertError(Format(u"String contains an invalid reference %s.", {String(ref)}));
    }
    // Goes on behind the semicolon without scanning the replacement again, so "&amp;lt;" gives
    // "&lt;" and not "<".
    i = semi;
  }
  return r;
}

uint32_t CharRefToCodePoint(StringView charRef) {
  auto fail = [&]() -> EConvertError {
    return EConvertError(Format(u"%s is not a valid XmlCharRef value.", {String(charRef)}));
  };
  if (!IsXmlCharRef(charRef)) throw fail();
  bool hex = charRef[2] == u'x';
  // For "&#x41;" (six characters) this takes two from index 3, "41"; for "&#65;" (five) two from
  // index 2, "65".
  StringView digits = charRef.substr(hex ? 3 : 2, charRef.size() - (hex ? 4 : 3));
  uint64_t v = 0;
  for (char16_t c : digits) {
    v = v * (hex ? 16 : 10) + static_cast<uint64_t>(hex ? HexValue(c) : c - u'0');
    // Checked after each digit, so v is below 2^31 before the next multiplication and cannot
    // overflow however many digits follow.
    if (v > 0x7FFFFFFFull)
      throw EConvertError(Format(u"'%s' is not a valid integer value", {String(digits)}));
  }
  // The narrowing to char16_t is reached only for values below 0x10000, so it loses nothing.
  // "&#x110000;" gets through the loop and fails here.
  bool ok = v < 0x110000 && (v >= 0x10000 || (IsXmlChar(static_cast<char16_t>(v)) && !IsSurrogate(uint32_t(v))));
  if (!ok) throw fail();
  return static_cast<uint32_t>(v);
}

String CharRefToString(StringView charRef) {
  uint32_t cp = CharRefToCodePoint(charRef);
  String r;
  AppendUtf16(r, cp);
  return r;
}

String CodePointToHexCharRef(uint32_t codePoint) {
  static const char16_t digits[] = u"0123456789ABCDEF";
  String hex;
  // The lowest digit comes first and each later one goes in front: 0xA0 gives "0", then "A0". The
  // body runs once even for zero, which gives "&#x0;".
  do {
    hex.insert(hex.begin(), digits[codePoint & 0xF]);
    codePoint >>= 4;
  } while (codePoint);
  return u"&#x" + hex + u";";
}

bool IsXmlVersion1(StringView version) { return version.size() >= 2 && version[0] == u'1' && version[1] == u'.'; }

double XPathRound(double x) {
  if (std::isnan(x) || std::isinf(x) || x == 0.0) return x;
  // The nearest integer, a tie going up. X + 0.5 is not taken as it stands: rounded to a
  // double it makes the largest number below one half round up to 1 and moves odd
  // integers beyond 2^52. The part below the floor is exact.
  double r = std::floor(x);
  // With x = -2.5 the floor is -3 and the difference 0.5, so the result is -2.
  if (x - r >= 0.5) r += 1.0;
  // Values from -0.5 up to zero arrive here as positive zero; XPath asks for negative zero.
  if (r == 0.0 && x < 0) return -0.0;
  return r;
}

double XPathStringToNumber(StringView s) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  String t = TrimWhiteSpace(s);
  if (t.empty() || t.back() == u'.') return nan;
  size_t i = 0;
  // The minus sign is kept out of the parsed text and applied at the end, so "-0" gives negative
  // zero. A plus sign or an exponent gives NaN.
  if (t[0] == u'-') i = 1;
  int digits = 0, points = 0;
  std::string ascii;
  for (size_t k = i; k < t.size(); ++k) {
    char16_t c = t[k];
    if (IsDigit(c))
      ++digits;
    else if (c == u'.')
      ++points;
    else
      return nan;
    ascii += static_cast<char>(c);
  }
  // Without a digit, as in "-", the result is NaN, so ascii is not empty when its front is read
  // below.
  if (digits == 0 || points > 1) return nan;
  if (ascii.front() == '.') ascii.insert(ascii.begin(), '0');
  double v = 0;
  if (std::from_chars(ascii.data(), ascii.data() + ascii.size(), v).ec == std::errc::result_out_of_range)
    // Beyond what from_chars hands back: the nearest double is an infinity, a subnormal
    // value or zero, as strtod rounds it (the process keeps the C locale's point).
    v = std::strtod(ascii.c_str(), nullptr);
  return i ? -v : v;
}
