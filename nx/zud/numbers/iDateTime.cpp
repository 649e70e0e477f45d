/*
 * Converts dates, times and durations to and from text: masked input, ISO 8601, JSON dates and the
 * locale's own forms. The mask parser, default formats and duration texts read the thread's copy
 * from DateSettings, while the thin wrappers near the end ask ZUDFormatSettings on each call.
 * Texts that carry a zone are brought to UTC and then to local time; the ISO and JSON writers go
 * the other way through UTCOfADate. The month arithmetic builds up to FindNextDate, which steps a
 * recurring date forward.
 */
#include "nx/zud/numbers/iDateTime.h"

#include "nx/zud/runtime/Thread.Vars.h"
#include "nx/zud/text/aConsts.h"
#include "nx/zud/numbers/iFormatSettings.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <cmath>
#include <memory>

namespace {

// The thread's own copy of the format settings for the parser, the default formats
// and the duration texts; filled on first use and kept until the thread's finalizers
// run or the thread ends.
struct TDateSettingsTag;
using TDateSettings = TThreadObject<TFormatSettings, TDateSettingsTag>;

TThreadFinalizeRegistration gDateTimeUnit(&CFxDateTime::FinalizeThread);

// The copy is taken once per thread, so later changes to the settings show here only after
// FinalizeThread has released it. Do not keep the reference across that call.
const TFormatSettings& DateSettings() {
  return TDateSettings::Get([] { return new TFormatSettings(ZUDFormatSettings::New()); });
}

Integer CurrentYear() { return YearOf(Now()); }

Integer ExpandYear(Integer year) {
  // -1 marks a year field that was blank or no number; both mean the current year.
  if (year == -1) return CurrentYear();
  if (year >= 100) return year;
  return ExpandTwoDigitYear(year, CurrentYear(), CFxDateTime::cCenturyOffset);
}

char16_t AsciiUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

// Month 1..12 whose long name begins with `text` (case ignored), 0 for none.
Integer MonthByName(StringView text, const TFormatSettings& fs) {
  for (Integer m = 0; m < 12; ++m) {
    const String& name = fs.LongMonthNames[m];
    if (name.empty() || name.size() < text.size()) continue;
    UErrorCode err = U_ZERO_ERROR;
    // Compares only as many characters as were typed, so with English names "mar" finds March. An
    // ambiguous start gives the earliest month: "ju" is June.
    if (u_strCaseCompare(text.data(), int32_t(text.size()), name.data(), int32_t(text.size()), U_FOLD_CASE_DEFAULT,
                         &err) == 0 &&
        U_SUCCESS(err))
      return m + 1;
  }
  return 0;
}

// One field of an edit mask's text: the characters of `s` at the places of the first
// run of `run` letters `letter` in the format.
struct TMaskField {
  enum Kind { Absent, Empty, Text } kind = Absent;
  String text;
};

// Reads by position, not by separator: the format tells which places of the text belong to the
// letter. With "DD.MM.YYYY" the text "05.03" has day "05" and month "03", while the year is Empty
// because the text ends before its place. Absent means that the format has no such run or that the
// text is longer than the format.
TMaskField ReadMaskField(StringView format, StringView s, char16_t letter, size_t run) {
  TMaskField field;
  if (s.size() > format.size()) return field;
  size_t usable = s.size(), start = StringView::npos;
  for (size_t i = 0; i + run <= format.size() && start == StringView::npos; ++i) {
    size_t k = 0;
    while (k < run && AsciiUpper(format[i + k]) == letter) ++k;
    if (k == run) start = i;
  }
  if (start == StringView::npos) return field;
  for (size_t i = start; i < usable && AsciiUpper(format[i]) == letter; ++i)
    if (s[i] != u' ') field.text.push_back(s[i]);
  field.kind = field.text.empty() ? TMaskField::Empty : TMaskField::Text;
  return field;
}

Integer NumberOr(const TMaskField& f, Integer empty, Integer absent) {
  if (f.kind == TMaskField::Absent) return absent;
  if (f.kind == TMaskField::Empty) return empty;
  Integer v;
  // Text that is no number becomes -1, which ValidTriple rejects for a day or month.
  return TryStrToInt(f.text, v) ? v : -1;
}

bool ValidTriple(Integer y, Integer m, Integer d) {
  // The order matters: year and month are known to be in range before they are narrowed to Word
  // and passed to DaysInAMonth.
  return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInAMonth(Word(y), Word(m));
}

// A field of an ISO 8601 text: `len` characters from the 1-based position `from`;
// an empty field is 0, other text that is no number raises EConvertError.
Integer IsoField(StringView s, size_t from, size_t len) {
  if (from > s.size()) return 0;
  StringView f = s.substr(from - 1, len);
  return f.empty() ? 0 : StrToInt(f);
}

// Fraction digits of seconds as milliseconds: ".5" is 500, ".05" 50, ".123456" 123.
Integer IsoMilliseconds(StringView s, size_t from) {
  if (from > s.size()) return 0;
  String digits(s.substr(from - 1, 3));
  if (digits.empty()) return 0;
  Integer v = StrToInt(digits);
  for (size_t i = digits.size(); i < 3; ++i) v *= 10;
  return v;
}

}  // namespace

