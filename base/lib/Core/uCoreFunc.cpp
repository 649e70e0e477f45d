/*
 * Converts between numbers, texts, dates and ids for calling code, mostly through small free
 * functions. The object-id functions turn an Int64 into ten characters and back in two layouts,
 * sharing the digit helpers and length constants at the top, so a change to a layout has to be
 * made in both directions. Many string functions hand their arguments straight to ZUDString, while
 * rounding runs from a kind through a packed setting to a factor. Bad input is met in different
 * ways: some functions raise, others return 0 or an empty text.
 */
#include "base/lib/Core/uCoreFunc.h"

#include "nx/zud/iDateTime.h"
#include "nx/zud/iZUDBools.h"
#include "nx/zud/iZUDStrings.h"
#include "nx/zud/iZUDToken.h"
#include "platform/DateUtils.h"
#include "platform/Files.h"

#include <cstdlib>

namespace {

// --- Object ids ---------------------------------------------------------------

constexpr StringView cOIDAlphabet = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Int64, so that the digit weights are computed in 64 bits; they reach 36^9, about 1.0e14.
constexpr Int64 cOIDBase = 36;
constexpr Integer cOIDLength = 10;
constexpr Integer cOIDNumberDigits = 8;  // digits OIDToInt reads in the site layout
constexpr Integer cPrefixedOIDDigits = 9;

bool IsPrefixedSite(StringView site) { return site == u"~~" || site == u"##"; }

bool IsPrefixedOID(StringView oid) { return !oid.empty() && (oid[0] == u'~' || oid[0] == u'#'); }

// The digit value of the character at the 1-based position; -1 for a character
// outside the alphabet or a position beyond the end.
Int64 OIDDigit(StringView oid, Integer pos) {
  // Tested before the lookup, because oid[pos - 1] must not be read past the end of a short text.
  if (pos < 1 || pos > static_cast<Integer>(oid.size())) return -1;
  const size_t k = cOIDAlphabet.find(oid[pos - 1]);
  return k == StringView::npos ? -1 : static_cast<Int64>(k);
}

[[noreturn]] void RaiseOIDRange(Int64 value, StringView site) {
  throw ERangeError(u"Number " + IntToStr(value) + u" does not fit an object id of the site code '" + String(site) +
                    u"'");
}

// --- Rounding settings --------------------------------------------------------

constexpr Integer PackRoundingSetting(TNxRoundTypes type, SmallInt mantissa, ShortInt power) {
  // Going through the unsigned type of the same width keeps the sign bits of a negative mantissa
  // out of the power byte. Mantissa 1 and power -2 give 0x000100 in bytes 1 and 2 and 0xFE in byte
  // 3.
  return static_cast<Integer>(static_cast<uint32_t>(type) |
                              (static_cast<uint32_t>(static_cast<uint16_t>(mantissa)) << 8) |
                              (static_cast<uint32_t>(static_cast<uint8_t>(power)) << 24));
}

// Indexed by the Kind of RoundByKind; the last entry also serves every kind outside 0 to 2.
constexpr Integer cRoundingSettings[4] = {
    PackRoundingSetting(ctArithmetic, 1, -2),
    PackRoundingSetting(ctArithmetic, 1, -3),
    PackRoundingSetting(ctArithmetic, 1, -4),
    PackRoundingSetting(ctArithmetic, 1, -5),
};

constexpr char16_t cPathDelim[] = {PathDelim, 0};

}  // namespace

// ---------------------------------------------------------------------------
// Object ids

String IntToOID(Int64 Value, StringView Site) {
  // With site "01" the value 46 (1 * 36 + 10) becomes "A1", then "A1000000" and finally
  // "A100000001"; with site "~~" it becomes "~00000001A". Value 0 yields no digits, and the
  // padding alone fills the number part.
  String digits;
  if (!IsPrefixedSite(Site)) {
    NX_ASSERT(Site.find(u'~') == StringView::npos, u"Site constraints ~");
    NX_ASSERT(Site.find(u'#') == StringView::npos, u"Site constraints #");
    for (Int64 v = Value; v > 0; v /= cOIDBase) digits.push_back(cOIDAlphabet[v % cOIDBase]);
    const Integer width = cOIDLength - static_cast<Integer>(Site.size());
    // Has to come before the padding, which would cut surplus digits silently. A two-character
    // site leaves eight digits, so 36^8 - 1 = 2821109907455 is the largest value that fits. The
    // signed comparison also rejects a site code longer than ten characters, where width is
    // negative.
    if (static_cast<Integer>(digits.size()) > width) RaiseOIDRange(Value, Site);
    return ZUDString::PadR(digits, width, u'0') + String(Site);
  }
  // Inserting at the front puts the most significant digit first, the reverse of the site layout
  // above.
  for (Int64 v = Value; v > 0; v /= cOIDBase) digits.insert(digits.begin(), cOIDAlphabet[v % cOIDBase]);
  if (static_cast<Integer>(digits.size()) > cPrefixedOIDDigits) RaiseOIDRange(Value, Site);
  return String(1, Site[0]) + ZUDString::PadL(digits, cPrefixedOIDDigits, u'0');
}

