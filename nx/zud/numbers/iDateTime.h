// Date and time helpers: formatting and parsing by the calling thread's settings, a
// tolerant date parser driven by a date format or an edit mask, ISO 8601 and the
// JSON date form with time zones, durations and month arithmetic. The null date
// (cNullDate, 0) stands for "no date".
#pragma once

#include "platform/runtime/DateUtils.h"

class CFxDateTime {
 public:
  CFxDateTime() = delete;

  static constexpr Byte cCenturyOffset = 60;  // window of two-digit years

  // "DD.MM.YYYY" and the like by the order of the thread's short date format.
  static String DefDateFormat();
  // "!99/99/9999;1;" (or "!9999/99/99;1;" for year-month-day) followed by blanksChar.
  static String DefDateMask(char16_t blanksChar);
  static bool ValidDate(TDateTime date);

  // The tolerant parser: an empty text is the null date; otherwise the fields are
  // read from the places the format's letters take (an edit mask's text), and when
  // that gives no valid date the text is scanned as numbers between date separators.
  static bool TryStrToDateFmt(StringView dateFormat, StringView s, TDateTime& date);
  static TDateTime StrToDateFmt(StringView s);  // by the thread's short date format
  // EConvertError "'%s' is not a valid date and time" when the text is no date.
  static TDateTime StrToDateFmt(StringView dateFormat, StringView s);
  // The whole-day part of `def` when the text is no date.
  static TDateTime StrToDateFmtDef(StringView dateFormat, StringView s, TDateTime def);

  // ISO 8601: "yyyy-mm-ddThh:nn:ss.zzz" or the basic form without separators, with
  // "Z" or an offset "+hh:mm"/"+hhmm" meaning UTC, none meaning local time. The
  // result is local time. Text that is no number or no valid date raises EConvertError.
  static bool IsISO8601DateTime(StringView text);
  static TDateTime ISO8601ToDateTime(StringView text);
  // The local time as UTC "yyyy-mm-ddThh:nn:ss.zzzZ".
  static String DateTimeToISO8601(TDateTime value);

  // "/Date(<milliseconds since 1970 UTC>)/" <-> local time; text without that frame
  // gives 0, a frame around no number raises EConvertError.
  static TDateTime JsonDateToDateTime(StringView text);
  static String DateTimeToJsonDate(TDateTime value);

  // "h:nn:ss" (or "hh:nn:ss") with `precision` (0..4) fraction digits; hours go
  // beyond 24; a negative duration gets "-".
  static String FormatDurationInS(double seconds, Integer precision, bool doubleDigitHour);
  static String FormatDurationInDateTime(double duration, Integer precision);

  // Short date, a blank and long time of the thread's settings.
  static String ToStr(TDateTime value);

  static TDateTime IncMonth(TDateTime value, Integer months);
  // IncMonth that gives back a day cut by a short month, up to the template's day.
  static TDateTime IncMonthWithCorrectLastDay(TDateTime value, Integer months, TDateTime templateDate);
  // The first date after `actualDate` (0: now) of the series starting at `startDate`
  // with a step of `months` (> 0) months.
  static TDateTime FindNextDate(TDateTime startDate, Integer months, TDateTime actualDate);

  // Local time <-> UTC by the system's zone rules; 0 stays 0.
  static TDateTime DateTimeLocal2UTC(TDateTime local);
  static TDateTime DateTimeUTC2Local(TDateTime utc);

  // The runtime's formatting and parsing with the thread's settings.
  static String FormatDateTime(StringView format, TDateTime value);
  static String DateTimeToStr(TDateTime value);
  static TDateTime StrToDateTime(StringView s);
  static TDateTime StrToDateTimeDef(StringView s, TDateTime def);
  static bool TryStrToDateTime(StringView s, TDateTime& value);

  // Forgets the calling thread's cached date settings: the unit's per-thread finalizer
  // (run by the threads the framework starts, as their last step).
  static void FinalizeThread();
};