// Takes only the order of the parts from the locale; widths are fixed. A day-first locale with '.'
// gives "DD.MM.YYYY".
String CFxDateTime::DefDateFormat() {
  const char16_t* pattern = u"DD%0:sMM%0:sYYYY";
  switch (GetDateOrder(DateSettings().ShortDateFormat)) {
    case TDateOrder::doMDY: pattern = u"MM%0:sDD%0:sYYYY"; break;
    case TDateOrder::doYMD: pattern = u"YYYY%0:sMM%0:sDD"; break;
    case TDateOrder::doDMY: break;
  }
  return Format(pattern, {String(1, ZUDFormatSettings::New().DateSeparator)});
}

String CFxDateTime::DefDateMask(char16_t blanksChar) {
  // blanksChar closes the mask: '_' in a day-first locale gives "!99/99/9999;1;_".
  String mask = GetDateOrder(DateSettings().ShortDateFormat) == TDateOrder::doYMD ? u"!9999/99/99;1;" : u"!99/99/9999;1;";
  return mask + blanksChar;
}

bool CFxDateTime::ValidDate(TDateTime date) {
  Word y, m, d;
  DecodeDate(date, y, m, d);
  return ValidTriple(y, m, d);
}

// Tries two readings: first by the places in dateFormat, then, if that gives no valid date, by
// scanning for separators. Empty text succeeds with cNullDate, so callers must not take true to
// mean that a date was entered.
bool CFxDateTime::TryStrToDateFmt(StringView dateFormat, StringView s, TDateTime& date) {
  if (s.empty()) {
    date = cNullDate;
    return true;
  }
  const TFormatSettings& fs = DateSettings();
  // Mask reading.
  Integer month = 0;
  TMaskField byName = ReadMaskField(dateFormat, s, u'M', 3);
  // A blank or unknown month name sets -1 rather than 0, so the numeric reading below is skipped
  // and the separator scan takes over.
  if (byName.kind == TMaskField::Empty) month = -1;
  else if (byName.kind == TMaskField::Text && (month = MonthByName(byName.text, fs)) == 0) month = -1;
  if (month == 0) month = NumberOr(ReadMaskField(dateFormat, s, u'M', 1), MonthOf(Now()), 0);
  // A format without a day means the first of the month: "MM/YYYY" with "03/2024" gives 1 March
  // 2024. A day field left blank gives -1 and leads to the scan.
  Integer day = NumberOr(ReadMaskField(dateFormat, s, u'D', 1), -1, 1);
  Integer year = ExpandYear(NumberOr(ReadMaskField(dateFormat, s, u'Y', 1), -1, CurrentYear()));
  // Catches unpadded input: with "DD.MM.YYYY" the text "5.3.2024" puts "5." in the day's place,
  // which is no number, so the scan reads it instead.
  if (!ValidTriple(year, month, day)) {
    // Separator scanning.
    size_t pos = 0;
    TYearExpander expand = [](Integer y, Integer) { return ExpandYear(y); };
    // The scan must use up the whole text; anything left after the date makes it fail.
    if (!ScanDateText(s, pos, fs, expand, year, month, day) || pos < s.size() || !ValidTriple(year, month, day))
      return false;
  }
  return TryEncodeDate(Word(year), Word(month), Word(day), date);
}

