// The core function unit: the facades business code calls for numbers, strings and
// dates, the object-id codec and the plain conversion routines.
#pragma once

#include "nx/zud/runtime/iLocalization.h"
#include "nx/zud/numbers/iZUDFloats.h"
#include "platform/classes/Classes.h"
#include "platform/runtime/Sets.h"
#include "platform/classes/Variants.h"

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

  // Collation compares with string sort (ZUDString): the Slovak collation when
  // AUseLocale, else the invariant one.
  static Integer AnsiCompareStrWithStringSort(StringView S1, StringView S2, bool AUseLocale);
  static Integer AnsiCompareTextWithStringSort(StringView S1, StringView S2, bool AUseLocale);
  // Equal without regard to case (full case mapping); texts of different lengths never are.
  static bool AnsiSame(StringView AStr1, StringView AStr2);
  // ATo becomes ATo + ADelimiter + AWhat (only the non-empty one when either is empty)
  // and is returned.
  static String Append(String& ATo, StringView AWhat, StringView ADelimiter);
  static String AppendLines(String& ATo, StringView AWhat);  // delimiter CR LF
  // ATo becomes AWhat + ADelimiter + ATo (only the non-empty one when either is empty).
  static String Prepend(String& ATo, StringView AWhat, StringView ADelimiter);
  static String PrependLines(String& ATo, StringView AWhat);
  // True when every blank-separated word of ASearching occurs in ASearched, without
  // regard to case and diacritics; a blank ASearching gives True.
  static bool AnsiSearchTokensInText(StringView ASearching, StringView ASearched);
  // Every character of AText found in AChars replaced by AReplacement.
  static String ExcludeChars(StringView AText, StringView AChars, StringView AReplacement);
  // AText up to the earliest occurrence of any character of ASeparators (found without
  // regard to case); all of AText when none occurs.
  static String GetBefore(StringView AText, StringView ASeparators);
  // Each line (split at CR LF, CR or LF) behind AIndentStr, every line ended by CR LF.
  static String IndentLines(StringView AWhat, StringView AIndentStr);
  static bool IsBlank(StringView AStr);
  // Start of the rightmost occurrence; 0 when none or either text is empty.
  static Integer PosRight(StringView ASubStr, StringView AStr);
  // Adds the non-empty tokens of AStr (ExtractToken) to AList, cleared first when
  // AClear. A nil list fails an assertion "Assertion failure".
  static void TokensToList(StringView AStr, StringView ASeparators, TStrings* AList, bool AClear);
  static String Upper(StringView AText);
  static String Lower(StringView AText);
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
// The same with the current year given (a caller encoding many dates reads the clock once).
TDateTime EncodeDateY2K(Word Year, Word Month, Word Day, Integer ACurrentYear);
// "yyyymmdd"; "" for the null date.
String DateToYYYYMMDD(TDateTime Date);
// The date of an eight-character "yyyymmdd"; the null date for anything else.
TDateTime YYYYMMDDToDate(StringView S);

// ---------------------------------------------------------------------------
// Temporary files

// Creates an empty file with a new unique name in the temporary folder (ZUDTempFunc).
bool NewTempFile(String& FileName);

// ---------------------------------------------------------------------------
// The date facade. Dates at midnight unless said otherwise; texts by the calling
// thread's format settings. The null date is 0.

enum TNxIntervalsState : Byte { tistContinuous, tistDiscontinuous, tistOverlapped, tistNone, tistReverted };
using TnxIntervalsStates = TSet<TNxIntervalsState>;

class CFxDate {
 public:
  CFxDate() = delete;

  static TDateTime NullDate() { return 0; }
  // The same day and millisecond of the day as the null date.
  static bool IsNullDate(TDateTime AValue);
  // -1, 0 or 1 on the time line; 0 for the same day and millisecond of the day.
  static Integer CompareDateTime(TDateTime ADateTime1, TDateTime ADateTime2);
  static bool Equal(TDateTime ADateTime1, TDateTime ADateTime2);
  // The month of AFirstDate lies before the month of ASecondDate.
  static bool DateIsInPreviousMonths(TDateTime AFirstDate, TDateTime ASecondDate);

