/*
 * Carries out the plain conversions business code calls: object ids to and from numbers, separated
 * texts, float texts and rounding, and date arithmetic, formatting and holidays. Many functions
 * pass straight to the ZUD helpers, while the id codec, the century rule, the week, Easter and
 * holiday arithmetic and the interval check are worked out here. The facade classes sit on the
 * free functions: CFxDate encodes through EncodeDateY2K, so its month, quarter and holiday methods
 * share the two-digit-year rule, and CFxString joins and splits through AppendWithSeparator and
 * ExtractToken. Apart from constant tables nothing is kept between calls, so they can come in any
 * order.
 */
#include "base/lib/Core/shared/uCoreFunc.h"

#include "nx/zud/streams/ZUDTempFunc.h"
#include "nx/zud/numbers/iDateTime.h"
#include "nx/zud/numbers/iFormatSettings.h"
#include "nx/zud/text/iZUDEncodings.h"
#include "nx/zud/numbers/iZUDBools.h"
#include "nx/zud/streams/iZUDFile.h"
#include "nx/zud/text/iZUDStrings.h"
#include "nx/zud/text/iZUDToken.h"
#include "platform/runtime/DateUtils.h"
#include "platform/files/Files.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// --- Object ids ---------------------------------------------------------------

constexpr StringView cOIDAlphabet = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr Int64 cOIDBase = 36;
constexpr Integer cOIDLength = 10;
// This is cOIDLength less a two-character site code. IntToOID takes its width from the actual
// code, so reading a number back relies on codes of two characters.
constexpr Integer cOIDNumberDigits = 8;  // digits OIDToInt reads in the site layout
// One prefix character plus these nine digits again makes cOIDLength.
constexpr Integer cPrefixedOIDDigits = 9;

bool IsPrefixedSite(StringView site) { return site == u"~~" || site == u"##"; }

// Neither prefix character belongs to cOIDAlphabet, so the first character alone tells which
// layout an id has.
bool IsPrefixedOID(StringView oid) { return !oid.empty() && (oid[0] == u'~' || oid[0] == u'#'); }

// The digit value of the character at the 1-based position; -1 for a character
// outside the alphabet or a position beyond the end.
Int64 OIDDigit(StringView oid, Integer pos) {
  // The range test comes first because oid[pos - 1] is not checked by the view itself.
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
  // Each signed part goes through the unsigned type of its own width first; otherwise the sign
  // bits of a negative power or mantissa would spill over the neighbouring bytes. A power of -2
  // becomes 0xFE in the top byte, which RoundBySetting turns back into -2.
  return static_cast<Integer>(static_cast<uint32_t>(type) |
                              (static_cast<uint32_t>(static_cast<uint16_t>(mantissa)) << 8) |
                              (static_cast<uint32_t>(static_cast<uint8_t>(power)) << 24));
}

// Indexed by the kind given to RoundByKind, which uses the last entry, index 3, as its fallback. A
// new entry means changing the bounds there too.
constexpr Integer cRoundingSettings[4] = {
    PackRoundingSetting(ctArithmetic, 1, -2),
    PackRoundingSetting(ctArithmetic, 1, -3),
    PackRoundingSetting(ctArithmetic, 1, -4),
    PackRoundingSetting(ctArithmetic, 1, -5),
};

}  // namespace

// ---------------------------------------------------------------------------
// Object ids

String IntToOID(Int64 Value, StringView Site) {
  String digits;
  if (!IsPrefixedSite(Site)) {
    NX_ASSERT(Site.find(u'~') == StringView::npos, u"Site constraints ~");
    NX_ASSERT(Site.find(u'#') == StringView::npos, u"Site constraints #");
    // Remainders come out least significant first, which is the order of the site layout. For 46
    // and site "01" they are 10 and 1, giving "A1", padded to "A1000000" and ended as
    // "A100000001". Zero yields no digits, and the padding supplies them all.
    for (Int64 v = Value; v > 0; v /= cOIDBase) digits.push_back(cOIDAlphabet[v % cOIDBase]);
    const Integer width = cOIDLength - static_cast<Integer>(Site.size());
    // This must come before the padding, because PadR cuts a longer text to the width and would
    // silently drop the highest digits. With a two-character site the width is 8 and the largest
    // number is 36^8 - 1 = 2821109907455.
    if (static_cast<Integer>(digits.size()) > width) RaiseOIDRange(Value, Site);
    return ZUDString::PadR(digits, width, u'0') + String(Site);
  }
  // Inserting at the front turns the remainders round, so the most significant digit leads: 46
  // with site "~~" becomes "1A" and then "~00000001A".
  for (Int64 v = Value; v > 0; v /= cOIDBase) digits.insert(digits.begin(), cOIDAlphabet[v % cOIDBase]);
  if (static_cast<Integer>(digits.size()) > cPrefixedOIDDigits) RaiseOIDRange(Value, Site);
  // Both characters of a reserved site code are the same, and one of them is enough as the prefix.
  return String(1, Site[0]) + ZUDString::PadL(digits, cPrefixedOIDDigits, u'0');
}