TDateTime CFxDateTime::StrToDateFmt(StringView s) { return StrToDateFmt(DateSettings().ShortDateFormat, s); }

TDateTime CFxDateTime::StrToDateFmt(StringView dateFormat, StringView s) {
  TDateTime d;
  if (!TryStrToDateFmt(dateFormat, s, d))
    throw EConvertError(Format(u"'%s' is not a valid date and time", {String(s)}));
  return d;
}

TDateTime CFxDateTime::StrToDateFmtDef(StringView dateFormat, StringView s, TDateTime def) {
  TDateTime d;
  // The default loses its time of day. Empty text parses successfully, so it returns cNullDate and
  // not def.
  return TryStrToDateFmt(dateFormat, s, d) ? d : DateOf(def);
}

bool CFxDateTime::IsISO8601DateTime(StringView text) {
  // Eight characters is the compact date form, such as "20240305".
  if (text.size() < 8 || text[0] < u'0' || text[0] > u'9') return false;
  try {
    // The full conversion is the test, so a text of the right shape with an impossible date, such
    // as month 13, is refused too.
    ISO8601ToDateTime(text);
    return true;
  } catch (...) {
    return false;
  }
}

// Accepts the dashed and compact forms, with or without a time. A text without a zone is returned
// as it stands; one with 'Z' or an offset is converted to the local time of this machine.
TDateTime CFxDateTime::ISO8601ToDateTime(StringView text) {
  size_t t = text.find(u'T');
  StringView datePart = text.substr(0, t);
  StringView timePart = t == StringView::npos ? StringView(u"00:00:00.000") : text.substr(t + 1);
  bool utc = false;
  Int64 offsetMs = 0;
  size_t p = timePart.find(u'Z');
  if (p != StringView::npos) {
    utc = true;
  } else {
    Integer sign = 0;
    // The sign is reversed because an offset is subtracted to reach UTC: "10:30:00+02:00" gives
    // -7200000 ms, hence 08:30 UTC.
    if ((p = timePart.find(u'+')) != StringView::npos) sign = -1;
    else if ((p = timePart.find(u'-')) != StringView::npos) sign = 1;
    if (sign != 0) {
      StringView offset = timePart.substr(p + 1);
      bool colon = offset.find(u':') != StringView::npos;
      Integer hours = IsoField(offset, 1, 2), minutes = IsoField(offset, colon ? 4 : 3, 2);
      offsetMs = sign * (Int64(hours) * 3600000 + Int64(minutes) * 60000);
      utc = true;
    }
  }
  // p is where the zone begins, whichever branch found it. It must be cut off before the time
  // fields are read, or a colon in the offset could make a compact time look like one with colons.
  if (p != StringView::npos) timePart = timePart.substr(0, p);
  bool dashes = datePart.find(u'-') != StringView::npos;
  // Positions shift by the separators: the month of "2024-03-05" starts at 6, that of "20240305"
  // at 5. A missing month or day reads as 0, which is no valid date, while missing time fields
  // simply count as 0.
  Integer year = IsoField(datePart, 1, 4), month = IsoField(datePart, dashes ? 6 : 5, 2),
          day = IsoField(datePart, dashes ? 9 : 7, 2);
  bool colons = timePart.find(u':') != StringView::npos;
  Integer hour = IsoField(timePart, 1, 2), minute = IsoField(timePart, colons ? 4 : 3, 2),
          second = IsoField(timePart, colons ? 7 : 5, 2), msec = IsoMilliseconds(timePart, colons ? 10 : 8);
  auto word = [](Integer v) { return (v < 0 || v > 65535) ? Word(65535) : Word(v); };  // out of range fails the encode
  TDateTime value = ComposeDateTime(EncodeDate(word(year), word(month), word(day)),
                                    EncodeTime(word(hour), word(minute), word(second), word(msec)));
  if (!utc) return value;
  return DateTimeUTC2Local(IncMilliSecond(value, offsetMs));
}

