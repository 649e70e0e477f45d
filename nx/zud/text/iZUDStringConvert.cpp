/*
 * Converts numbers, currency, Booleans, bytes and 8-bit strings to and from 16-bit text, and
 * measures, escapes, generates and classifies text. Integer conversions go straight to the
 * platform functions; currency is handled in integer arithmetic on ten-thousandths, so no binary
 * floating point rounds a value. The conversions between bytes and 16-bit text use UTF-16LE order,
 * and the character tests look at single UTF-16 units.
 */
#include "nx/zud/text/iZUDStringConvert.h"

#include <unicode/uchar.h>

#include <limits>

#include "nx/zud/text/iZUDEncodings.h"
#include "platform/text/Encoding.h"
#include "platform/runtime/SecureRandom.h"
#include "platform/runtime/SysUtils.h"

namespace {

// The special characters counted by SpecCharCount.
constexpr StringView kSpecialChars =
    u" \u201D#$%&\u2019()*+,-./:;<=>?@[\\]^_`{|!}~";

bool IsAsciiHexDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Counts UTF-16 units: a letter beyond U+FFFF is two surrogates, which have their own category and
// so do not count as a letter.
Integer CountCategory(StringView s, int8_t category) {
  Integer n = 0;
  for (char16_t c : s)
    if (u_charType(c) == category) ++n;
  return n;
}

[[noreturn]] void InvalidCurrency(StringView s) {
  throw EConvertError(u"'" + String(s) + u"' is not a valid floating point value");
}

// Accepts surrounding blanks, one sign and digits with at most one decimal separator; anything
// else, or a value out of range, answers false and leaves out unchanged. With ',' as separator,
// "-1,23456" builds 10000 + 2000 + 300 + 40 + 5 = 12345, the fifth decimal 6 adds one, and out
// becomes -1,2346.
bool TryTextToCurr(StringView s, Currency& out) {
  const TFormatSettings& fs = FormatSettings();
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  bool negative = false;
  if (b < e && (s[b] == u'+' || s[b] == u'-')) negative = s[b++] == u'-';
  constexpr uint64_t kMax = uint64_t(std::numeric_limits<int64_t>::max());
  uint64_t scaled = 0;  // the value times 10000, accumulated digit by digit
  int places = -1;      // digits read after the separator; -1 before it
  bool anyDigit = false, roundUp = false;
  for (size_t i = b; i < e; ++i) {
    char16_t c = s[i];
    if (c == fs.DecimalSeparator && places < 0) {
      places = 0;
      continue;
    }
    if (c < u'0' || c > u'9') return false;
    anyDigit = true;
    unsigned d = c - u'0';
    if (places < 0) {
      // Tested before multiplying, so that scaled * 10 plus the new digit stays within kMax and
      // cannot wrap.
      if (scaled > (kMax - d * Currency::Scale) / 10) return false;
      scaled = scaled * 10 + d * Currency::Scale;
    } else {
      ++places;
      if (places <= 4) {
        uint64_t unit = 1;
        for (int k = places; k < 4; ++k) unit *= 10;
        scaled += d * unit;
      } else if (places == 5) {
        // Only the fifth decimal decides the rounding; later ones must still be digits but change
        // nothing.
        roundUp = d >= 5;  // half away from zero
      }
    }
  }
  if (!anyDigit) return false;
  if (roundUp) ++scaled;
  // The negative range reaches one step further: 922337203685477.5808 is accepted only with a
  // minus sign.
  if (scaled > kMax + (negative ? 1 : 0)) return false;
  out = Currency::FromScaled(negative ? int64_t(uint64_t(0) - scaled) : int64_t(scaled));
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Numbers, currency and Booleans

String ZUDStringConvert::IntToStr(Integer Value) { return ::IntToStr(int64_t(Value)); }
String ZUDStringConvert::IntToStr(Int64 Value) { return ::IntToStr(Value); }
Integer ZUDStringConvert::StrToInt(StringView S) { return ::StrToInt(S); }
Int64 ZUDStringConvert::StrToInt64(StringView S) { return ::StrToInt64(S); }
Integer ZUDStringConvert::StrToIntDef(StringView S, Integer Default) { return ::StrToIntDef(S, Default); }
Int64 ZUDStringConvert::StrToInt64Def(StringView S, Int64 Default) { return ::StrToInt64Def(S, Default); }
bool ZUDStringConvert::TryStrToInt(StringView S, Integer& Value) { return ::TryStrToInt(S, Value); }

bool ZUDStringConvert::StrToBool(StringView S) {
  double v;
  // A number is tried first, so "0" is false and "2" is true; only other text is compared with the
  // two words.
  if (TryStrToFloat(S, v, FormatSettings())) return v != 0;
  if (SameText(S, u"True")) return true;
  if (SameText(S, u"False")) return false;
  throw EConvertError(u"'" + String(S) + u"' is not a valid boolean value");
}

String ZUDStringConvert::CurrToStr(Currency Value) {
  bool negative = Value.Scaled < 0;
  // The magnitude is taken in unsigned arithmetic, since negating the lowest int64_t would
  // overflow.
  uint64_t mag = negative ? uint64_t(0) - uint64_t(Value.Scaled) : uint64_t(Value.Scaled);
  String r = UIntToStr(mag / Currency::Scale);
  uint64_t frac = mag % Currency::Scale;
  if (frac != 0) {
    String digits = UIntToStr(frac);
    // The padding restores the place value: 1.005 leaves 50, padded to "0050" and trimmed to
    // "005". The trimming loop ends because frac is not 0.
    digits.insert(0, 4 - digits.size(), u'0');
    while (digits.back() == u'0') digits.pop_back();
    r.push_back(FormatSettings().DecimalSeparator);
    r += digits;
  }
  return negative ? u"-" + r : r;
}

Currency ZUDStringConvert::StrToCurr(StringView S) {
  Currency c;
  if (!TryTextToCurr(S, c)) InvalidCurrency(S);
  return c;
}

Currency ZUDStringConvert::StrToCurrDef(StringView S, Currency Default) {
  Currency c;
  return TryTextToCurr(S, c) ? c : Default;
}

String ZUDStringConvert::VarToStr(const Variant& V) { return V.IsNull() ? String() : V.AsString(); }

// ---------------------------------------------------------------------------
// Bytes and 8-bit strings

TBytes ZUDStringConvert::BytesOf(StringView AString) {
  TBytes r(AString.size() * 2);
  for (size_t i = 0; i < AString.size(); ++i) {
    r[2 * i] = static_cast<Byte>(AString[i] & 0xFF);
    r[2 * i + 1] = static_cast<Byte>(AString[i] >> 8);
  }
  return r;
}

String ZUDStringConvert::StringOf(const TBytes& ABytes) { return UnicodeStringOf(ABytes); }

String ZUDStringConvert::UnicodeStringOf(const TBytes& ABytes) {
  // The division drops an odd last byte; the bytes 41 00 give "A".
  String r(ABytes.size() / 2, u'\0');
  for (size_t i = 0; i < r.size(); ++i) r[i] = char16_t(ABytes[2 * i] | (ABytes[2 * i + 1] << 8));
  return r;
}

TBytes ZUDStringConvert::AnsiBytesOf(const AnsiString& AString) { return TBytes(AString.begin(), AString.end()); }

AnsiString ZUDStringConvert::AnsiStringOf(const TBytes& ABytes) {
  return ZUDTypeCast::StringToAnsiString(TEncoding::ANSI()->GetString(ABytes));
}

TNxAnsiString ZUDStringConvert::NxAnsiStringOf(const TBytes& ABytes) {
  return ZUDTypeCast::StringToNxAnsiString(NationalAnsiEncoding()->GetString(ABytes));
}

// ---------------------------------------------------------------------------
// Lengths

Integer ZUDStringConvert::ByteLength(StringView AText) { return static_cast<Integer>(AText.size() * 2); }
Integer ZUDStringConvert::ByteLength(const AnsiString& AText) { return static_cast<Integer>(AText.size()); }

Cardinal ZUDStringConvert::StrLen(const char* Str) {
  return Str ? static_cast<Cardinal>(std::char_traits<char>::length(Str)) : 0;
}

Cardinal ZUDStringConvert::StrLen(const char16_t* Str) {
  return Str ? static_cast<Cardinal>(std::char_traits<char16_t>::length(Str)) : 0;
}

void ZUDStringConvert::SetLength(String& S, Integer NewLength) {
  // The cast would turn a negative length into a huge size_t, so it is refused first.
  if (NewLength < 0) throw ERangeError(u"Range check error");
  S.resize(static_cast<size_t>(NewLength));
}

void ZUDStringConvert::SetLength(AnsiString& S, Integer NewLength) {
  if (NewLength < 0) throw ERangeError(u"Range check error");
  S.resize(static_cast<size_t>(NewLength));
}

// ---------------------------------------------------------------------------
// Escaping and random text

String ZUDStringConvert::EncodeNotAsciiAsHex(StringView AString, StringView AHexPrefix) {
  String r;
  r.reserve(AString.size());
  for (char16_t c : AString) {
    // With the prefix "#", U+0161 becomes #0161; a character beyond U+FFFF gives two such groups,
    // one for each surrogate.
    if (c >= 128) {
      r += AHexPrefix;
      r += IntToHex(c, 4);
    } else {
      r.push_back(c);
    }
  }
  return r;
}

String ZUDStringConvert::Random(Integer Len) {
  if (Len <= 0) return String();
  std::vector<uint8_t> draws(static_cast<size_t>(Len));
  SecureRandomValues(draws.data(), draws.size(), 36);
  String r(draws.size(), u'0');
  // A draw of 7 becomes '7', 10 becomes 'A' and 35 becomes 'Z', so the bound 36 above must match
  // this alphabet.
  for (size_t i = 0; i < draws.size(); ++i) r[i] = char16_t(draws[i] < 10 ? u'0' + draws[i] : u'A' + (draws[i] - 10));
  return r;
}

// ---------------------------------------------------------------------------
// Classification and validation

bool ZUDStringConvert::IsBlank(StringView Str) { return Trim(Str).empty(); }

bool ZUDStringConvert::IsBlankEx(StringView Str) { return Str.find_first_not_of(u"\r\n\t ") == StringView::npos; }

// True for an empty text as well, which is why IsInteger tests for that itself.
bool ZUDStringConvert::IsNumeric(StringView Str) { return Str.find_first_not_of(u"0123456789") == StringView::npos; }

bool ZUDStringConvert::IsInteger(StringView Str) {
  if (Str.empty()) return false;
  // A lone sign is too short for this branch; it falls through to IsNumeric and is refused.
  if (Str.size() >= 2 && (Str[0] == u'+' || Str[0] == u'-')) return IsNumeric(Str.substr(1));
  return IsNumeric(Str);
}

bool ZUDStringConvert::IsHexString(StringView AStr) {
  for (char16_t c : AStr)
    if (!IsAsciiHexDigit(c)) return false;
  return true;
}

// Takes four digits per character, low byte first as BinToHex writes text, and requires the high
// byte to be 00. "41006100" passes, "0D01" for U+010D does not, and an empty text passes.
bool ZUDStringConvert::IsWideHexString(StringView AStr) {
  if (!IsHexString(AStr) || AStr.size() % 4 != 0) return false;
  for (size_t i = 0; i < AStr.size(); i += 4)
    if (AStr[i + 2] != u'0' || AStr[i + 3] != u'0') return false;
  return true;
}

// The Unicode category decides, so decimal digits of other scripts count too.
Integer ZUDStringConvert::DigitCount(StringView AStr) { return CountCategory(AStr, U_DECIMAL_DIGIT_NUMBER); }
Integer ZUDStringConvert::CapsLetterCount(StringView AStr) { return CountCategory(AStr, U_UPPERCASE_LETTER); }
Integer ZUDStringConvert::LowLetterCount(StringView AStr) { return CountCategory(AStr, U_LOWERCASE_LETTER); }

Integer ZUDStringConvert::SpecCharCount(StringView AStr) {
  Integer n = 0;
  for (char16_t c : AStr)
    if (kSpecialChars.find(c) != StringView::npos) ++n;
  return n;
}

bool ZUDStringConvert::ValidateThruPattern(StringView AText, const TNxCharPattern& APattern) {
  // The range test comes first, so the pattern is asked only about values 0 to 255; an empty text
  // is valid.
  for (char16_t c : AText)
    if (c > 0xFF || !APattern.test(c)) return false;
  return true;
}