Int64 OIDToInt(StringView OID) {
  Int64 result = 0, weight = 1;
  if (IsPrefixedOID(OID)) {
    // Reads from the last place back to position 2, since position 1 holds the prefix.
    // "~00000001A" gives 10 * 1 + 1 * 36 = 46.
    for (Integer pos = cOIDLength; pos >= 2; --pos, weight *= cOIDBase) result += weight * OIDDigit(OID, pos);
  } else {
    // The weight grows from left to right here, the mirror of the prefixed layout. A place without
    // a valid digit subtracts its weight, so an empty text gives -80603140213 and not 0; test with
    // IsEmptyOID first where that matters.
    for (Integer pos = 1; pos <= cOIDNumberDigits; ++pos, weight *= cOIDBase) result += weight * OIDDigit(OID, pos);
  }
  return result;
}

bool IsEmptyOID(StringView OID) {
  // Only the length, the all-zero id and blankness are tested, not the alphabet, so cFullOID
  // counts as a filled id.
  return !(OID.size() == size_t(cOIDLength) && OID != cEmptyOID && !ZUDString::IsBlank(OID));
}

// In the site layout with a two-character code the eighth character is the most significant digit,
// so "0" there means a number below 36^7 = 78364164096. Prefixed ids are ruled out because their
// eighth character is an ordinary inner digit.
bool IsSystemOID(StringView OID) { return OID.size() >= 8 && OID[7] == u'0' && !IsPrefixedOID(OID); }

// ---------------------------------------------------------------------------
// Strings

String AppendWithSeparator(StringView S, StringView Item, StringView Separator, bool AddSpace) {
  // With both texts empty the result is empty and no separator appears. The result is a new
  // string, which lets CFxString::Append and Prepend assign it over one of the arguments.
  if (S.empty()) return String(Item);
  if (Item.empty()) return String(S);
  String r(S);
  r += Separator;
  if (AddSpace) r += u' ';
  r += Item;
  return r;
}

String AppendWithComma(StringView S, StringView Item) { return AppendWithSeparator(S, Item, u",", true); }

// S is shortened by the token taken, so a caller loops until the token is empty and must pass a
// copy if it still needs the text.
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

// With S "abc", FromChars "ab" and ToChars "x" the result is "xc": "a" is mapped, "b" has no
// partner and disappears, "c" is not listed and stays. An empty ToChars therefore deletes every
// listed character, as RemoveXmlBannedChars does.
String TranslateChars(StringView S, StringView FromChars, StringView ToChars) {
  String r;
  r.reserve(S.size());
  for (char16_t c : S) {
    const size_t k = FromChars.find(c);
    if (k == StringView::npos)
      r += c;
    else if (k < ToChars.size())
      r += ToChars[k];
  }
  return r;
}

String NextDelimitedField(StringView S, StringView Separator, Integer& Pos) {
  if (Pos < 1) Pos = 1;
  Integer found = ZUDString::PosEx(Separator, S, Pos);
  // Without a further separator the field runs to the end, as if a separator stood just behind the
  // text. For "a; b" and ";" the first call finds 2 and moves Pos to 3; the second takes found as
  // 5, returns "b" and moves Pos to 6.
  if (found == 0) found = static_cast<Integer>(S.size()) + 1;
  String field = Trim(ZUDString::Left(ZUDString::Rest(S, Pos), found - Pos));
  // Pos above the text length + 1 means the list is used up. Pos equal to length + 1 still stands
  // for one empty last field, as after the first field of "a;".
  Pos = found + static_cast<Integer>(Separator.size());
  return field;
}

// ---------------------------------------------------------------------------
// Paths

String AddBackslash(StringView S) {
  String r(S);
  // The empty test also guards back(), which must not be called on an empty string.
  if (r.empty() || r.back() != PathDelim) r += PathDelim;
  return r;
}

String IncludeBackslash(StringView S) { return AddBackslash(S); }

String RemoveBackslash(StringView S) {
  // Takes off one delimiter at most, so a text that is just the delimiter becomes empty.
  if (!S.empty() && S.back() == PathDelim) S.remove_suffix(1);
  return String(S);
}

String NormalizeDirName(StringView S) {
  const String t = Trim(S);
  // The empty case is answered first because AddBackslash would turn it into a lone delimiter,
  // which names the root and not "no directory".
  return t.empty() ? String() : AddBackslash(t);
}

String JoinPath(std::initializer_list<StringView> Parts) { return ZUDFile::JoinPath(Parts); }
String JoinPath(std::span<const String> Parts) { return ZUDFile::JoinPath(Parts); }

// ---------------------------------------------------------------------------
// Numbers

String FloatToStrDot(double Value) { return CFxFloat::FloatToStr(Value, u"."); }

double StrToFloatDot(StringView S) {
  if (ZUDString::IsBlank(S)) return 0;
  try {
    double v = 0;
    // The dot reading comes first, so "1.5" gives the same value whatever the thread's decimal
    // separator is; only a text that fails it is read by the thread's settings.
    if (CFxFloat::TryStrToFloat(S, v, u".")) return v;
    return ZUDFloat::StrToFloat(S);
  } catch (const Exception&) {  // not a number; running out of memory is no zero
    return 0;
  }
}

double RoundByKind(double Value, Integer Kind) {
  // Negative kinds go to index 3 as well, so the index stays inside the table.
  return RoundBySetting(Value, cRoundingSettings[Kind >= 0 && Kind <= 2 ? Kind : 3]);
}

