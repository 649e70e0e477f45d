// Dates and times as the runtime offers them to the framework: a TDateTime is a double
// counting days since 30 December 1899, the fraction being the time of day. Before that
// day the whole part counts back (-1 is 29 December 1899) and the fraction is still the
// positive time of day (-1.25 is 29 December 1899, 06:00).
#pragma once

#include "platform/runtime/SysUtils.h"

#include <functional>

constexpr Integer HoursPerDay = 24;
constexpr Integer MinsPerHour = 60;
constexpr Integer SecsPerMin = 60;
constexpr Integer MSecsPerSec = 1000;
constexpr Integer SecsPerDay = 86400;
constexpr Integer MSecsPerDay = 86400000;
constexpr Integer DateDelta = 693594;       // days from 1 January 0001 to 30 December 1899
constexpr Integer UnixDateDelta = 25569;    // days from 30 December 1899 to 1 January 1970

// ---------------------------------------------------------------------------
// Calendar (proleptic Gregorian, years 1..9999).
bool IsLeapYear(Word year);
Word DaysInAMonth(Word year, Word month);  // 0 for a month outside 1..12

// EncodeDate raises EConvertError "Invalid argument to date encode" for an invalid
// date, EncodeTime "Invalid argument to time encode" (hours 0..23, minutes and seconds
// 0..59, milliseconds 0..999); the Try forms give false instead.
bool TryEncodeDate(Word year, Word month, Word day, TDateTime& date);
TDateTime EncodeDate(Word year, Word month, Word day);
bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& time);
TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec);
bool TryEncodeDateTime(Word year, Word month, Word day, Word hour, Word min, Word sec, Word msec,
                       TDateTime& value);
TDateTime EncodeDateTime(Word year, Word month, Word day, Word hour, Word min, Word sec, Word msec);
// A date (whole part) and a time of day put together, minding dates before 1899-12-30.
TDateTime ComposeDateTime(TDateTime date, TDateTime time);

// Decoding rounds the value to whole milliseconds first; values outside years 1..9999
// decode to zeros.
void DecodeDate(TDateTime value, Word& year, Word& month, Word& day);
void DecodeTime(TDateTime value, Word& hour, Word& min, Word& sec, Word& msec);
void DecodeDateTime(TDateTime value, Word& year, Word& month, Word& day, Word& hour, Word& min, Word& sec,
                    Word& msec);
Word DayOfWeek(TDateTime value);  // 1 = Sunday ... 7 = Saturday
Word YearOf(TDateTime value);
Word MonthOf(TDateTime value);
Word DayOf(TDateTime value);

// Whole-part and time-of-day parts.
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

// Moves by a number of milliseconds or days on the time line (dates before 1899-12-30
// included).
TDateTime IncMilliSecond(TDateTime value, Int64 count);
// Whole milliseconds since 1 January 1970 00:00 on the same clock, and back.
Int64 DateTimeToUnixMSecs(TDateTime value);
TDateTime UnixMSecsToDateTime(Int64 msecs);
TDateTime IncDay(TDateTime value, Integer count);
// The same day and time `months` months later (earlier when negative); a day beyond the
// target month's length becomes its last day.
TDateTime IncMonth(TDateTime value, Integer months = 1);

// ---------------------------------------------------------------------------
// The clock. Now is local time with milliseconds. Tests may put a source of their own
// in place of the system clock; an empty function restores the system clock.
TDateTime Now();
TDateTime Date();
TDateTime Time();
void SetNowSource(std::function<TDateTime()> source);

// Local time <-> UTC by the system's time-zone database (the zone of TZ). A local time
// that does not exist (skipped by a daylight-saving change) is taken as the zone's
// library normalises it.
TDateTime LocalTimeToUniversal(TDateTime local);
TDateTime UniversalTimeToLocal(TDateTime utc);
// Seconds by which the local time is ahead of UTC at the given UTC moment.
Integer UtcOffsetSecondsAt(TDateTime utc);

// ---------------------------------------------------------------------------
// Texts.

// Formats by a date-time pattern (letters in any case):
//   c       short date, then a blank and the long time unless the time is 00:00:00.000
//   d dd    day; ddd dddd short/long day name; ddddd short date; dddddd long date
//   m mm    month, or minutes right after an hour; mmm mmmm short/long month name
//   yy yyyy year (two or four digits)
//   h hh    hour (12-hour when am/pm or a/p follows); n nn minutes; s ss seconds
//   z zzz   milliseconds; t short time; tt long time
//   am/pm a/p  the marker in the pattern's own case; ampm the settings' AM/PM texts
//   / :     the date and time separators of the settings
//   '...' "..."  literal text; any other character is copied.
// An empty pattern is "c".
String FormatDateTime(StringView pattern, TDateTime value);
String FormatDateTime(StringView pattern, TDateTime value, const TFormatSettings& fs);

String DateToStr(TDateTime value);
String DateToStr(TDateTime value, const TFormatSettings& fs);
String TimeToStr(TDateTime value);
String TimeToStr(TDateTime value, const TFormatSettings& fs);
String DateTimeToStr(TDateTime value);
String DateTimeToStr(TDateTime value, const TFormatSettings& fs);

// The order of day, month and year that a date format gives: the first of the letters
// D, E, M and Y (any case) decides; none means day-month-year.
enum class TDateOrder { doMDY, doDMY, doYMD };
TDateOrder GetDateOrder(StringView dateFormat);

// Two-digit year expansion by the settings' century window: a year below 100 written
// with at most two digits moves into the hundred years ending `window` years after
// the current year's minus `window`.
Integer ExpandTwoDigitYear(Integer year, Integer currentYear, Integer window);

// Scans a date "n<sep>n[<sep>n]" at `pos` (0-based) with the settings' date separator
// and date order: blanks before numbers allowed, at most four digits a number; two
// numbers mean the current year. The year of three numbers goes through `expandYear`
// (year, number of its digits). A date separator after the last number and blanks are
// skipped. Gives false, with `pos` at an unknown place, when the text does not fit.
using TYearExpander = std::function<Integer(Integer year, Integer digits)>;
bool ScanDateText(StringView s, size_t& pos, const TFormatSettings& fs, const TYearExpander& expandYear,
                  Integer& year, Integer& month, Integer& day);

// Parsing by the settings: dates as ScanDateText (years by the century window), times
// "h[:n[:s[<decimal separator>ms]]]" with an optional AM/PM marker before or after.
// The whole text must be used. The Str forms raise EConvertError "'%s' is not a valid
// date" / "time" / "date and time".
bool TryStrToDate(StringView s, TDateTime& value, const TFormatSettings& fs);
bool TryStrToTime(StringView s, TDateTime& value, const TFormatSettings& fs);
bool TryStrToDateTime(StringView s, TDateTime& value, const TFormatSettings& fs);
TDateTime StrToDate(StringView s);
TDateTime StrToDate(StringView s, const TFormatSettings& fs);
TDateTime StrToTime(StringView s, const TFormatSettings& fs);
TDateTime StrToDateTime(StringView s);
TDateTime StrToDateTime(StringView s, const TFormatSettings& fs);
TDateTime StrToDateTimeDef(StringView s, TDateTime def, const TFormatSettings& fs);