// Both loops start at the least significant digit and raise the weight by 36 each step: the
// prefixed layout runs from the last place back to the second, the site layout forward from the
// first. The eight places read there are what IntToOID leaves beside a two-character site code. A
// bad character in the second place of a site id contributes -36.
Int64 OIDToInt(StringView OID) {
  Int64 result = 0, weight = 1;
  if (IsPrefixedOID(OID)) {
    for (Integer pos = cOIDLength; pos >= 2; --pos, weight *= cOIDBase) result += weight * OIDDigit(OID, pos);
  } else {
    for (Integer pos = 1; pos <= cOIDNumberDigits; ++pos, weight *= cOIDBase) result += weight * OIDDigit(OID, pos);
  }
  return result;
}

bool IsEmptyOID(StringView OID) {
  return !(OID.size() == size_t(cOIDLength) && OID != cEmptyOID && !ZUDString::IsBlank(OID));
}

// Behind a two-character site code the eighth character is the most significant digit, so a "0"
// there means a number below 36^7 = 78364164096. The size test must precede the access to OID[7].
// The all-zero id passes as well.
bool IsSystemOID(StringView OID) { return OID.size() >= 8 && OID[7] == u'0' && !IsPrefixedOID(OID); }

// ---------------------------------------------------------------------------
// Strings

String AppendWithSeparator(StringView S, StringView Item, StringView Separator, bool AddSpace) {
  // Returning early on an empty S lets a caller build a list in a loop from "" without a leading
  // separator. Only zero length counts as empty; a text of blanks still gets its separator.
  if (S.empty()) return String(Item);
  if (Item.empty()) return String(S);
  String r(S);
  r += Separator;
  if (AddSpace) r += u' ';
  r += Item;
  return r;
}

String AppendWithComma(StringView S, StringView Item) { return AppendWithSeparator(S, Item, u",", true); }

String ExtractToken(String& S, StringView Separators) { return ZUDToken::GetToken(S, Separators); }

String ExtractTokenRight(String& S, StringView Separators) { return ZUDToken::GetTokenR(S, Separators); }

void SplitToStrings(StringView S, char16_t Separator, TStrings* List, bool IgnoreBlank) {
  ZUDToken::TokenToStrings(S, Separator, List, IgnoreBlank);
}

String TrimChars(StringView S, StringView Chars) { return ZUDString::Trim(S, Chars); }
String TrimCharsL(StringView S, StringView Chars) { return ZUDString::TrimL(S, Chars); }
String TrimCharsR(StringView S, StringView Chars) { return ZUDString::TrimR(S, Chars); }
Integer FirstCharPos(StringView Chars, StringView S) { return ZUDString::CharPos(Chars, S); }
Integer SubStrPos(StringView SubStr, StringView S) { return ZUDString::Pos(SubStr, S); }
String StrRest(StringView S, Integer Pos) { return ZUDString::Rest(S, Pos); }
bool IsBlankStr(StringView S) { return ZUDString::IsBlank(S); }
String StrLeft(StringView S, Integer N) { return ZUDString::Left(S, N); }
String StrRight(StringView S, Integer N) { return ZUDString::Right(S, N); }
String PadLeft(StringView S, Integer Len, char16_t Ch) { return ZUDString::PadL(S, Len, Ch); }
String PadRight(StringView S, Integer Len, char16_t Ch) { return ZUDString::PadR(S, Len, Ch); }
Integer CountChar(char16_t Ch, StringView S) { return ZUDString::CharCount(Ch, S); }