double RoundBySetting(double Value, Integer Setting) {
  const uint32_t bits = static_cast<uint32_t>(Setting);
  const auto type = static_cast<TNxRoundTypes>(bits & 0xFF);
  // Without a round type the value goes back untouched, and the mantissa and power bytes do not
  // matter.
  if (type == ctNone) return Value;
  // The narrowing to 16 and 8 bits cuts off the other fields, and the signed cast restores the
  // sign: a top byte of 0xFE is the power -2. With mantissa 1 the factor is 0.01.
  const auto mantissa = static_cast<SmallInt>(static_cast<uint16_t>(bits >> 8));
  const auto power = static_cast<ShortInt>(static_cast<uint8_t>(bits >> 24));
  return RoundByFactor(Value, type, RoundingFactor(mantissa, power));
}

double RoundByFactor(double Value, TNxRoundTypes RoundType, double Factor) {
  return ZUDFloat::RoundByValue(Value, RoundType, Factor);
}

// The mantissa allows steps other than powers of ten: 5 with power -2 gives 0.05.
double RoundingFactor(SmallInt Mantissa, ShortInt Power) { return Mantissa * ZUDFloat::IntPower(10, Power); }

Integer IntMin(Integer A, Integer B) { return A < B ? A : B; }
Integer IntMax(Integer A, Integer B) { return A > B ? A : B; }

void SwapInt(Integer& A, Integer& B) { std::swap(A, B); }

// This and the two functions below are ordinary calls, so both values are evaluated before the
// choice is made. They cannot stand in for ?: where one branch must not run, such as a division
// guarded against zero.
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

// Anything but the word itself gives false, "1" and "A" included; "A" belongs to StrANToBool.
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
  // The clock is read only for a two-digit year. For other years the 0 is a filler, because the
  // overload looks at the current year only below 100.
  return EncodeDateY2K(Year, Month, Day, Year < 100 ? YearOf(::Date()) : 0);
}

TDateTime EncodeDateY2K(Word Year, Word Month, Word Day, Integer ACurrentYear) {
  Integer year = Year;
  if (year < 100) {
    const Integer current = ACurrentYear;
    // The year is tried in the previous, the current and the next century. With 2024 as the
    // current year, 30 gives 1930, 2030 and 2130 at distances 94, 6 and 106, so 2030 wins; 80
    // becomes 1980 (44 against 56); 74 is 50 years away both ways and becomes 2074.
    const Integer base = current / 100 * 100;
    // Candidates in time order; "<=" lets the later one win a tie.
    Integer best = base - 100 + year;
    for (Integer candidate : {base + year, base + 100 + year})
      if (std::abs(candidate - current) <= std::abs(best - current)) best = candidate;
    year = best;
  }
  // Checked before the cast to Word, which would wrap a value outside its range into another year.
  // The month and day are left to EncodeDate.
  if (year < 1 || year > 0xFFFF) throw EConvertError(u"Invalid argument to date encode");
  return EncodeDate(static_cast<Word>(year), Month, Day);
}

String DateToYYYYMMDD(TDateTime Date) {
  // Only exactly 0 counts as the null date here. CFxDate::DateToYYYYMMDD has no such case and
  // writes eight digits for it.
  if (Date == 0) return String();
  // The pattern "yyyymmdd" written from the decoded date, as the date formatter writes
  // it (a value outside the calendar decodes to zeros); no format settings are needed
  // for digits alone, and statements write one per row.
  Word year = 0, month = 0, day = 0;
  DecodeDate(Date, year, month, day);
  char16_t text[8];
  // Filled from the right so that a short year keeps its leading zeros: 987 becomes "0987".
  for (int i = 3, y = year; i >= 0; --i, y /= 10) text[i] = static_cast<char16_t>(u'0' + y % 10);
  text[4] = static_cast<char16_t>(u'0' + month / 10);
  text[5] = static_cast<char16_t>(u'0' + month % 10);
  text[6] = static_cast<char16_t>(u'0' + day / 10);
  text[7] = static_cast<char16_t>(u'0' + day % 10);
  // The length is given because the buffer has no closing zero.
  return String(text, 8);
}

TDateTime YYYYMMDDToDate(StringView S) {
  TDateTime result = 0;
  if (S.size() != 8) return result;
  // Each field a decimal number: the hexadecimal forms the integer reading also knows
  // ("$", "0x", "x") are no part of a date text.
  auto field = [&](size_t from, size_t count, Integer& value) {
    const StringView text = S.substr(from, count);
    return text.find_first_of(u"$xX") == StringView::npos && ZUDString::TryStrToInt(text, value);
  };
  Integer y = 0, m = 0, d = 0;
  if (!field(0, 4, y) || !field(4, 2, m) || !field(6, 2, d)) return result;
  // Comes before the casts to Word, where a negative field would wrap: -1 would become 65535.
  if (y < 1 || m < 1 || d < 1) return result;
  TDateTime date = 0;
  // The Try form makes an impossible day such as "20230230" the null date and raises nothing. The
  // year is taken literally, so "00300101" is the year 30; CFxDate::YYYYMMDDToDate moves such a
  // year to a near century.
  if (TryEncodeDate(static_cast<Word>(y), static_cast<Word>(m), static_cast<Word>(d), date)) result = date;
  return result;
}