  // EncodeDateY2K: a year below 100 goes to the century nearest to the current year.
  static TDateTime EncodeDate(Word AYear, Word AMonth, Word ADay);
  // Year (0), month (1) or day (2); 0 for another selector.
  static Integer DecodeDate(TDateTime ADate, Integer WhatToReturn);
  static Integer GetYear(TDateTime ADate);
  static Integer GetMonth(TDateTime ADate);
  static Integer GetDay(TDateTime ADate);
  static Integer DayOfTheWeek(TDateTime ADate);  // 1 Monday ... 7 Sunday
  // 1 for months 1-3, 2 for 4-6, 3 for 7-9, 4 for anything else.
  static Integer QuarterForMonth(Integer AMonth);
  static Integer HalfYearForMonth(Integer AMonth);  // 2 above 6, else 1

  static TDateTime StartOfMonth(Word AYear, Word AMonth);
  static TDateTime StartOfMonth(TDateTime ADate);
  static TDateTime EndOfMonth(Word AYear, Word AMonth);
  static TDateTime EndOfMonth(TDateTime ADate);
  static TDateTime StartOfQuarter(TDateTime ADate);
  static TDateTime EndOfQuarter(TDateTime ADate);
  static TDateTime StartOfHalfYear(TDateTime ADate);
  static TDateTime EndOfHalfYear(TDateTime ADate);
  // The whole calendar months inside the range.
  static Integer CountOfCalendarMonths(TDateTime ADateFrom, TDateTime ADateTo);

  // "" for the null date, else the short ("ddddd") or long ("dddddd") date.
  static String ShortDateStr(TDateTime ADate);
  static String LongDateStr(TDateTime ADate);
  static String ShortDateTimeFormat();  // short date format + " " + short time format
  static String ShortDateTimeStr(TDateTime ADate);
  // The date in the thread's short date format, or AShortDateFormat when given, with
  // the first character of ADateSeparator as date separator when given.
  static String DateToStr(TDateTime ADate, StringView AShortDateFormat, StringView ADateSeparator);
  static String DateToYYYYMMDD(TDateTime ADate);  // "yyyymmdd", the null date too
  // EConvertError when a part is no number or the date is impossible.
  static TDateTime YYYYMMDDToDate(StringView AYYYYMMDD);
  // Word forms for counts: "CZ" singular (1), few (2-4) or many; "EN" singular (1) or
  // few; any other code "".
  static String DayDescription(Integer ADayNum, StringView ALocalization);
  static String MonthDescription(Integer AMonthNum, StringView ALocalization);
  static String YearDescription(Integer AYearNum, StringView ALocalization);
  // The text of a duration by AFormat's words NULL, DAYS and TIME (any case).
  static String DateToDayAndHours(StringView AFormat, TDateTime ADate, StringView ADayText, StringView AHourText);

  static bool TryStrToDate(StringView AStrDate, TDateTime& ADate);
  static bool TryStrToDateTime(StringView AStrDate, TDateTime& ADate);
  // EConvertError "'%s' is not a valid date".
  static TDateTime StrToDate(StringView AStrDate);
  static TDateTime StrToDateTime(StringView AStrDate);
  // The runtime's conversion with the settings of DateToStr; raises on failure.
  static TDateTime StrToDateEx(StringView AStr, StringView AShortDateFormat, StringView ADateSeparator);

  // Week 1 holds 1 January when that is a Monday to Thursday; the days before the
  // first Monday otherwise are week 53. Late December days can be 53, never 1.
  static Integer WeekNumber(TDateTime ADate);
  static TDateTime BeginOfWeekDate(Integer AYear, Integer AWeekNr);
  // Easter Sunday by Gauss's rule (the constants of the years 1900 to 2099).
  static TDateTime EasterDate(Word AYear);
  // A public holiday of the build's national localization (the value compared exactly:
  // a time of day never matches).
  static bool DateIsHoliday(TDateTime ADate);
  // The same for a given localization; an unknown one fails an assertion.
  static bool DateIsHoliday(TDateTime ADate, CFxLocalization::TKind AKind);
  // Sorts the "yyyymmdd|yyyymmdd" items and tells how they follow each other.
  static TnxIntervalsStates CheckIntervalsState(TStringList* AIntervals);
  // ADate + whole days, hours and minutes of AHours (seconds dropped); a negative
  // AHours raises EConvertError.
  static TDateTime AddHours(TDateTime ADate, double AHours);
};