String TranslateChars(StringView S, StringView FromChars, StringView ToChars) {
  String r;
  r.reserve(S.size());
  for (char16_t c : S) {
    // Only the first place in FromChars counts, so a repeated character there has no effect.
    // TranslateChars("a-b", "-b", "+") gives "a+": "-" is at place 0 and becomes "+", "b" is at
    // place 1, beyond ToChars, and is dropped.
    const size_t k = FromChars.find(c);
    if (k == StringView::npos)
      r += c;
    else if (k < ToChars.size())
      r += ToChars[k];
  }
  return r;
}

// On "a;b" with ";" the first call gives "a" and moves Pos to 3, the second gives "b" and moves it
// to 5. An empty result does not mark the end, since a field may be empty; Pos greater than the
// size plus 1 does.
String NextDelimitedField(StringView S, StringView Separator, Integer& Pos) {
  if (Pos < 1) Pos = 1;
  Integer found = ZUDString::PosEx(Separator, S, Pos);
  // Acts as if a separator stood just behind the text, so the last field is cut like the others.
  if (found == 0) found = static_cast<Integer>(S.size()) + 1;
  String field = Trim(ZUDString::Left(ZUDString::Rest(S, Pos), found - Pos));
  Pos = found + static_cast<Integer>(Separator.size());
  return field;
}

// ---------------------------------------------------------------------------
// Paths

String AddBackslash(StringView S) {
  String r(S);
  if (r.empty() || r.back() != PathDelim) r += PathDelim;
  return r;
}

String IncludeBackslash(StringView S) { return AddBackslash(S); }

String RemoveBackslash(StringView S) {
  // Drops one delimiter at most, and a text that is only the delimiter becomes "". Only the local
  // view shrinks.
  if (!S.empty() && S.back() == PathDelim) S.remove_suffix(1);
  return String(S);
}

String NormalizeDirName(StringView S) {
  const String t = Trim(S);
  // The blank case is kept apart because AddBackslash would turn "" into a lone delimiter, which
  // is a different path.
  return t.empty() ? String() : AddBackslash(t);
}

namespace {

// The delimiter is added just before the next part is appended, so the result gets none after its
// last part. Blank parts are skipped before that and leave no doubled delimiter.
template <class Parts>
String JoinPathParts(const Parts& parts) {
  String r;
  bool first = true;
  for (const auto& part : parts) {
    if (ZUDString::IsBlank(part)) continue;
    if (!first) r = AddBackslash(r);
    r += part;
    first = false;
  }
  return r;
}

}  // namespace

String JoinPath(std::initializer_list<StringView> Parts) { return JoinPathParts(Parts); }
String JoinPath(std::span<const String> Parts) { return JoinPathParts(Parts); }

// ---------------------------------------------------------------------------
// Numbers

String FloatToStrDot(double Value) { return CFxFloat::FloatToStr(Value, u"."); }

double StrToFloatDot(StringView S) {
  if (ZUDString::IsBlank(S)) return 0;
  try {
    // A text that fails with "." gets a second try through StrToFloat, whose exception ends in the
    // 0 below. Callers cannot tell a bad text from a real zero.
    double v = 0;
    if (CFxFloat::TryStrToFloat(S, v, u".")) return v;
    return ZUDFloat::StrToFloat(S);
  } catch (const std::exception&) {
    return 0;
  }
}

double RoundByKind(double Value, Integer Kind) {
  return RoundBySetting(Value, cRoundingSettings[Kind >= 0 && Kind <= 2 ? Kind : 3]);
}

// Undoes PackRoundingSetting. Narrowing to the unsigned type first and then to the signed one
// restores the sign, so byte 0xFE becomes power -2. With ctNone the value returns untouched and
// the other bytes are ignored.
double RoundBySetting(double Value, Integer Setting) {
  const uint32_t bits = static_cast<uint32_t>(Setting);
  const auto type = static_cast<TNxRoundTypes>(bits & 0xFF);
  if (type == ctNone) return Value;
  const auto mantissa = static_cast<SmallInt>(static_cast<uint16_t>(bits >> 8));
  const auto power = static_cast<ShortInt>(static_cast<uint8_t>(bits >> 24));
  return RoundByFactor(Value, type, RoundingFactor(mantissa, power));
}

double RoundByFactor(double Value, TNxRoundTypes RoundType, double Factor) {
  return ZUDFloat::RoundByValue(Value, RoundType, Factor);
}

// Mantissa 5 with Power -2 gives 0.05, so steps other than powers of ten are possible.
double RoundingFactor(SmallInt Mantissa, ShortInt Power) { return Mantissa * ZUDFloat::IntPower(10, Power); }