String CFxString::RemoveXmlBannedChars(StringView AText) {
  // Built once, on the first call, and reused by later ones.
  static const String banned = [] {
    String b;
    for (char16_t c = 0; c < 32; ++c)
      if (c != 10 && c != 13) b.push_back(c);
    b += u"\u0081\u0083\u0088\u0090\u0098";
    b += u"\uFFFE\uFFFF";
    return b;
  }();
  return TranslateChars(AText, banned, StringView());
}

// ---------------------------------------------------------------------------
// The string facade

namespace {

constexpr StringView cCrLf = u"\r\n";

// Lower case, then without diacritics: the form in which texts are searched.
String SearchForm(StringView S) { return ZUDEncoding::RemoveDiacritics(ZUDString::AnsiLowerCase(S)); }

}  // namespace

Integer CFxString::AnsiCompareStrWithStringSort(StringView S1, StringView S2, bool AUseLocale) {
  return ZUDString::CompareStrWithStringSort(S1, S2, AUseLocale);
}

Integer CFxString::AnsiCompareTextWithStringSort(StringView S1, StringView S2, bool AUseLocale) {
  return ZUDString::CompareTextWithStringSort(S1, S2, AUseLocale);
}

bool CFxString::AnsiSame(StringView AStr1, StringView AStr2) {
  // The length test spares both conversions in the common unequal case.
  return AStr1.size() == AStr2.size() && ZUDString::AnsiUpperCase(AStr1) == ZUDString::AnsiUpperCase(AStr2);
}

String CFxString::Append(String& ATo, StringView AWhat, StringView ADelimiter) {
  ATo = AppendWithSeparator(ATo, AWhat, ADelimiter, false);
  return ATo;
}

String CFxString::AppendLines(String& ATo, StringView AWhat) { return Append(ATo, AWhat, cCrLf); }

String CFxString::Prepend(String& ATo, StringView AWhat, StringView ADelimiter) {
  // The arguments are swapped against Append: AWhat becomes the leading text and the old ATo the
  // item behind the delimiter.
  ATo = AppendWithSeparator(AWhat, ATo, ADelimiter, false);
  return ATo;
}

String CFxString::PrependLines(String& ATo, StringView AWhat) { return Prepend(ATo, AWhat, cCrLf); }

// Words may occur in any order and inside longer words: "novak pet" is found in "Peter Novák",
// whose search form is "peter novak".
bool CFxString::AnsiSearchTokensInText(StringView ASearching, StringView ASearched) {
  // The searched text is converted once, before the loop; both sides need the same form for find
  // to match.
  const String text = SearchForm(ASearched);
  String words(ASearching);
  for (;;) {
    const String word = ExtractToken(words, u" ");
    // ExtractToken takes each word off the copy, so an empty word means that all words were found,
    // or that there were none.
    if (word.empty()) return true;
    if (text.find(SearchForm(word)) == String::npos) return false;
  }
}

String CFxString::ExcludeChars(StringView AText, StringView AChars, StringView AReplacement) {
  String r;
  r.reserve(AText.size());
  for (char16_t c : AText) {
    // The replacement is put in as it is and not searched again, so it may itself contain
    // characters of AChars. An empty one deletes them.
    if (AChars.find(c) != StringView::npos) r += AReplacement;
    else r += c;
  }
  return r;
}

String CFxString::GetBefore(StringView AText, StringView ASeparators) {
  // The upper-case copy serves only to find positions; the result is cut from the original and
  // keeps its case. This relies on the case mapping leaving every character in its place.
  const String upper = ZUDString::AnsiUpperCase(AText);
  // Starts at the full length, so the whole text comes back when no separator is found. Each
  // separator can only move the cut to the left: for "12x34" and "X-" it moves to 2 and the result
  // is "12".
  size_t cut = AText.size();
  for (char16_t separator : ASeparators) {
    const size_t at = upper.find(ZUDString::AnsiUpperCase(StringView(&separator, 1))[0]);
    if (at != String::npos && at < cut) cut = at;
  }
  return String(AText.substr(0, cut));
}

String CFxString::IndentLines(StringView AWhat, StringView AIndentStr) {
  TStringList lines;
  lines.SetText(String(AWhat));
  String r;
  // The last line gets its CR LF even when the input had none at the end.
  for (Integer i = 0; i < lines.Count(); ++i) r += String(AIndentStr) + lines[i] + String(cCrLf);
  return r;
}

bool CFxString::IsBlank(StringView AStr) { return ZUDString::IsBlank(AStr); }

Integer CFxString::PosRight(StringView ASubStr, StringView AStr) {
  if (ASubStr.empty() || AStr.empty()) return 0;
  return ZUDString::PosAtR(ASubStr, AStr);
}

void CFxString::TokensToList(StringView AStr, StringView ASeparators, TStrings* AList, bool AClear) {
  NX_ASSERT(AList != nullptr, u"Assertion failure");
  if (AClear) AList->Clear();
  // ExtractToken consumes its argument, so the loop works on a copy and stops at the first empty
  // token.
  String rest(AStr);
  for (String token = ExtractToken(rest, ASeparators); !token.empty(); token = ExtractToken(rest, ASeparators))
    AList->Add(token);
}