namespace {

// A value that is no date of the years 1 to 9999, before or after its conversion to UTC,
// has no text that could be read back.
TDateTime UTCOfADate(TDateTime local) {
  constexpr TDateTime kFirstDay = -693593.0;    // 1 January 1
  constexpr TDateTime kAfterLastDay = 2958466.0;  // 1 January 10000
  auto check = [local](TDateTime v) {
    // Written as a negated range so that NaN, for which every comparison is false, is refused as
    // well.
    if (!(v >= kFirstDay && v < kAfterLastDay))
      throw EConvertError(Format(u"'%s' is not a valid date and time", {FloatToStr(local)}));
  };
  check(local);
  TDateTime utc = CFxDateTime::DateTimeLocal2UTC(local);
  // The zone shift can cross the limit: 23:30 on 31 December 9999 in a zone west of UTC falls in
  // the year 10000.
  check(utc);
  return utc;
}

}  // namespace

String CFxDateTime::DateTimeToISO8601(TDateTime value) {
  TDateTime u = UTCOfADate(value);
  // T and Z are joined on outside the format strings, where both letters would be read as time
  // codes.
  return FormatDateTime(u"yyyy-mm-dd", u) + u"T" + FormatDateTime(u"hh:mm:ss.zzz", u) + u"Z";
}

// Text without the "/Date(...)/" frame gives 0, but a framed value that is no number or is out of
// range raises. "/Date(86400000)/" is midnight UTC on 2 January 1970, returned as local time.
TDateTime CFxDateTime::JsonDateToDateTime(StringView text) {
  String s = Trim(text);
  const StringView head = u"/Date(", tail = u")/";
  if (s.size() < head.size() + tail.size() || !StringView(s).starts_with(head) || !StringView(s).ends_with(tail))
    return 0;
  double ms = StrToFloat(StringView(s).substr(head.size(), s.size() - head.size() - tail.size()), FormatSettings());
  // The negated comparison also stops NaN, and the limit keeps the value within what llround can
  // return.
  if (!(std::fabs(ms) < 3.2e14)) throw EConvertError(Format(u"'%s' is not a valid date and time", {s}));
  return DateTimeUTC2Local(UnixMSecsToDateTime(std::llround(ms)));
}

String CFxDateTime::DateTimeToJsonDate(TDateTime value) {
  return u"/Date(" + IntToStr(DateTimeToUnixMSecs(UTCOfADate(value))) + u")/";
}

String CFxDateTime::FormatDurationInS(double seconds, Integer precision, bool doubleDigitHour) {
  if (seconds < 0) return u"-" + FormatDurationInS(-seconds, precision, doubleDigitHour);
  if (!(seconds < 1e15)) throw EInvalidOp(u"Invalid floating point operation");  // no number, or beyond any clock
  const TFormatSettings& fs = DateSettings();
  // With decimals the seconds are cut off, since the fraction is rounded separately below; without
  // them they are rounded here, and a half goes to the even number, so 2.5 gives 2.
  double whole = precision > 0 ? std::trunc(seconds) : std::nearbyint(seconds);
  Integer n = precision < 0 ? 0 : (precision > 4 ? 4 : precision);
  Int64 fraction = 0;
  if (n > 0) {
    Int64 scale = Int64(std::llround(std::pow(10.0, n)));
    fraction = Int64(std::nearbyint((seconds - std::trunc(seconds)) * double(scale)));
    if (fraction >= scale) fraction -= scale, whole += 1;  // 2.999 at two places is 3,00
  }
  Int64 total = Int64(whole);
  // Hours are not wrapped into days: 90000 seconds is 25 hours.
  Int64 h = total / 3600, m = total % 3600 / 60, s = total % 60;
  String timeSep(1, fs.TimeSeparator), decimalSep(1, fs.DecimalSeparator);
  if (n == 0)
    return Format(doubleDigitHour ? u"%0:.2d%3:1.1s%1:.2d%3:1.1s%2:.2d" : u"%0:d%3:1.1s%1:.2d%3:1.1s%2:.2d",
                  {h, m, s, timeSep});
  // The ".*" takes its width from n, which pads the fraction with zeros: 65.05 at two places ends
  // in "05", not "5".
  return Format(doubleDigitHour ? u"%0:.2d%5:1.1s%1:.2d%5:1.1s%2:.2d%6:1.1s%3:.*d"
                                : u"%0:d%5:1.1s%1:.2d%5:1.1s%2:.2d%6:1.1s%3:.*d",
                {h, m, s, n, fraction, timeSep, decimalSep});
}