Integer IntMin(Integer A, Integer B) { return A < B ? A : B; }
Integer IntMax(Integer A, Integer B) { return A > B ? A : B; }

void SwapInt(Integer& A, Integer& B) { std::swap(A, B); }

// Unlike the ?: operator, this function and the two below have both values evaluated by the caller
// before the choice is made.
Integer IIfInt(bool Condition, Integer ValueIfTrue, Integer ValueIfFalse) {
  return Condition ? ValueIfTrue : ValueIfFalse;
}

String IIfStr(bool Condition, StringView ValueIfTrue, StringView ValueIfFalse) {
  return String(Condition ? ValueIfTrue : ValueIfFalse);
}

Variant IIfVariant(bool Condition, const Variant& ValueIfTrue, const Variant& ValueIfFalse) {
  return Condition ? ValueIfTrue : ValueIfFalse;
}

// ---------------------------------------------------------------------------
// Booleans

String BoolToStrAN(bool Value) { return ZUDBool::ToStr(Value); }
bool StrANToBool(StringView S) { return ZUDBool::ToBool(S); }
String BoolToTrueFalse(bool Value) { return Value ? u"True" : u"False"; }

bool TrueFalseToBool(StringView S) { return ZUDString::AnsiUpperCase(S) == ZUDString::AnsiUpperCase(u"True"); }

// ---------------------------------------------------------------------------
// Dates

Integer DecodeDatePart(TDateTime Date, Integer Selector) {
  Word y = 0, m = 0, d = 0;
  DecodeDate(Date, y, m, d);
  switch (Selector) {
    case 0:
      return y;
    case 1:
      return m;
    case 2:
      return d;
    default:
      return 0;
  }
}

Integer YearOfDate(TDateTime Date) { return DecodeDatePart(Date, 0); }
Integer MonthOfDate(TDateTime Date) { return DecodeDatePart(Date, 1); }
Integer DayOfDate(TDateTime Date) { return DecodeDatePart(Date, 2); }

TDateTime EncodeDateY2K(Word Year, Word Month, Word Day) {
  Integer year = Year;
  if (year < 100) {
    // The result for a short year depends on the clock: the same input can land in another century
    // in a later year.
    const Integer current = YearOf(::Date());
    const Integer base = current / 100 * 100;
    // Candidates in time order; "<=" lets the later one win a tie.
    Integer best = base - 100 + year;
    // In 2024, year 75 stays 1975 (49 years away against 51 for 2075), while 74 is 50 years from
    // both and becomes 2074.
    for (Integer candidate : {base + year, base + 100 + year})
      if (std::abs(candidate - current) <= std::abs(best - current)) best = candidate;
    year = best;
  }
  // Keeps the cast to Word below from wrapping.
  if (year < 1 || year > 0xFFFF) throw EConvertError(u"Invalid argument to date encode");
  return EncodeDate(static_cast<Word>(year), Month, Day);
}

String DateToYYYYMMDD(TDateTime Date) {
  if (Date == 0) return String();
  try {
    return CFxDateTime::FormatDateTime(u"yyyymmdd", Date);
  } catch (const std::exception&) {
    return String();
  }
}

TDateTime YYYYMMDDToDate(StringView S) {
  TDateTime result = 0;
  if (S.size() != 8) return result;
  Integer y = 0, m = 0, d = 0;
  if (!ZUDString::TryStrToInt(S.substr(0, 4), y) || !ZUDString::TryStrToInt(S.substr(4, 2), m) ||
      !ZUDString::TryStrToInt(S.substr(6, 2), d))
    return result;
  // Must precede the casts to Word, where a negative number would wrap to a large positive one.
  if (y < 1 || m < 1 || d < 1) return result;
  // A separate variable keeps result at the null date unless TryEncodeDate succeeds, as for
  // "20240230".
  TDateTime date = 0;
  if (TryEncodeDate(static_cast<Word>(y), static_cast<Word>(m), static_cast<Word>(d), date)) result = date;
  return result;
}

String CFxString::RemoveXmlBannedChars(StringView AText) {
  // Built once, on the first call, and reused; the language makes this initialization thread-safe.
  static const String banned = [] {
    String b;
    for (char16_t c = 0; c < 32; ++c)
      if (c != 10 && c != 13) b.push_back(c);
    b += u"\u0081\u0083\u0088\u0090\u0098";
    b += u"\uFFFE\uFFFF";
    return b;
  }();
  // With no replacement characters, TranslateChars drops each character it finds in the set.
  return TranslateChars(AText, banned, StringView());
}