String CFxString::Upper(StringView AText) { return ZUDString::AnsiUpperCase(AText); }

String CFxString::Lower(StringView AText) { return ZUDString::AnsiLowerCase(AText); }

// ---------------------------------------------------------------------------
// Temporary files

bool NewTempFile(String& FileName) { return ZUDTempFunc::CreateTempFile(FileName); }

// ---------------------------------------------------------------------------
// The date facade

namespace {

// The word forms of counts: singular, few (2 to 4), many.
struct TCountWords {
  const char16_t* One;
  const char16_t* Few;
  const char16_t* Many;
};
constexpr TCountWords cDayWords = {u"deň", u"dni", u"dní"};
constexpr TCountWords cMonthWords = {u"mesiac", u"mesiace", u"mesiacov"};
constexpr TCountWords cYearWords = {u"rok", u"roky", u"let"};

// The code is compared with regard to case. For "CZ" 0, negative counts and everything from 5 up
// take the third form, 22 as well; for "EN" every count but 1 takes the second.
String CountDescription(const TCountWords& AWords, Integer ACount, StringView ALocalization) {
  if (ALocalization == u"CZ") {
    if (ACount == 1) return AWords.One;
    return ACount >= 2 && ACount <= 4 ? AWords.Few : AWords.Many;
  }
  if (ALocalization == u"EN") return ACount == 1 ? AWords.One : AWords.Few;
  return String();
}

// The settings of DateToStr and StrToDateEx.
TFormatSettings DateSettings(StringView AShortDateFormat, StringView ADateSeparator) {
  // The overrides go into a settings object of this call alone, so the thread's own formats stay
  // as they are. Empty arguments keep the defaults.
  TFormatSettings fs = ZUDFormatSettings::New();
  if (!AShortDateFormat.empty()) fs.ShortDateFormat = String(AShortDateFormat);
  if (!ADateSeparator.empty()) fs.DateSeparator = ADateSeparator[0];
  return fs;
}

// A fixed holiday (month and day) or one that depends on Easter Sunday.
struct THoliday {
  Word Month;  // 0: Easter Sunday + Day
  // The day of the month, or, with Month 0, the distance from Easter Sunday: -2 is Good Friday and
  // 1 is Easter Monday. It is signed for that reason.
  Integer Day;
  Word AfterYear = 0;  // only in the years after this one (0: always)
};

constexpr THoliday cCzechHolidays[] = {
    {1, 1},  {0, -2, 2015}, {0, 1}, {5, 1}, {5, 8},   {7, 5},   {7, 6},
    {9, 28}, {10, 28},      {11, 17}, {12, 24}, {12, 25}, {12, 26},
};
constexpr THoliday cSlovakHolidays[] = {
    {1, 1},  {1, 6},  {0, -2},  {0, 1},   {5, 1},   {5, 8},   {7, 5},   {8, 29},
    {9, 1},  {9, 15}, {11, 1}, {11, 17}, {12, 24}, {12, 25}, {12, 26},
};

}  // namespace

bool CFxDate::IsNullDate(TDateTime AValue) { return CompareDateTime(AValue, NullDate()) == 0; }

Integer CFxDate::CompareDateTime(TDateTime ADateTime1, TDateTime ADateTime2) {
  // Whole milliseconds are compared because date arithmetic on doubles leaves tiny differences
  // that == would see.
  const Int64 a = DateTimeToUnixMSecs(ADateTime1), b = DateTimeToUnixMSecs(ADateTime2);
  return a == b ? 0 : (a < b ? -1 : 1);
}

bool CFxDate::Equal(TDateTime ADateTime1, TDateTime ADateTime2) { return CompareDateTime(ADateTime1, ADateTime2) == 0; }

bool CFxDate::DateIsInPreviousMonths(TDateTime AFirstDate, TDateTime ASecondDate) {
  // Both ends are month limits at midnight, so the days themselves do not matter. 31 January
  // against 1 February is true; two days of one month give an end after the start and so false.
  return CompareDateTime(EndOfMonth(AFirstDate), StartOfMonth(ASecondDate)) == -1;
}

TDateTime CFxDate::EncodeDate(Word AYear, Word AMonth, Word ADay) { return EncodeDateY2K(AYear, AMonth, ADay); }

Integer CFxDate::DecodeDate(TDateTime ADate, Integer WhatToReturn) { return DecodeDatePart(ADate, WhatToReturn); }
Integer CFxDate::GetYear(TDateTime ADate) { return YearOfDate(ADate); }
Integer CFxDate::GetMonth(TDateTime ADate) { return MonthOfDate(ADate); }
Integer CFxDate::GetDay(TDateTime ADate) { return DayOfDate(ADate); }

// DayOfWeek counts from Sunday as 1 to Saturday as 7. Sunday gives (1 + 5) % 7 + 1 = 7 and Monday
// (2 + 5) % 7 + 1 = 1.
Integer CFxDate::DayOfTheWeek(TDateTime ADate) { return (DayOfWeek(ADate) + 5) % 7 + 1; }

Integer CFxDate::QuarterForMonth(Integer AMonth) {
  if (AMonth >= 1 && AMonth <= 3) return 1;
  if (AMonth >= 4 && AMonth <= 6) return 2;
  if (AMonth >= 7 && AMonth <= 9) return 3;
  return 4;
}