String CFxDateTime::FormatDurationInDateTime(double duration, Integer precision) {
  // A duration is counted in days, so 0.5 becomes 43200 seconds.
  return FormatDurationInS(duration * SecsPerDay, precision, false);
}

String CFxDateTime::ToStr(TDateTime value) {
  const TFormatSettings& fs = DateSettings();
  return FormatDateTime(fs.ShortDateFormat + u" " + fs.LongTimeFormat, value);
}

TDateTime CFxDateTime::IncMonth(TDateTime value, Integer months) { return ::IncMonth(value, months); }

// Restores the day lost in a short month. From 29 February 2024, one month on is 29 March; with a
// templateDate of 31 January the result is moved to 31 March.
TDateTime CFxDateTime::IncMonthWithCorrectLastDay(TDateTime value, Integer months, TDateTime templateDate) {
  TDateTime r = IncMonth(value, months);
  Word y, m, d;
  DecodeDate(r, y, m, d);
  Word wanted = DayOf(templateDate), last = DaysInAMonth(y, m);
  if (wanted > last) wanted = last;  // never beyond the month's end
  if (d < wanted) r = IncDay(r, wanted - d);
  return r;
}

TDateTime CFxDateTime::FindNextDate(TDateTime startDate, Integer months, TDateTime actualDate) {
  // With zero or negative months the loop below would never pass actualDate.
  NX_ASSERT(months > 0, u"CFxDateTime.FindNextDate: the number of months must be positive");
  if (actualDate == cNullDate) actualDate = Now();
  // Each step starts from the last result but takes its day from startDate: monthly from 31
  // January 2024 goes to 29 February, then 31 March. A startDate already later than actualDate is
  // returned unchanged.
  TDateTime r = startDate;
  while (r <= actualDate) r = IncMonthWithCorrectLastDay(r, months, startDate);
  return r;
}

TDateTime CFxDateTime::DateTimeLocal2UTC(TDateTime local) {
  // The null date means "no date", so it is passed through; a zone shift would turn it into an
  // ordinary value.
  return local == cNullDate ? cNullDate : LocalTimeToUniversal(local);
}
TDateTime CFxDateTime::DateTimeUTC2Local(TDateTime utc) {
  return utc == cNullDate ? cNullDate : UniversalTimeToLocal(utc);
}

String CFxDateTime::FormatDateTime(StringView format, TDateTime value) {
  // The leading "::" is needed because the member of the same name hides the platform's function.
  return ::FormatDateTime(format, value, ZUDFormatSettings::New());
}

String CFxDateTime::DateTimeToStr(TDateTime value) { return ::DateTimeToStr(value, ZUDFormatSettings::New()); }

TDateTime CFxDateTime::StrToDateTime(StringView s) { return ::StrToDateTime(s, ZUDFormatSettings::New()); }

TDateTime CFxDateTime::StrToDateTimeDef(StringView s, TDateTime def) {
  return ::StrToDateTimeDef(s, def, ZUDFormatSettings::New());
}

bool CFxDateTime::TryStrToDateTime(StringView s, TDateTime& value) {
  return ::TryStrToDateTime(s, value, ZUDFormatSettings::New());
}

// The next call that needs DateSettings makes a fresh copy, so the thread may go on using this
// class.
void CFxDateTime::FinalizeThread() { TDateSettings::Release(); }
