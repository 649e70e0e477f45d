// The core function unit: the facades business code calls for numbers (and, as they
// come, strings and dates), the object-id codec and the plain conversion routines.
#pragma once

#include "nx/zud/iZUDFloats.h"
#include "platform/Classes.h"
#include "platform/Variants.h"

#include <initializer_list>
#include <span>

// The number facade: every member is the member of the same name of ZUDFloat; a
// member whose name ends in a digit N (2 to 6) works at N decimal places.
class CFxFloat : private ZUDFloat {
 public:
  CFxFloat() = delete;

  using ZUDFloat::Between;
  using ZUDFloat::Compare;
  using ZUDFloat::DecimalPlacesCount;
  using ZUDFloat::DivideDef;
  using ZUDFloat::Equal;
  using ZUDFloat::FloatToStr;
  using ZUDFloat::FloatToStrF;
  using ZUDFloat::Format;
  using ZUDFloat::FormatFloat;
  using ZUDFloat::GreaterOrEqual;
  using ZUDFloat::GreaterThan;
  using ZUDFloat::IsZero;
  using ZUDFloat::LessOrEqual;
  using ZUDFloat::LessThan;
  using ZUDFloat::Max;
  using ZUDFloat::Min;
  using ZUDFloat::Round;
  using ZUDFloat::RoundArithmetic;
  using ZUDFloat::RoundByValue;
  using ZUDFloat::RoundDown;
  using ZUDFloat::RoundUp;
  using ZUDFloat::StrToFloat;
  using ZUDFloat::StrToFloatDef;
  using ZUDFloat::TextToFloat;
  using ZUDFloat::TryStrToFloat;

#define CFX_FLOAT_AT_PRECISION(N)    \
  using ZUDFloat::Between##N;        \
  using ZUDFloat::Compare##N;        \
  using ZUDFloat::DivideDef##N;      \
  using ZUDFloat::Equal##N;          \
  using ZUDFloat::GreaterOrEqual##N; \
  using ZUDFloat::GreaterThan##N;    \
  using ZUDFloat::IsZero##N;         \
  using ZUDFloat::LessOrEqual##N;    \
  using ZUDFloat::LessThan##N;       \
  using ZUDFloat::Max##N;            \
  using ZUDFloat::Min##N;
  CFX_FLOAT_AT_PRECISION(2)
  CFX_FLOAT_AT_PRECISION(3)
  CFX_FLOAT_AT_PRECISION(4)
  CFX_FLOAT_AT_PRECISION(5)
  CFX_FLOAT_AT_PRECISION(6)
#undef CFX_FLOAT_AT_PRECISION
};

// The string facade.
class CFxString {
 public:
  CFxString() = delete;
  // The text without the characters XML text must not hold: #0-#9, #11, #12, #14-#31
  // #$81, #$83, #$88, #$90, #$98, #$FFFE and #$FFFF (CR and LF stay, the tab goes).
  static String RemoveXmlBannedChars(StringView AText);
};

// ---------------------------------------------------------------------------
// Object ids: ten characters over "0-9A-Z". The site layout holds the number in base
// 36 least significant digit first, then the site code ("01" by default); the reserved
// site codes "~~" and "##" give "~" or "#" followed by nine digits, most significant
// first.

inline constexpr const char16_t* cEmptyOID = u"0000000000";
inline constexpr const char16_t* cFullOID = u"__________";
inline constexpr const char16_t* cDefaultOIDSite = u"01";

// A site code with "~" or "#" (other than "~~" and "##") fails an assertion
// "Site constraints ~" / "Site constraints #"; a number whose digits do not fit the id
// raises ERangeError (it would share its id with a smaller number).
String IntToOID(Int64 Value, StringView Site);
// Characters outside the alphabet, and places beyond the end of a short text, count
// as the digit -1; nothing is raised. The site code is not read.
Int64 OIDToInt(StringView OID);
// True unless the text has ten characters, is not "0000000000" and is not blank.
bool IsEmptyOID(StringView OID);
// A site-layout id whose eighth character is "0".
bool IsSystemOID(StringView OID);

// ---------------------------------------------------------------------------
// Strings

