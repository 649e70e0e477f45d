// The language checked against a small model written from its rules: the comment
// stripping and the statement normalisation, and the parse levels with the operator table
// over texts without names, on random and hostile texts (fixed seeds, printed).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "base/lib/Core/expressions/rptexpr.h"
#include "base/lib/Core/expressions/uEvalObj.h"
#include "nx/zud/numbers/iFormatSettings.h"
#include "nx/zud/runtime/uError.h"
#include "platform/runtime/FormatFloat.h"
#include "tests/base/lib/Core/RptExprTestSupport.h"

using namespace nx_test;

namespace {

// --- normalisation ----------------------------------------------------------

String ModelStrip(const String& AText) {
  // Quotes protect braces, and quotes inside a comment do not count: "1{a'b}+2" becomes "1+2"
  // while "'{k}'" stays whole. A comment that is never closed swallows the rest of the text.
  String out;
  bool inComment = false, inQuote = false;
  for (char16_t c : AText) {
    if (inComment) {
      // Comments do not nest; the first closing brace ends one, however many were opened inside
      // it.
      if (c == u'}') inComment = false;
      continue;
    }
    if (c == u'\'') inQuote = !inQuote;
    if (c == u'{' && !inQuote) {
      inComment = true;
      continue;
    }
    out += c;
  }
  return out;
}

// Characters missing from this list, such as letters, digits, the dot, the underscore and the
// dollar sign, tie a keyword to its neighbour, so the "or" in "x.or" is no operator.
bool IsDelimiter(char16_t c) {
  return c != 0 && std::u16string_view(u",:;!?-+*/=%\u00A7~|\\'\"<>(){}[] \t\r\n").find(c) != std::u16string_view::npos;
}

// Folds only ASCII letters and only in A, so B has to be given in lower case and at least as long
// as A.
bool SameIgnoringCase(std::u16string_view A, const char* B) {
  for (size_t i = 0; i < A.size(); ++i) {
    char16_t c = A[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    if (c != static_cast<char16_t>(B[i])) return false;
  }
  return true;
}

String TrimAll(const String& S) {
  const auto ws = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  size_t b = 0, e = S.size();
  while (b < e && ws(S[b])) ++b;
  while (e > b && ws(S[e - 1])) --e;
  return S.substr(b, e - b);
}

String ReplaceAll(String S, const String& From, const String& To) {
  // The search resumes behind the inserted text, so a replacement is not searched again. From must
  // not be empty, or the loop would not end.
  for (size_t p = S.find(From); p != String::npos; p = S.find(From, p + To.size())) S.replace(p, From.size(), To);
  return S;
}

// Returns the statement; AText keeps what follows the stop position.
String ModelNormalize(String& AText, char16_t Sep) {
  // The walk edits this copy and keeps its length, so an index in w is the same position in AText.
  // The remainder cut from AText further down depends on that.
  String w = AText;
  const size_t n = w.size();
  size_t i = 0;  // 0-based
  bool inQuote = false, atSep = false;
  while (n > 0) {
    const char16_t c = w[i];
    // The index stays where it is, so the new blank is examined on the next turn. A line feed
    // without a carriage return is not turned into a blank.
    if (!inQuote && c == u'\r' && i + 1 < n && w[i + 1] == u'\n') {
      w[i] = w[i + 1] = u' ';
      continue;
    }
    if (!inQuote && c == u'\t') {
      w[i] = u' ';
      continue;
    }
    // A doubled quote is passed over in both states and leaves inQuote alone: in "'it''s'" the
    // walk is still inside the literal at the s. Outside a literal the pair is an empty string.
    if (c == u'\'' && i + 1 < n && w[i + 1] == u'\'') {
      // past both; the position after them is examined next
      i += 2;
      if (i >= n) {
        // A pair at the very end puts the index back on the last character, so that the whole text
        // becomes the statement.
        i = n - 1;
        break;
      }
      continue;
    }
    if (c == u'\'') inQuote = !inQuote;
    if (!inQuote) {
      // A keyword needs a delimiter or an end of the text on both sides, which keeps "notable" a
      // name.
      const bool before = i == 0 || IsDelimiter(w[i - 1]);
      if (before && n - i >= 3 && (i + 3 == n || IsDelimiter(w[i + 3]))) {
        const std::u16string_view three(w.data() + i, 3);
        // Keywords become control characters of the same length. They keep the positions valid and
        // survive the removal of blanks below, which would otherwise glue "a or b" into "aorb".
        if (SameIgnoringCase(three, "and")) w.replace(i, 3, String(3, u'\2'));
        else if (SameIgnoringCase(three, "not")) w.replace(i, 3, String(3, u'\1'));
      }
      if (before && n - i >= 2 && (i + 2 == n || IsDelimiter(w[i + 2])) &&
          SameIgnoringCase(std::u16string_view(w.data() + i, 2), "or"))
        w.replace(i, 2, String(2, u'\3'));
    }
    if (!inQuote && w[i] == Sep) {
      atSep = true;
      break;
    }
    if (i == n - 1) break;
    ++i;
  }
  // For "1;2" the walk stops at index 1: the statement is cut as "1;" and loses its separator
  // below, and AText keeps "2".
  String statement = n > 0 ? w.substr(0, i + 1) : String();
  AText = n > 0 ? AText.substr(i + 1) : String();
  // The flag is needed because a text may also end in a separator inside an unclosed quote, and
  // that one belongs to the statement.
  if (atSep) statement.pop_back();  // the separator the walk stopped at
  statement = TrimAll(statement);
  // spacing
  String spaced;
  inQuote = false;
  for (size_t k = 0; k < statement.size(); ++k) {
    const char16_t c = statement[k];
    // The pair is copied as a whole so that it does not flip inQuote, matching the walk above.
    if (c == u'\'' && k + 1 < statement.size() && statement[k + 1] == u'\'') {
      spaced += u"''";
      ++k;
      continue;
    }
    if (c == u'\'') inQuote = !inQuote;
    // Blanks vanish outside literals only. The keywords get theirs back from the replacements
    // below, so "1   or 2" ends as "1 or 2", and a leading "not" gains a blank in front.
    if (c == u' ' && !inQuote) continue;
    spaced += c;
  }
  spaced = ReplaceAll(spaced, String(3, u'\1'), u" not ");
  spaced = ReplaceAll(spaced, String(3, u'\2'), u" and ");
  return ReplaceAll(spaced, String(2, u'\3'), u" or ");
}

// --- parse levels and operators ----------------------------------------------

struct TSkip {};  // the text names something: outside the model

// These helpers fill just the field that belongs to the kind. An error keeps its message in
// strResult, the field a string uses for its value.
TRptEvResult Int(Int64 V) { TRptEvResult r; r.Kind = resInt; r.intResult = V; return r; }
TRptEvResult Flt(double V) { TRptEvResult r; r.Kind = resDouble; r.dblResult = V; return r; }
TRptEvResult Str(const String& V) { TRptEvResult r; r.Kind = resString; r.strResult = V; return r; }
TRptEvResult Bool(bool V) { TRptEvResult r; r.Kind = resBool; r.booResult = V; return r; }
TRptEvResult Err(const String& V) { TRptEvResult r; r.Kind = resError; r.strResult = V; return r; }

// This is the form a value takes when it meets an operand of another kind. A Boolean turns into a
// Slovak word, which is why the text 'Áno' equals (1 = 1).
String Text(const TRptEvResult& R) {
  switch (R.Kind) {
    case resInt: return IntToStr(R.intResult);
    case resDouble: return FloatToStr(R.dblResult);
    case resBool: return R.booResult ? u"\u00C1no" : u"Nie";
    default: return R.strResult;
  }
}

// Integers are computed unsigned, where overflow wraps by definition, and the bits are then read
// back as signed: 9223372036854775807 + 1 gives -9223372036854775808. The signed sum would be
// undefined behaviour.
Int64 Wrap(uint64_t V) { Int64 r; std::memcpy(&r, &V, sizeof r); return r; }

TRptEvResult Apply(TRptEvOperator Op, TRptEvResult L, TRptEvResult R) {
  using O = TRptEvOperator;
  // An error operand is the result, and the left one wins when both are errors. The switch further
  // down therefore meets no error kind.
  if (L.Kind == resError) return L;
  if (R.Kind == resError) return R;
  // An integer beside a float becomes a float; any other mixture is compared or joined as text, so
  // 1 + 'a' gives "1a".
  if (L.Kind != R.Kind) {
    if (L.Kind == resInt && R.Kind == resDouble) L = Flt(static_cast<double>(L.intResult));
    else if (L.Kind == resDouble && R.Kind == resInt) R = Flt(static_cast<double>(R.intResult));
    else { L = Str(Text(L)); R = Str(Text(R)); }
  }
  // Indexed by the operator's number, so the four ordering comparisons must come first in the
  // enumeration and in this order.
  const char16_t* const cmpNames[] = {u"<", u"<=", u">", u">="};
  const auto cmp = [&](auto a, auto b) {
    switch (Op) {
      case O::opLess: return Bool(a < b);
      case O::opLessOrEqual: return Bool(a <= b);
      case O::opGreater: return Bool(a > b);
      case O::opGreaterOrEqual: return Bool(a >= b);
      case O::opEqual: return Bool(a == b);
      default: return Bool(a != b);
    }
  };
  // Holds only while the enumeration lists the comparisons before the other operators, with
  // opUnequal as the last of them.
  const bool isCmp = Op <= O::opUnequal;
  switch (L.Kind) {
    case resInt: {
      const uint64_t a = static_cast<uint64_t>(L.intResult), b = static_cast<uint64_t>(R.intResult);
      // Comparisons take the signed values; with the unsigned copies -1 would be greater than 1.
      if (isCmp) return cmp(L.intResult, R.intResult);
      if (Op == O::opPlus) return Int(Wrap(a + b));
      if (Op == O::opMinus) return Int(Wrap(a - b));
      if (Op == O::opMul) return Int(Wrap(a * b));
      if (Op == O::opOr) return Int(Wrap(a | b));
      if (Op == O::opAnd) return Int(Wrap(a & b));
      // Division is what remains here. Its result is a float even for 4 / 2, and converting both
      // sides first keeps the smallest integer divided by -1 from overflowing.
      if (R.intResult == 0) return Err(u"Nie je možné deliť nulou");
      return Flt(static_cast<double>(L.intResult) / static_cast<double>(R.intResult));
    }
    case resDouble: {
      const double a = L.dblResult, b = R.dblResult;
      if (isCmp) return cmp(a, b);
      if (Op == O::opPlus) return Flt(a + b);
      if (Op == O::opMinus) return Flt(a - b);
      if (Op == O::opMul) return Flt(a * b);
      if (Op == O::opDiv) return b == 0 ? Err(u"Nie je možné deliť nulou") : Flt(a / b);
      return Err(Format(u"Operátor %s nie je kompatibilný s numerickým výrazom", {Op == O::opOr ? u"OR" : u"AND"}));
    }
    case resString: {
      // Texts are ordered by code unit, without regard to language, so 'B' is less than 'a'.
      if (isCmp) return cmp(L.strResult, R.strResult);
      if (Op == O::opPlus) return Str(L.strResult + R.strResult);
      if (Op == O::opMinus) return Err(u"Nie je možné odčítať znakový výraz");
      if (Op == O::opMul) return Err(u"Nie je možné násobiť znakový výraz");
      if (Op == O::opDiv) return Err(u"Nie je možné deliť znakový výraz");
      return Err(Format(u"Operátor %s nie je kompatibilný so znakovým výrazom", {Op == O::opOr ? u"OR" : u"AND"}));
    }
    default: {
      // Booleans can be equal or unequal but have no order, so the other four comparisons end in
      // the error on the next line.
      if (Op == O::opEqual || Op == O::opUnequal) return cmp(L.booResult, R.booResult);
      if (isCmp) return Err(Format(u"Operátor %s nie je kompatibilný s boolovským výrazom", {cmpNames[static_cast<int>(Op)]}));
      if (Op == O::opPlus) return Err(u"Nie je možné pričítať boolovský výraz");
      if (Op == O::opMinus) return Err(u"Nie je možné odčítať boolovský výraz");
      if (Op == O::opMul) return Err(u"Nie je možné násobiť boolovský výraz");
      if (Op == O::opDiv) return Err(u"Nie je možné deliť boolovský výraz");
      return Bool(Op == O::opOr ? (L.booResult || R.booResult) : (L.booResult && R.booResult));
    }
  }
}

// Supports the recursion to the right in Level. "9-3+2" is split at the first minus, and the rest
// "3+2" becomes "3-2", so that 9 - (3 - 2) gives 8 as reading from the left would. Signs in
// parentheses or quotes stay, since those parts are evaluated as units.
String Exchange(const String& T, char16_t A, char16_t B) {
  String r = T;
  bool q = false;
  int depth = 0;
  for (auto& c : r) {
    if (c == u'\'') q = !q;
    else if (!q && c == u'(') ++depth;
    else if (!q && c == u')') --depth;
    else if (!q && depth == 0 && c == A) c = B;
    else if (!q && depth == 0 && c == B) c = A;
  }
  return r;
}

// Strips blanks only, unlike TrimAll; a line feed left in the text stays and reaches Factor.
String TrimSp(const String& S) {
  size_t b = 0, e = S.size();
  while (b < e && S[b] == u' ') ++b;
  while (e > b && S[e - 1] == u' ') --e;
  return S.substr(b, e - b);
}

// Evaluates by cutting the text: Relation splits at a comparison, Level at sums and then at
// products, and Factor reads a single operand, going back to Relation for parentheses. Each step
// works on copies of the text, and Depth is the state they share.
struct TModel {
  int Depth = 0;

  // The first operator found by AMatch (which returns the operator's length, 0 for none)
  // at depth 0 outside quotes and brackets, from the second to the last but one character.
  template <class TMatch>
  static size_t Scan(const String& T, TMatch AMatch, size_t& ALen) {
    bool q = false, br = false;
    int depth = 0;
    // Stopping before the last character lets a matcher read the one after i, and starting matches
    // at index 1 leaves a leading sign to Factor. A closing parenthesis too many makes depth
    // negative, and operators behind it are then not found: "1)+2" has none.
    for (size_t i = 0; i + 1 < T.size(); ++i) {
      const char16_t c = T[i];
      if (c == u'\'' && !br) q = !q;
      else if (!q && !br && c == u'(') ++depth;
      else if (!q && !br && c == u')') --depth;
      else if (!q && c == u'[') br = true;
      else if (br && c == u']') br = false;
      else if (depth == 0 && !q && !br && i >= 1 && (ALen = AMatch(T, i)) > 0) return i;
    }
    return String::npos;
  }

  TRptEvResult Relation(const String& T) {
    using O = TRptEvOperator;
    O op{};
    size_t len = 0;
    const size_t p = Scan(T, [&](const String& s, size_t i) -> size_t {
      const char16_t c = s[i], d = s[i + 1];
      // The next character decides between one and two characters, so "<>" and "<=" are taken
      // whole rather than as "<" with a stray sign behind it.
      if (c == u'<') { op = d == u'>' ? O::opUnequal : d == u'=' ? O::opLessOrEqual : O::opLess; return op == O::opLess ? 1 : 2; }
      if (c == u'=') { op = O::opEqual; return 1; }
      if (c == u'>') { op = d == u'=' ? O::opGreaterOrEqual : O::opGreater; return op == O::opGreater ? 1 : 2; }
      return 0;
    }, len);
    if (p == String::npos) return Sum(T);
    TRptEvResult l = Sum(T.substr(0, p));
    // The right side goes to Sum, which knows no comparisons. In "1<2<3" the part "2<3" therefore
    // ends up in Number and gives an error.
    return Apply(op, l, Sum(T.substr(p + len)));
  }

  TRptEvResult Level(const String& T, bool ASum) {
    using O = TRptEvOperator;
    O op{};
    size_t len = 0;
    // "or" shares its level with plus and minus, "and" with times and divide. The blank in front
    // is matched separately, so the word here carries just the one behind it.
    const char* word = ASum ? "or " : "and ";
    const size_t wl = std::strlen(word);
    const size_t p = Scan(T, [&](const String& s, size_t i) -> size_t {
      const char16_t c = s[i];
      if (c == u' ' && s.size() - i - 1 >= wl && SameIgnoringCase(std::u16string_view(s.data() + i + 1, wl), word)) {
        op = ASum ? O::opOr : O::opAnd;
        // Because that blank stays, a sign after "or" is the second character of the right part
        // and counts as an operator: "1 or -2" hands on " -2", whose left operand is empty, and
        // the result is an error.
        return wl;  // the right part starts at the final space
      }
      if (ASum && c == u'+') { op = O::opPlus; return 1; }
      if (ASum && (c == u'-' || c == 150)) { op = O::opMinus; return 1; }
      if (!ASum && c == u'*') { op = O::opMul; return 1; }
      if (!ASum && c == u'/') { op = O::opDiv; return 1; }
      return 0;
    }, len);
    // With no operator found, the sum level tries the product level on the same text, and the
    // product level takes it as one operand.
    if (p == String::npos) return ASum ? Level(T, false) : Factor(T);
    String right = T.substr(p + len);
    // The rest is evaluated before the subtraction, so its plus and minus signs trade places
    // first; division does the same with times and divide, and 12/3*2 is worked out as 12 / (3 /
    // 2).
    if (op == O::opMinus) right = Exchange(right, u'+', u'-');
    if (op == O::opDiv) right = Exchange(right, u'*', u'/');
    TRptEvResult l = ASum ? Level(T.substr(0, p), false) : Factor(T.substr(0, p));
    return Apply(op, l, Level(right, ASum));
  }
  TRptEvResult Sum(const String& T) { return Level(T, true); }

  TRptEvResult Factor(const String& AText) {
    if (++Depth > 200) throw TSkip();  // deeper than the random texts go
    // Lowers Depth again on each way out, also when a deeper call throws.
    struct TLeave { int& D; ~TLeave() { --D; } } leave{Depth};
    const String t = TrimSp(AText);
    const auto letter = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
    // What follows must be neither a letter nor a dollar sign, so "not5" and "not(" are negations
    // while "notable" is a name.
    if (t.size() > 3 && SameIgnoringCase(std::u16string_view(t.data(), 3), "not") && !letter(t[3]) && t[3] != u'$') {
      TRptEvResult v = Factor(t.substr(3));
      switch (v.Kind) {
        // On numbers "not" is an arithmetic minus: not 5 is -5. The smallest integer wraps to
        // itself.
        case resInt: return Int(Wrap(0 - static_cast<uint64_t>(v.intResult)));
        case resDouble: return Flt(-v.dblResult);
        case resBool: return Bool(!v.booResult);
        // A string cannot be negated; its own text becomes the error message. An error passes
        // through unchanged.
        default: return Err(v.strResult);
      }
    }
    const char16_t c = t.empty() ? 0 : t[0];
    // Only ASCII letters and these three signs mark a name. A word starting with a letter such as
    // ž falls through to the general error at the end.
    if (c == u'!' || c == u'@' || c == u'[' || letter(c)) throw TSkip();
    // The content is taken as it stands, so a doubled quote stays doubled. A lone quote has length
    // 1 and is reported as unclosed.
    if (c == u'\'') return t.size() >= 2 && t.back() == u'\'' ? Str(t.substr(1, t.size() - 2)) : Err(u"Chýbajúci '");
    if (c == u'(') return t.size() >= 2 && t.back() == u')' ? Relation(t.substr(1, t.size() - 2)) : Err(u"Chýbajúci )");
    if (c == u'+') return Factor(t.substr(1));
    // A leading minus is a subtraction from zero. That makes -9223372036854775808 a float, because
    // its digits alone exceed the integer range before the sign is applied.
    if (c == u'-') return Sum(u"0-" + t.substr(1));
    if (c >= u'0' && c <= u'9') return Number(t);
    return Err(Format(u"Chyba vo výraze: %s", {t}));
  }

  static TRptEvResult Number(const String& T) {
    size_t i = 0;
    while (i < T.size() && T[i] >= u'0' && T[i] <= u'9') ++i;
    const size_t digits = i;
    while (i < T.size() && std::u16string_view(u"+-.0123456789Ee").find(T[i]) != std::u16string_view::npos) ++i;
    const TRptEvResult bad = Err(u"Nedovolený znak v numerickej konštante \"" + T + u"\"");
    if (i < T.size()) return bad;
    Int64 v = 0;
    // Only a text of digits alone can be an integer. If it is too long for 64 bits, it goes on to
    // be read as a float.
    if (digits == T.size() && TryStrToInt64(T, v)) return Int(v);
    String f = T;
    const char16_t sep = ZUDFormatSettings::New().DecimalSeparator;
    // The language writes a dot, so it is replaced by the separator of the current format settings
    // before the conversion.
    if (sep != u'.') for (auto& ch : f) if (ch == u'.') ch = sep;
    double d = 0;
    return TryStrToFloat(f, d) ? Flt(d) : bad;
  }
};

// Kinds must agree, so integer 1 differs from float 1. Floats are compared exactly, except that
// two NaNs, which are unequal to each other in C++, count as the same.
bool SameValue(const TRptEvResult& A, const TRptEvResult& B) {
  if (A.Kind != B.Kind) return false;
  switch (A.Kind) {
    case resInt: return A.intResult == B.intResult;
    case resDouble: return (std::isnan(A.dblResult) && std::isnan(B.dblResult)) || A.dblResult == B.dblResult;
    case resBool: return A.booResult == B.booResult;
    default: return A.strResult == B.strResult;
  }
}

// --- random texts -------------------------------------------------------------

const char16_t* const kPieces[] = {
    u"0", u"1", u"2", u"7", u"10", u"2.5", u"0.1", u"1e5", u"1e308", u"1.", u"1.2.3", u"1e", u"007",
    u"9223372036854775807", u"9223372036854775808", u"18446744073709551616", u"99999999999999999999999",
    u"'a'", u"'B'", u"''", u"'it''s'", u"'1'", u"'\u010Ciara ž'", u"'\U0001F600'", u"'x+y-z'", u"'(a,b)'",
    u"'{k}'", u"'a;b'", u"' or '", u"'and'", u"'", u"(", u")", u"+", u"-", u"*", u"/", u"=", u"<", u">",
    u"<>", u"<=", u">=", u" ", u"  ", u"\t", u"\r\n", u"\n", u" and ", u" AND ", u" or ", u" Or ", u" not ",
    u"NOT ", u"not(", u"{c}", u"{", u"}", u";", u"\u0096", u"\u00A0", u"\u017E", u"#", u"$", u"%", u"0-",
    u"(1<2)", u"(2<1)", u"(1=1)", u"''''", u",",
};

String RandomSoup(std::mt19937& ARng) {
  const size_t count = std::size(kPieces);
  // Between 0 and 11 pieces, so the empty text comes up too. The plain remainder keeps the
  // sequence the same on every platform, which the standard's distributions do not promise.
  const size_t len = ARng() % 12;
  String s;
  for (size_t i = 0; i < len; ++i) s += kPieces[ARng() % count];
  return s;
}

// A well-formed expression, each operand in parentheses or a literal, so that values
// come out of most of them.
String RandomTree(std::mt19937& ARng, int ADepth) {
  static const char16_t* const leaves[] = {u"0", u"1", u"3", u"7", u"2.5", u"0.5", u"1e5", u"9223372036854775807",
                                           u"9223372036854775808", u"'a'", u"'B'", u"'1'", u"'\u00E1'", u"(1<2)", u"(2<1)"};
  static const char16_t* const ops[] = {u"+", u"-", u"*", u"/", u" or ", u" and ", u"=", u"<>", u"<", u"<=", u">", u">="};
  // Depth 0 ends the recursion for certain, and one draw in three ends a branch earlier.
  if (ADepth == 0 || ARng() % 3 == 0) {
    String leaf = leaves[ARng() % std::size(leaves)];
    // Both prefixes can meet, which gives texts such as "-not 1".
    if (ARng() % 6 == 0) leaf = u"not " + leaf;
    if (ARng() % 8 == 0) leaf = u"-" + leaf;
    return leaf;
  }
  // Two declarators are evaluated in order, so the left tree draws first. Calls inside a single
  // sum could draw in either order and break the repeatability of the seed.
  String l = RandomTree(ARng, ADepth - 1), r = RandomTree(ARng, ADepth - 1);
  const String op = ops[ARng() % std::size(ops)];
  String s = l + op + r;
  // comparisons and keywords are wrapped so that a text holds at most one comparison
  return ARng() % 2 ? u"(" + s + u")" : s;
}

// Leaves the evaluator unprepared, so that one instance can serve all rounds of the test.
TRptEvResult RealValue(TRptEvaluator& E, const String& AStatement) {
  E.Prepare(AStatement);
  TRptEvResult r = E.Value();
  E.UnPrepare();
  return r;
}

}  // namespace

TEST(RptModel, NormalisationMatchesTheRulesOnRandomAndHostileTexts) {
  const unsigned seed = 20261216;
  std::mt19937 rng(seed);
  int differences = 0;
  for (int round = 0; round < 4000 && differences < 10; ++round) {
    const String input = RandomSoup(rng);
    String real = input, model = ModelStrip(input);
    StripExpressionComments(real);
    if (real != model) {
      ++differences;
      ADD_FAILURE() << "seed " << seed << " strip of " << ::testing::PrintToString(input);
      // Differing texts would make the statement comparison below meaningless.
      continue;
    }
    String realRest = real, modelRest = model;
    const String realStatement = NormalizeExpression(realRest, u';');
    const String modelStatement = ModelNormalize(modelRest, u';');
    // The remainder is compared as well, because it shows where the walk stopped.
    if (realStatement != modelStatement || realRest != modelRest) {
      ++differences;
      ADD_FAILURE() << "seed " << seed << " statement of " << ::testing::PrintToString(input) << ": "
                    << ::testing::PrintToString(realStatement) << " / " << ::testing::PrintToString(realRest)
                    << ", by the rules " << ::testing::PrintToString(modelStatement) << " / "
                    << ::testing::PrintToString(modelRest);
    }
  }
}

TEST(RptModel, ValuesMatchTheParseLevelsAndTheOperatorTable) {
  // Declared before the evaluator that uses its channel, so it is destroyed after it.
  TRptChannelScope scope;
  TRptEvaluator e;
  e.SetReportChannel(scope.Channel);
  const unsigned seed = 1216;
  std::mt19937 rng(seed);
  int compared = 0, differences = 0;
  for (int round = 0; round < 6000 && differences < 10; ++round) {
    // Odd rounds use trees, which mostly give values; even rounds use soup, which mostly tests
    // errors.
    String input = round % 2 ? RandomTree(rng, 4) : RandomSoup(rng);
    StripExpressionComments(input);
    String rest = input;
    const String statement = NormalizeExpression(rest, u';');
    const TRptEvResult real = RealValue(e, statement);
    TRptEvResult model;
    try {
      TModel m;
      // An empty statement has the value of a single blank, a case the parse levels do not cover.
      model = statement.empty() ? Str(u" ") : m.Relation(statement);
    } catch (const TSkip&) {
      continue;
    }
    ++compared;
    if (!SameValue(real, model)) {
      ++differences;
      ADD_FAILURE() << "seed " << seed << " round " << round << ": " << ::testing::PrintToString(statement) << " gives "
                    << ::testing::PrintToString(ValueText(real)) << ", by the rules "
                    << ::testing::PrintToString(ValueText(model));
    }
  }
  // Guards against a test that skips too much. At most 3000 rounds are trees, so more than 1000
  // soups have to stay within the model as well.
  EXPECT_GT(compared, 4000);
}

// Numbers at the ends of their types and texts outside ASCII, through the entry points
// and the accessors a grid cell uses.
TEST(RptHostile, ExtremeValuesThroughTheEntryPointsAndTheCellAccessors) {
  TRptEvaluator e;
  const double inf = std::numeric_limits<double>::infinity();
  struct TCase {
    const char16_t* Text;
    String Value;
  };
  // In the third text the rest becomes 9223372036854775807 + 2, which wraps to
  // -9223372036854775807; taken from 0 that gives 9223372036854775807. In the second, the square
  // of the largest integer leaves 1 modulo 2 to the 64th.
  const TCase cases[] = {
      {u"not (9223372036854775807 + 1)", u"int -9223372036854775808"},  // negation wraps
      {u"9223372036854775807 * 9223372036854775807", u"int 1"},
      {u"0 - 9223372036854775807 - 2", u"int 9223372036854775807"},
      {u"(0 - 9223372036854775807 - 1) / (0 - 1)", u"float " + FloatToStr(9223372036854775808.0)},
      {u"-9223372036854775808", u"float " + FloatToStr(-9223372036854775808.0)},
      {u"1e308 * 10", u"float " + FloatToStr(inf)},
      {u"'\u017E' < 'z'", u"bool false"},           // by code unit
      {u"'\U0001F600' > '\uFFFF'", u"bool false"},  // a surrogate is below U+FFFF
      {u"\u017Eena", u"err Chyba vo výraze: \u017Eena"},
      {u"'\u00C1no' = (1 = 1)", u"bool true"},
  };
  for (const auto& c : cases) {
    // A copy is needed because NormalizeExpression takes the statement off the text it is given.
    String text = c.Text;
    EXPECT_EQ(ValueText(e.Calculate(NormalizeExpression(text, u';'))), c.Value) << ::testing::PrintToString(String(c.Text));
  }

  // A value no integer holds reaches the cell accessors without harm.
  for (const char16_t* text : {u"1e308 * 10", u"(1e308 * 10) - (1e308 * 10)", u"0 - 1e308 * 10", u"1e300"}) {
    // The four texts give infinity, NaN, negative infinity, and a finite number far beyond the
    // integer range.
    const TNxEvalDisplayResult d = e.EvalDisplay(text, u"");
    EXPECT_EQ(d.ExceptionType, NxEvETNone) << ::testing::PrintToString(String(text));
    TNxEvalDisplayResult dt, pct, withFormat = e.EvalDisplay(text, u"0.00");
    // Starts at a value other than the expected one, so the check proves that the call sets it.
    Integer colour = 0;
    d.ResultBackColor(colour);
    EXPECT_EQ(colour, 0xFFFFFF);
    d.ResultPercent(pct);
    EXPECT_FALSE(pct.Data.empty());
    d.ResultDateTime(dt, u"dd.mm.yyyy");
    // Compared byte by byte, because a NaN would not be equal to itself with ==.
    EXPECT_EQ(std::memcmp(&dt.DataExt, &d.DataExt, sizeof(double)), 0);
    EXPECT_TRUE(e.EvalCondition(text).Data) << ::testing::PrintToString(String(text));  // not zero
    e.Prepare(text);
    EXPECT_THROW(e.AsInteger(), Exception);
  }

  // Huge texts: a long string literal and a long run of blanks.
  const String big(1 << 20, u'\u017E');
  EXPECT_EQ(e.EvalDisplay(u"'" + big + u"'", u"").Data, big);
  // A text of nothing but white space counts as a fulfilled condition.
  EXPECT_TRUE(e.EvalCondition(String(1 << 20, u' ') + u"\t\r\n").Data);
}

// Rules of the elements that the other tables leave open: the case match of IfCase on
// floats (six decimal places) and Booleans, and a negation or an operator with nothing
// left in the queue.
TEST(RptHostile, CaseMatchPrecisionAndAShortQueue) {
  TRptChannelScope scope;
  TRptEvaluator e;
  e.SetReportChannel(scope.Channel);
  struct TCase {
    const char16_t* Text;
    String Value;
  };
  // 0.1 + 0.2 differs from 0.3 far behind the sixth decimal and matches; 1.00001 differs in the
  // fifth and does not. The fourth case compares a float with an integer, so closeness does not
  // help.
  const TCase cases[] = {
      {u"IfCase(0.1 + 0.2, 0.3, 'eq', 'ne')", u"str eq"},
      {u"IfCase(1.0000001, 1.0, 'eq', 'ne')", u"str eq"},
      {u"IfCase(1.00001, 1.0, 'eq', 'ne')", u"str ne"},
      {u"IfCase(1.0000001, 1, 'eq', 'ne')", u"str ne"},  // kinds differ
      {u"IfCase((1 < 2), (2 > 1), 'eq', 'ne')", u"str eq"},
      {u"IfCase('\u017E', '\u017D', 'eq', 'ne')", u"str ne"},
      {u"not NOTHING", u"err "},
      {u"1 + NOTHING", u"err " + String(SRptIncomplete)},
      {u"JOIN(NOTHING, 1)", u"str 1"},
  };
  for (const auto& c : cases) {
    String text = c.Text;
    EXPECT_EQ(ValueText(e.Calculate(NormalizeExpression(text, u';'))), c.Value) << ::testing::PrintToString(String(c.Text));
  }
}

// The environment's preparation count, entries added while it is prepared, constants
// set through elements of the wrong class, entries that reach each other and a chain of
// entries deeper than an evaluation may nest.
TEST(RptHostile, EnvironmentCountsEntriesAndChains) {
  TRptChannelScope scope;  // a name in an entry reaches no channel: entries name entries in brackets
  TRptEvEnvironment env;
  // A names B before B exists, so adding an entry must not require the ones it refers to.
  env.AddFunction(u"A", u"[B] + 1");
  env.AddFunction(u"B", u"[A] + 1");
  env.AddFunction(u"S", u"'text'");
  env.AddFunction(u"N", u"5");
  env.Prepare();
  env.Prepare();
  // Two preparations against one release leave a count of one, so the environment and its entries
  // have to stay prepared.
  env.Unprepare();
  EXPECT_TRUE(env.Prepared());
  EXPECT_TRUE(env.Entry(env.IndexOf(u"N"))->Evaluator()->Prepared());
  EXPECT_EQ(ValueText(env.Value(u"A")), u"err Rekurzívne volanie nie je dovolené");

  env.AddFunction(u"late", u"[N] * 2");  // prepared at once
  // The entry was added in lower case, so the lookup ignores case.
  EXPECT_EQ(ValueText(env.Value(u"LATE")), u"int 10");

  // Borrowed from the environment, which keeps the entry alive until the end of the test.
  TRptEvEmbeddedFunction* n = env.Entry(env.IndexOf(u"N"));
  EXPECT_EQ(n->Peek(-1), nullptr);
  // The entry "5" consists of one element, at position 0, so positions on both sides of it give
  // nullptr.
  EXPECT_EQ(n->Peek(1), nullptr);
  TRptEvEnvironment::SetStringConstant(env.GetConstant(u"N"), u"x");  // not a string element: left alone
  TRptEvEnvironment::SetIntegerConstant(env.GetConstant(u"S"), 7);    // not a constant: left alone
  env.UpdateConstant(u"S", Int(7));                                    // a string element takes only a string
  EXPECT_EQ(ValueText(env.Value(u"N")), u"int 5");
  EXPECT_EQ(ValueText(env.Value(u"S")), u"str text");
  // The numeric element does accept a Boolean, and its value changes kind with it.
  TRptEvEnvironment::SetBooleanConstant(env.GetConstant(u"N"), true);
  EXPECT_EQ(ValueText(env.Value(u"N")), u"bool true");
  env.UpdateConstant(u"S", Str(u"\u017Eltá"));
  EXPECT_EQ(ValueText(env.Value(u"S")), u"str \u017Eltá");
  const Integer count = env.Count();
  env.DeleteFunction(u"nothing");
  EXPECT_EQ(env.Count(), count);

  // The second release brings the count to zero; now the entries' evaluators are released too and
  // their elements are gone.
  env.Unprepare();
  EXPECT_FALSE(env.Prepared());
  EXPECT_FALSE(n->Evaluator()->Prepared());
  EXPECT_EQ(n->Peek(0), nullptr);

  // A chain of entries each naming the next: deeper than an evaluation may nest.
  TRptEvEnvironment chain;
  const int length = 1200;  // two nesting levels an entry
  for (int i = 0; i < length; ++i) chain.AddFunction(u"E" + IntToStr(i), u"[E" + IntToStr(i + 1) + u"] + 1");
  chain.AddFunction(u"E" + IntToStr(length), u"0");
  chain.Prepare();
  EXPECT_EQ(chain.Value(u"E0").Kind, resError);
  // Five entries from the end, each adding 1 to the 0 of the last one, give 5; the chain itself is
  // sound and only its depth is refused.
  EXPECT_EQ(ValueText(chain.Value(u"E" + IntToStr(length - 5))), u"int 5");
  TRptEvaluator e;
  e.SetEnvironment(&chain);
  // Through the entry point the refusal arrives in the result record instead of being thrown.
  EXPECT_EQ(e.EvalCondition(u"[E0] > 0").ExceptionType, NxEvETException);
  chain.Unprepare();
}

// A long text of keywords is normalised whole (its time grows with its length, so a text of
// a few hundred kilobytes takes a moment here, not minutes).
TEST(RptHostile, NormalisingManyKeywordsIsLinear) {
  String text;
  for (int i = 0; i < 100000; ++i) text += u"not a or b and ";
  text += u"c";
  const String statement = NormalizeExpression(text, u';');
  // Each repetition grows from 15 to 16 characters, since "not" gets a blank in front; the 1 is
  // the final c.
  EXPECT_EQ(statement.size(), 100000u * std::u16string_view(u" not a or b and ").size() + 1);
  // The two blanks at the end are the one after "and" and the one before the next "not".
  EXPECT_EQ(statement.substr(0, 17), u" not a or b and  ");
}

// A long run of not prefixes is refused in time in proportion to the text, like a long
// chain of operators.
TEST(RptHostile, ALongRunOfNotsIsRefusedQuickly) {
  TRptEvaluator e;
  String nots;
  for (int i = 0; i < 100000; ++i) nots += u"not ";
  // Each "not" would nest one level deeper, so the refusal has to come before the depth does harm.
  const TNxEvalConditionResult r = e.EvalCondition(nots + u"(1=1)");
  EXPECT_EQ(r.ExceptionType, NxEvETException);
}

// Random texts with names, calls, brackets and the built-in functions through both
// entry points: whatever the text, a result record comes back (a data-protection
// refusal or an error at worst) and nothing else is raised.
TEST(RptHostile, RandomTextsWithNamesAndCallsEndInAResult) {
  TRptChannelScope scope;
  TRptEvaluator e;
  e.SetReportChannel(scope.Channel);
  TRptEvEnvironment env;
  // K names itself, so the random texts run into recursion as well.
  env.AddFunction(u"K", u"[K] + IF(1<2, 1, 2)");
  env.AddFunction(u"R", u"5");
  env.Prepare();
  e.SetEnvironment(&env);
  static const char16_t* const names[] = {
      u"IF(", u"IfCase(", u"NxDataProtectionCatch(", u"JOIN(", u"PROTECTED()", u"FOO(", u"[K]", u"[R]", u"R", u"[",
      u"]", u"a.b.c", u"x.y", u"notable", u"!x", u"@y", u"\u017Eena", u"[ \u017Eena ]", u",", u",", u")", u"IF(1<2,"};
  const unsigned seed = 61216;
  std::mt19937 rng(seed);
  for (int round = 0; round < 3000; ++round) {
    String text;
    const int pieces = static_cast<int>(rng() % 14);
    // Half of the draws come from the names and half from the pieces of the model test, so calls
    // get broken literals and stray brackets as arguments.
    for (int i = 0; i < pieces; ++i)
      text += rng() % 2 ? names[rng() % std::size(names)] : kPieces[rng() % std::size(kPieces)];
    EXPECT_NO_THROW({
      e.EvalCondition(text);
      e.EvalDisplay(text, u"0.00");
    }) << "seed " << seed << " round " << round << ": " << ::testing::PrintToString(text);
  }
  env.Unprepare();
}

namespace {

// A function that raises an NxError with the code given at registration.
class TRaiseFunction : public TRptEvElementFunction {
 public:
  explicit TRaiseFunction(Integer ACode) : fCode(ACode) {}
  TRptEvResult Calculate() override { throw NxError::Create(fCode, u"stopped", esSerious); }