Integer CFxDate::HalfYearForMonth(Integer AMonth) { return AMonth > 6 ? 2 : 1; }

TDateTime CFxDate::StartOfMonth(Word AYear, Word AMonth) { return EncodeDate(AYear, AMonth, 1); }

TDateTime CFxDate::StartOfMonth(TDateTime ADate) {
  // Going through year and month drops the day and the time of day, so the result lies at
  // midnight.
  return StartOfMonth(static_cast<Word>(GetYear(ADate)), static_cast<Word>(GetMonth(ADate)));
}

// One day before the first of the next month, which leaves month lengths and leap years to
// IncMonth: for February 2024 it is 1 March less a day, the 29th.
TDateTime CFxDate::EndOfMonth(Word AYear, Word AMonth) { return IncMonth(StartOfMonth(AYear, AMonth), 1) - 1; }

TDateTime CFxDate::EndOfMonth(TDateTime ADate) {
  return EndOfMonth(static_cast<Word>(GetYear(ADate)), static_cast<Word>(GetMonth(ADate)));
}

TDateTime CFxDate::StartOfQuarter(TDateTime ADate) {
  const Integer q = QuarterForMonth(GetMonth(ADate));
  // The first month of quarter q: 1, 4, 7 or 10. EndOfQuarter uses 3 * q, the last one.
  return StartOfMonth(static_cast<Word>(GetYear(ADate)), static_cast<Word>(3 * q - 2));
}

TDateTime CFxDate::EndOfQuarter(TDateTime ADate) {
  const Integer q = QuarterForMonth(GetMonth(ADate));
  return EndOfMonth(static_cast<Word>(GetYear(ADate)), static_cast<Word>(3 * q));
}

TDateTime CFxDate::StartOfHalfYear(TDateTime ADate) {
  const Integer h = HalfYearForMonth(GetMonth(ADate));
  // The first month of the half-year, 1 or 7. EndOfHalfYear uses 6 * h, which is 6 or 12.
  return StartOfMonth(static_cast<Word>(GetYear(ADate)), static_cast<Word>(6 * h - 5));
}

TDateTime CFxDate::EndOfHalfYear(TDateTime ADate) {
  const Integer h = HalfYearForMonth(GetMonth(ADate));
  return EndOfMonth(static_cast<Word>(GetYear(ADate)), static_cast<Word>(6 * h));
}

Integer CFxDate::CountOfCalendarMonths(TDateTime ADateFrom, TDateTime ADateTo) {
  TDateTime d = StartOfMonth(ADateFrom);
  // A range that starts after the first of a month does not hold that month whole, so counting
  // begins with the next one. A time of day on the first is already "after".
  if (ADateFrom > d) d = IncMonth(d, 1);
  Integer count = 0;
  // A month counts once the range reaches its last day. From 15 January to 31 March d starts at 1
  // February, February and March count, and the result is 2. A range that ends before it starts
  // gives 0.
  while (ADateTo >= IncMonth(d, 1) - 1) {
    ++count;
    d = IncMonth(d, 1);
  }
  return count;
}

String CFxDate::ShortDateStr(TDateTime ADate) {
  return ADate == 0 ? String() : CFxDateTime::FormatDateTime(u"ddddd", ADate);
}

String CFxDate::LongDateStr(TDateTime ADate) {
  return ADate == 0 ? String() : CFxDateTime::FormatDateTime(u"dddddd", ADate);
}

String CFxDate::ShortDateTimeFormat() {
  const TFormatSettings fs = ZUDFormatSettings::New();
  return fs.ShortDateFormat + u" " + fs.ShortTimeFormat;
}

String CFxDate::ShortDateTimeStr(TDateTime ADate) { return CFxDateTime::FormatDateTime(ShortDateTimeFormat(), ADate); }

String CFxDate::DateToStr(TDateTime ADate, StringView AShortDateFormat, StringView ADateSeparator) {
  const TFormatSettings fs = DateSettings(AShortDateFormat, ADateSeparator);
  // The settings serve twice: their short format is the pattern, and they supply the separator
  // that "/" in the pattern stands for.
  return FormatDateTime(fs.ShortDateFormat, ADate, fs);
}

String CFxDate::DateToYYYYMMDD(TDateTime ADate) { return CFxDateTime::FormatDateTime(u"YYYYMMDD", ADate); }

TDateTime CFxDate::YYYYMMDDToDate(StringView AYYYYMMDD) {
  auto part = [&](size_t from, size_t count) {
    // substr would throw its own out-of-range exception for a start beyond the end. The empty text
    // lets a short input fail as a conversion error like any other bad part. Characters after the
    // eighth are not read.
    return from < AYYYYMMDD.size() ? ZUDString::StrToInt(AYYYYMMDD.substr(from, count)) : ZUDString::StrToInt(u"");
  };
  const Integer y = part(0, 4), m = part(4, 2), d = part(6, 2);
  // A negative part would wrap in the casts below, -1 to 65535.
  if (y < 0 || y > 0xFFFF || m < 0 || m > 0xFFFF || d < 0 || d > 0xFFFF)
    throw EConvertError(u"Invalid argument to date encode");
  // This is the member EncodeDate, so the century rule applies: "00300101" read in 2024 is 2030.
  return EncodeDate(static_cast<Word>(y), static_cast<Word>(m), static_cast<Word>(d));
}