// Item alone when S is empty, S alone when Item is empty, otherwise
// S + Separator (+ a blank when AddSpace) + Item.
String AppendWithSeparator(StringView S, StringView Item, StringView Separator, bool AddSpace);
String AppendWithComma(StringView S, StringView Item);  // "a, b"
// Takes the first (last) token between separator characters off S.
String ExtractToken(String& S, StringView Separators);
String ExtractTokenRight(String& S, StringView Separators);
// Clears List and adds the tokens of S.
void SplitToStrings(StringView S, char16_t Separator, TStrings* List, bool IgnoreBlank);
String TrimChars(StringView S, StringView Chars);
String TrimCharsL(StringView S, StringView Chars);
String TrimCharsR(StringView S, StringView Chars);
// Position of the first character of S that is one of Chars; 0 when none.
Integer FirstCharPos(StringView Chars, StringView S);
Integer SubStrPos(StringView SubStr, StringView S);
String StrRest(StringView S, Integer Pos);
bool IsBlankStr(StringView S);
String StrLeft(StringView S, Integer N);
String StrRight(StringView S, Integer N);
// Filled with Ch to Len characters; a longer S is cut to its first Len characters.
String PadLeft(StringView S, Integer Len, char16_t Ch);
String PadRight(StringView S, Integer Len, char16_t Ch);
Integer CountChar(char16_t Ch, StringView S);
// Each character of S found in FromChars (at its first place k) becomes the k-th
// character of ToChars, or disappears when ToChars is shorter than k.
String TranslateChars(StringView S, StringView FromChars, StringView ToChars);
// The trimmed field of a separated list from Pos (1-based) to the next Separator;
// Pos moves behind that separator. Past the end every call gives "".
String NextDelimitedField(StringView S, StringView Separator, Integer& Pos);

// ---------------------------------------------------------------------------
// Paths (the separator is the platform's path delimiter)

// S with a trailing delimiter; "" gives the delimiter alone.
String AddBackslash(StringView S);
String IncludeBackslash(StringView S);
String RemoveBackslash(StringView S);
// Trimmed, with a trailing delimiter; blank gives "".
String NormalizeDirName(StringView S);
// The non-blank parts joined by single delimiters where a part does not end in one.
String JoinPath(std::initializer_list<StringView> Parts);
String JoinPath(std::span<const String> Parts);

// ---------------------------------------------------------------------------
// Numbers

// The normalized float text of parameters and values: "." as decimal separator.
String FloatToStrDot(double Value);
// "." first, then the thread's decimal separator; 0 for a blank or bad text.
double StrToFloatDot(StringView S);
// A rounding setting packs the round type (byte 0), a signed 16-bit mantissa (bytes 1
// and 2) and a signed power of ten (byte 3). Kinds 0 to 3 round arithmetically to
// 0.01, 0.001, 0.0001 and 0.00001; any other kind is kind 3.
double RoundByKind(double Value, Integer Kind);
double RoundBySetting(double Value, Integer Setting);
double RoundByFactor(double Value, TNxRoundTypes RoundType, double Factor);
double RoundingFactor(SmallInt Mantissa, ShortInt Power);
Integer IntMin(Integer A, Integer B);
Integer IntMax(Integer A, Integer B);
void SwapInt(Integer& A, Integer& B);
Integer IIfInt(bool Condition, Integer ValueIfTrue, Integer ValueIfFalse);
String IIfStr(bool Condition, StringView ValueIfTrue, StringView ValueIfFalse);
Variant IIfVariant(bool Condition, const Variant& ValueIfTrue, const Variant& ValueIfFalse);

// ---------------------------------------------------------------------------
// Booleans

String BoolToStrAN(bool Value);    // "A" / "N"
bool StrANToBool(StringView S);    // "A" or "a"
String BoolToTrueFalse(bool Value);  // "True" / "False"
// "True" in any case (no blanks around).
bool TrueFalseToBool(StringView S);

// ---------------------------------------------------------------------------
// Dates

// Year (0), month (1) or day (2); 0 for another selector.
Integer DecodeDatePart(TDateTime Date, Integer Selector);
Integer YearOfDate(TDateTime Date);
Integer MonthOfDate(TDateTime Date);
Integer DayOfDate(TDateTime Date);
// A year below 100 goes to the century that puts it nearest to the current year (on a
// tie the later one). EConvertError for an impossible date.
TDateTime EncodeDateY2K(Word Year, Word Month, Word Day);
// "yyyymmdd"; "" for the null date.
String DateToYYYYMMDD(TDateTime Date);
// The date of an eight-character "yyyymmdd"; the null date for anything else.
TDateTime YYYYMMDDToDate(StringView S);
