// The conversion, classification and validation members of the string toolbox
// ZUDString: numbers, currency and Booleans to and from text, byte arrays and 8-bit
// strings, lengths, character-class counts, validation against a character set,
// random strings and hex escaping. ZUDString inherits them, so callers write
// ZUDString::IsInteger(...) and so on.
#pragma once

#include <bitset>

#include "nx/zud/text/iAnsiStrings.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/Types.h"
#include "platform/classes/Variants.h"

// A set of 8-bit characters (codes 0 to 255), used as an allowed-character pattern.
using TNxCharPattern = std::bitset<256>;

class ZUDStringConvert {
 public:
  ZUDStringConvert() = delete;

  // --- Numbers, currency and Booleans ---------------------------------------
  static String IntToStr(Integer Value);
  static String IntToStr(Int64 Value);
  // EConvertError on text that is not an integer.
  static Integer StrToInt(StringView S);
  static Int64 StrToInt64(StringView S);
  static Integer StrToIntDef(StringView S, Integer Default);
  static Int64 StrToInt64Def(StringView S, Int64 Default);
  static bool TryStrToInt(StringView S, Integer& Value);
  // "True"/"False" in any case, or a number (0 false, any other true); else EConvertError.
  static bool StrToBool(StringView S);
  // Currency texts use the process-wide format settings (FormatSettings()), never the
  // per-thread ones: plain digits, the decimal separator and up to four places.
  static String CurrToStr(Currency Value);
  // Optional blanks around, optional sign, digits with an optional decimal separator;
  // places beyond the fourth are rounded half away from zero. EConvertError otherwise.
  static Currency StrToCurr(StringView S);
  static Currency StrToCurrDef(StringView S, Currency Default);
  // The variant's text by the variant rules; a null or empty variant gives "".
  static String VarToStr(const Variant& V);

  // --- Bytes and 8-bit strings ----------------------------------------------
  // The UTF-16LE bytes of the text, two per character, no byte-order mark.
  static TBytes BytesOf(StringView AString);
  // The bytes decoded as UTF-16LE (a last odd byte is dropped).
  static String StringOf(const TBytes& ABytes);
  static String UnicodeStringOf(const TBytes& ABytes);
  // The stored bytes of an 8-bit string, unchanged.
  static TBytes AnsiBytesOf(const AnsiString& AString);
  // The bytes read in the system ANSI code page and stored again as an 8-bit string
  // of the default code page (bytes the code page does not define become '?').
  static AnsiString AnsiStringOf(const TBytes& ABytes);
  // The same through the national ANSI code page 1250.
  static TNxAnsiString NxAnsiStringOf(const TBytes& ABytes);

  // --- Lengths ----------------------------------------------------------------
  // Twice the number of UTF-16 code units.
  static Integer ByteLength(StringView AText);
  // The number of bytes.
  static Integer ByteLength(const AnsiString& AText);
  // Characters before the terminating zero (0 for nil).
  static Cardinal StrLen(const char* Str);
  static Cardinal StrLen(const char16_t* Str);
  // Changes the length; the head stays and new characters are zero.
  static void SetLength(String& S, Integer NewLength);
  static void SetLength(AnsiString& S, Integer NewLength);

  // --- Escaping and random text -----------------------------------------------
  // Every character from 128 up becomes AHexPrefix and its code as four upper-case
  // hexadecimal digits; other characters are copied.
  static String EncodeNotAsciiAsHex(StringView AString, StringView AHexPrefix);
  // Len characters, each drawn uniformly from 0-9 and A-Z. The draw comes from the
  // system's secure random source, so the text may serve as a key or a salt.
  static String Random(Integer Len);

  // --- Classification and validation ----------------------------------------
  // True when nothing is left after trimming characters up to U+0020 at both ends.
  static bool IsBlank(StringView Str);
  // True when every character is a carriage return, line feed, tab or space.
  static bool IsBlankEx(StringView Str);
  // True when every character is one of 0-9 (true for an empty text).
  static bool IsNumeric(StringView Str);
  // Digits with an optional leading sign; false for an empty text or a sign alone.
  static bool IsInteger(StringView Str);
  // Every character is one of 0-9, a-f, A-F (true for an empty text).
  static bool IsHexString(StringView AStr);
  // IsHexString, in complete groups of four each ending in "00": the hex form of
  // UTF-16LE text whose characters lie below U+0100.
  static bool IsWideHexString(StringView AStr);
  // Counts of the Unicode general categories decimal digit, upper-case letter and
  // lower-case letter.
  static Integer DigitCount(StringView AStr);
  static Integer CapsLetterCount(StringView AStr);
  static Integer LowLetterCount(StringView AStr);
  // Number of characters in the fixed list of 33 special characters (blank and
  // ASCII punctuation except '"' and '\'', plus U+201D and U+2019).
  static Integer SpecCharCount(StringView AStr);
  // True when every character is at most U+00FF and a member of APattern.
  static bool ValidateThruPattern(StringView AText, const TNxCharPattern& APattern);
};