String CFxDate::DayDescription(Integer ADayNum, StringView ALocalization) {
  return CountDescription(cDayWords, ADayNum, ALocalization);
}

String CFxDate::MonthDescription(Integer AMonthNum, StringView ALocalization) {
  return CountDescription(cMonthWords, AMonthNum, ALocalization);
}

String CFxDate::YearDescription(Integer AYearNum, StringView ALocalization) {
  return CountDescription(cYearWords, AYearNum, ALocalization);
}

String CFxDate::DateToDayAndHours(StringView AFormat, TDateTime ADate, StringView ADayText, StringView AHourText) {
  const String format = ZUDString::AnsiUpperCase(AFormat);
  // The word NULL asks for an empty text for the null date; without it a zero duration is written
  // out.
  if (format.find(u"NULL") != String::npos && IsNullDate(ADate)) return String();
  const bool days = format.find(u"DAYS") != String::npos;
  const bool time = format.find(u"TIME") != String::npos;
  if (!days && !time) return CFxDateTime::FormatDateTime(format, ADate);
  String dayPart, timePart;
  // The value is a duration here: the whole part is the number of days and the fraction the time,
  // so 2.5 gives "2" and noon.
  if (days) dayPart = IntToStr(static_cast<Int64>(std::trunc(ADate)));
  if (time) {
    timePart = CFxDateTime::FormatDateTime(u"T", ADate);
    // A colon at index 1 means a one-digit hour, which gets a leading zero: "8:30" becomes
    // "08:30".
    if (timePart.find(u':') == 1) timePart.insert(timePart.begin(), u'0');
  }
  String r = dayPart;
  if (!ADayText.empty()) r += u" " + String(ADayText);
  if (time) {
    r += u" " + timePart;
    if (!AHourText.empty()) r += u" " + String(AHourText);
  }
  // Removes the leading blank that remains when the format asks for the time alone and the day
  // part is empty.
  return ZUDString::Trim(r, u" ");
}

bool CFxDate::TryStrToDate(StringView AStrDate, TDateTime& ADate) {
  // An exception while reading counts as a failed conversion, so callers have one outcome to test.
  // StrToDate turns that false into its own EConvertError.
  try {
    return CFxDateTime::TryStrToDateFmt(ZUDFormatSettings::New().ShortDateFormat, AStrDate, ADate);
  } catch (const Exception&) {
    return false;
  }
}

bool CFxDate::TryStrToDateTime(StringView AStrDate, TDateTime& ADate) {
  try {
    return CFxDateTime::TryStrToDateFmt(ShortDateTimeFormat(), AStrDate, ADate);
  } catch (const Exception&) {
    return false;
  }
}

TDateTime CFxDate::StrToDate(StringView AStrDate) {
  TDateTime date = 0;
  if (!TryStrToDate(AStrDate, date)) throw EConvertError(Format(u"'%s' is not a valid date", {String(AStrDate)}));
  return date;
}

TDateTime CFxDate::StrToDateTime(StringView AStrDate) {
  TDateTime date = 0;
  if (!TryStrToDateTime(AStrDate, date))
    throw EConvertError(Format(u"'%s' is not a valid date", {String(AStrDate)}));
  return date;
}

TDateTime CFxDate::StrToDateEx(StringView AStr, StringView AShortDateFormat, StringView ADateSeparator) {
  // The "::" picks the runtime's function; without it the name would mean the member of this
  // class.
  return ::StrToDate(AStr, DateSettings(AShortDateFormat, ADateSeparator));
}

Integer CFxDate::WeekNumber(TDateTime ADate) {
  const TDateTime j = EncodeDate(static_cast<Word>(GetYear(ADate)), 1, 1);
  const Integer d = DayOfTheWeek(j);
  // w is 0 up to the Sunday that ends the week of 1 January and grows by 1 at each Monday after
  // it. ADate must lie at midnight, since a time of day on a Sunday would already round up to the
  // next week.
  const auto w = static_cast<Integer>(std::ceil((ADate - (8 - d) - j + 1) / 7));
  // In 2025, 1 January is a Wednesday (3), its week is week 1 and Monday the 6th gives w = 1, week
  // 2. In 2021 it is a Friday (5), so the 1st to the 3rd have w = 0 and become 53, and Monday the
  // 4th is week 1.
  if (d <= 4) return w + 1;
  return w == 0 ? 53 : w;
}

TDateTime CFxDate::BeginOfWeekDate(Integer AYear, Integer AWeekNr) {
  const TDateTime j = EncodeDate(static_cast<Word>(AYear), 1, 1);
  const Integer d = DayOfTheWeek(j);
  // For 2025 the weekday is 3 and the result is 1 January less 2 days, 30 December 2024; for 2021
  // it is 5 and the result is 3 days later, 4 January.
  const TDateTime firstMonday = d < 4 ? j - d + 1 : j - d + 8;
  // The week number is not checked: 0 gives the Monday before week 1, and large numbers run into
  // the next year.
  return firstMonday + 7.0 * (AWeekNr - 1);
}