 private:
  Integer fCode;
};

// A function that counts the evaluations made in aggregate mode.
class TCountFunction : public TRptEvElementFunction {
 public:
  // The element belongs to the evaluator, so it counts in a variable of the test, which can read
  // it directly. FIsAggreg marks the expression that contains the element as an aggregate.
  explicit TCountFunction(int& ACount) : fCount(ACount) { FIsAggreg = true; }
  void AccumulateAggregate() override { ++fCount; }
  TRptEvResult Calculate() override { return Int(fCount); }

 private:
  int& fCount;
};

}  // namespace

// How the two entry points and the aggregation treat what a function raises: the
// condition passes on an NxError of code 15000 or 15001 and reports the others, the
// display reports every one with its code; aggregation swallows a protection refusal
// and passes on anything else, staying in aggregate mode then.
TEST(RptHostile, RaisedErrorsThroughTheEntryPointsAndAggregation) {
  TRptChannelScope scope;
  // The code is captured by value, because the factory is called after the loop variable is gone.
  for (Integer code : {15000, 15001, 14999, 7})
    scope.Registry->Register(u"RAISE" + IntToStr(code), [code] { return new TRaiseFunction(code); });
  int count = 0;
  scope.Registry->Register(u"COUNT", [&count] { return new TCountFunction(count); });
  TRptEvaluator e;
  e.SetReportChannel(scope.Channel);
  for (Integer code : {15000, 15001})
    EXPECT_THROW(e.EvalCondition(u"RAISE" + IntToStr(code) + u"(1) = 1"), NxError) << code;
  for (Integer code : {14999, 7}) {
    // The code is not among the two that pass through, so the condition comes back as false with
    // the message in the record.
    const TNxEvalConditionResult c = e.EvalCondition(u"RAISE" + IntToStr(code) + u"(1) = 1");
    EXPECT_EQ(c.ExceptionType, NxEvETException);
    EXPECT_EQ(c.ExceptionError, u"stopped");
    EXPECT_FALSE(c.Data);
  }
  for (Integer code : {15000, 15001, 7}) {
    const TNxEvalDisplayResult d = e.EvalDisplay(u"RAISE" + IntToStr(code) + u"(1)", u"");
    EXPECT_EQ(d.ExceptionType, NxEvETException);
    EXPECT_EQ(d.ExceptionCode, code);
    EXPECT_EQ(d.ExceptionError, u"stopped");
  }

  e.Prepare(u"COUNT(1) + 1");
  EXPECT_TRUE(e.IsAggreg());
  e.DoAggregate();
  e.DoAggregate();
  EXPECT_FALSE(e.Aggregate());
  EXPECT_EQ(count, 2);
  // Two accumulations plus the literal 1 give 3; had Value() accumulated once more, the result
  // would be 4.
  EXPECT_EQ(ValueText(e.Value()), u"int 3");  // outside aggregate mode nothing accumulates
  e.Prepare(u"PROTECTED()");
  EXPECT_NO_THROW(e.DoAggregate());
  EXPECT_FALSE(e.Aggregate());
  e.Prepare(u"RAISE7(1)");
  EXPECT_THROW(e.DoAggregate(), NxError);
  // The mode stays on after the exception, unlike after the swallowed refusal above, so a caller
  // that catches it still finds the evaluator in aggregate mode.
  EXPECT_TRUE(e.Aggregate());
}