TDateTime CFxDate::EasterDate(Word AYear) {
  const Integer a = AYear % 19;
  const Integer c = (19 * a + 24) % 30;
  const Integer d = (2 * (AYear % 4) + 4 * (AYear % 7) + 6 * c + 5) % 7;
  // c + d is the number of days after 22 March, so e is the day in April, and 0 or less means
  // March. For 2024 a = 10, c = 4, d = 5 and e = 0, which gives 4 + 5 + 22 = 31 March.
  const Integer e = c + d - 9;
  // The first exception of the rule, which must come before the general April case because 25
  // would pass there. 1954 has a = 16, c = 28, d = 6 and moves from 25 to 18 April.
  if (e == 25 && c == 28 && d == 6 && a > 10) return EncodeDate(AYear, 4, 18);
  if (e >= 1 && e <= 25) return EncodeDate(AYear, 4, static_cast<Word>(e));
  // The second exception: e can reach 26 at most, and the date moves a week back, as in 1981, from
  // 26 to 19 April.
  if (e > 25) return EncodeDate(AYear, 4, static_cast<Word>(e - 7));
  return EncodeDate(AYear, 3, static_cast<Word>(c + d + 22));
}

bool CFxDate::DateIsHoliday(TDateTime ADate) { return DateIsHoliday(ADate, CFxLocalization::Kind()); }

bool CFxDate::DateIsHoliday(TDateTime ADate, CFxLocalization::TKind AKind) {
  std::span<const THoliday> holidays;
  switch (AKind) {
    case CFxLocalization::lkCzech:
    case CFxLocalization::lkSwitzer: holidays = cCzechHolidays; break;
    case CFxLocalization::lkSlovak: holidays = cSlovakHolidays; break;
    default:
      AssertFailed(CFxLocalization::UnknownLocalizationMessage(), __FILE__, __LINE__);
  }
  const auto year = static_cast<Word>(GetYear(ADate));
  TDateTime easter = 0;
  for (const THoliday& h : holidays) {
    // With AfterYear 2015 the entry is skipped for 2015 and counts from 2016 on.
    if (h.AfterYear != 0 && year <= h.AfterYear) continue;
    TDateTime day;
    if (h.Month == 0) {
      // Worked out at the first entry that needs it and kept for the others; 0 means not yet
      // computed.
      if (easter == 0) easter = EasterDate(year);
      day = easter + h.Day;
    } else {
      day = EncodeDate(year, h.Month, static_cast<Word>(h.Day));
    }
    if (ADate == day) return true;
  }
  return false;
}

TnxIntervalsStates CFxDate::CheckIntervalsState(TStringList* AIntervals) {
  TnxIntervalsStates result;
  if (!AIntervals) return result;
  // The caller's own list is put in order. For "yyyymmdd" texts the order of the texts is the
  // order of the start dates, which the comparison with the previous item needs.
  AIntervals->Sort();
  TDateTime prevEnd = 0;
  for (Integer i = 0; i < AIntervals->Count(); ++i) {
    const String item = (*AIntervals)[i];
    TDateTime s = -1, e = -1;
    if (const size_t bar = item.find(u'|'); bar != String::npos) {
      // This is the member conversion, so a bad date raises EConvertError and does not become the
      // null date. Of the text behind the bar eight characters are read.
      s = YYYYMMDDToDate(StringView(item).substr(0, bar));
      e = YYYYMMDDToDate(StringView(item).substr(bar + 1, 8));
    }
    // Each item is judged against the end of the one before. After "20240101|20240131" a start on
    // 1 February is continuous, one on 31 January overlaps, and one on 5 February leaves a gap.
    if (s > e) {
      result.Include(tistReverted).Exclude(tistContinuous);
    } else if (i == 0) {
      // A single proper interval is continuous. Later items can only take this state away and put
      // a flaw in its place, and different flaws can stand side by side. A nil or empty list gives
      // the empty set.
      result = TnxIntervalsStates{tistContinuous};
    } else if (s == prevEnd + 1) {
      if (!result.Contains(tistContinuous) && !result.Contains(tistDiscontinuous) &&
          !result.Contains(tistOverlapped) && !result.Contains(tistReverted))
        result.Include(tistContinuous);
    } else if (s < prevEnd + 1) {
      result.Include(tistOverlapped).Exclude(tistContinuous);
    } else {
      result.Include(tistDiscontinuous).Exclude(tistContinuous);
    }
    prevEnd = std::max(s, e);
  }
  return result;
}

TDateTime CFxDate::AddHours(TDateTime ADate, double AHours) {
  // Written as a negated comparison so that NaN is refused too; AHours < 0 would let it through.
  if (!(AHours >= 0)) throw EConvertError(u"Invalid argument to time encode");
  const double h = std::floor(AHours);
  // EncodeTime takes an hour below 24, so whole days are split off first. For 26.5 hours there are
  // 1 day, 2 hours and (26.5 - 24 - 2) * 60 = 30 minutes.
  const double days = std::floor(h / 24);
  const auto hour = static_cast<Word>(h - 24 * days);
  const auto minutes = static_cast<Word>(std::trunc((AHours - 24 * days - hour) * 60));
  return ADate + days + EncodeTime(hour, minutes, 0, 0);
}
