/*
 * Converts between TDateTime values, calendar fields, Unix time, local time and text. ToTimeStamp
 * first rounds a value to milliseconds, and decoding, weekday and arithmetic start from that
 * result; ComposeDateTime is the way back. Below day zero the fraction still counts forward from
 * midnight, so arithmetic goes through a linear millisecond scale. Formatting walks a pattern over
 * fields decoded once, and parsing moves a shared position through small scanners, with the order
 * of the date fields taken from ShortDateFormat. Now reads a replaceable clock whose source is
 * guarded by a lock.
 */
#include "platform/runtime/DateUtils.h"

#include <cmath>
#include <ctime>
#include <mutex>

namespace {

const Word kMonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// A moment as whole days since 1 January 0001 (day 1) and milliseconds of the day.
struct TTimeStamp {
  Int64 date = 0;
  Int64 time = 0;
};

TTimeStamp ToTimeStamp(TDateTime value) {
  // No number, or far beyond year 9999: day 0, which decodes to zeros.
  if (!(std::fabs(value) < 1e8)) return TTimeStamp{0, 0};
  // Rounding comes before the split into day and time, so a value a hair under midnight moves to
  // the next day as a whole. The limit above keeps the product below 8.64e15, well inside Int64.
  Int64 ms = std::llround(value * double(MSecsPerDay));
  TTimeStamp ts;
  ts.date = DateDelta + ms / MSecsPerDay;  // truncates toward zero, like the value's whole part
  ts.time = (ms < 0 ? -ms : ms) % MSecsPerDay;
  return ts;
}

// Milliseconds on a straight time line, 0 at 30 December 1899 00:00.
Int64 ToLinearMSecs(TDateTime value) {
  // Makes the fraction count forward on negative days: -1.25 becomes -86400000 + 21600000 =
  // -64800000, where plain multiplication would give -108000000.
  TTimeStamp ts = ToTimeStamp(value);
  return (ts.date - DateDelta) * MSecsPerDay + ts.time;
}

TDateTime FromLinearMSecs(Int64 ms) {
  Int64 days = ms / MSecsPerDay, time = ms % MSecsPerDay;
  // Division truncates toward zero, so a negative remainder borrows a day: -64800000 gives day 0
  // and -64800000, then day -1 and 21600000, which composes to -1.25.
  if (time < 0) time += MSecsPerDay, --days;
  return ComposeDateTime(double(days), double(time) / MSecsPerDay);
}

// Peels blocks of 400, 100, 4 and 1 years off a zero-based day number. Day 3652059 is 31 December
// 9999; beyond it, or below day 1, the fields are zeroed and the result is False.
bool DecodeDays(Int64 t, Word& year, Word& month, Word& day) {
  // t: days since 1 January 0001, that day being 1.
  if (t <= 0 || t > 3652059) {
    year = month = day = 0;
    return false;
  }
  const Int64 D1 = 365, D4 = D1 * 4 + 1, D100 = D4 * 25 - 1, D400 = D100 * 4 + 1;
  --t;
  Int64 y = 1 + (t / D400) * 400;
  t %= D400;
  Int64 i = t / D100, d = t % D100;
  // The last day of a 400-year block would start a fifth century, so it is put back into the
  // fourth: day 146097 is 146096 after the decrement, 4 centuries and 0 days, corrected to 3 and
  // 36524. The same step for single years then makes it 31 December of year 400.
  if (i == 4) --i, d += D100;
  y += i * 100;
  i = d / D4, d %= D4;
  y += i * 4;
  i = d / D1, d %= D1;
  if (i == 4) --i, d += D1;
  y += i;
  const Word* table = kMonthDays[IsLeapYear(Word(y)) ? 1 : 0];
  Word m = 1;
  while (d >= table[m - 1]) d -= table[m - 1], ++m;
  year = Word(y), month = m, day = Word(d + 1);
  return true;
}

std::mutex gNowLock;
std::function<TDateTime()>& NowSource() {
  static std::function<TDateTime()> source;
  return source;
}

TDateTime SystemNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  time_t secs = ts.tv_sec;
  tm local{};
  localtime_r(&secs, &local);
  TDateTime value = 0;
  // A leap second, reported as 60, is clamped to 59 because TryEncodeTime would refuse it and
  // leave the value at 0.
  TryEncodeDateTime(Word(local.tm_year + 1900), Word(local.tm_mon + 1), Word(local.tm_mday), Word(local.tm_hour),
                    Word(local.tm_min), Word(local.tm_sec > 59 ? 59 : local.tm_sec), Word(ts.tv_nsec / 1000000),
                    value);
  return value;
}

}  // namespace

// ---------------------------------------------------------------------------
// Calendar

bool IsLeapYear(Word year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

Word DaysInAMonth(Word year, Word month) {
  if (month < 1 || month > 12) return 0;
  return kMonthDays[IsLeapYear(year) ? 1 : 0][month - 1];
}

bool TryEncodeDate(Word year, Word month, Word day, TDateTime& date) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
    return false;
  Int64 days = day;
  for (Word m = 1; m < month; ++m) days += DaysInAMonth(year, m);
  Int64 y = year - 1;
  // The years before this one contribute 365 days each plus their leap days. For 1 March 2000,
  // days is 1 + 31 + 29 = 61, y is 1999, and 729635 + 499 - 19 + 4 + 61 = 730180 is the day number
  // before DateDelta is taken off.
  date = double(y * 365 + y / 4 - y / 100 + y / 400 + days - DateDelta);
  return true;
}

TDateTime EncodeDate(Word year, Word month, Word day) {
  TDateTime d;
  if (!TryEncodeDate(year, month, day, d)) throw EConvertError(u"Invalid argument to date encode");
  return d;
}

// The result lies from 0 up to but not including 1: 06:00 is 21600000 / 86400000 = 0.25, and 24:00
// is refused. On failure time is left alone.
bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& time) {
  if (hour >= HoursPerDay || min >= MinsPerHour || sec >= SecsPerMin || msec >= MSecsPerSec) return false;
  time = double(((Int64(hour) * 60 + min) * 60 + sec) * 1000 + msec) / MSecsPerDay;
  return true;
}

TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec) {
  TDateTime t;
  if (!TryEncodeTime(hour, min, sec, msec, t)) throw EConvertError(u"Invalid argument to time encode");
  return t;
}

bool TryEncodeDateTime(Word year, Word month, Word day, Word hour, Word min, Word sec, Word msec,
                       TDateTime& value) {
  TDateTime d, t;
  if (!TryEncodeDate(year, month, day, d) || !TryEncodeTime(hour, min, sec, msec, t)) return false;
  value = ComposeDateTime(d, t);
  return true;
}

TDateTime EncodeDateTime(Word year, Word month, Word day, Word hour, Word min, Word sec, Word msec) {
  return ComposeDateTime(EncodeDate(year, month, day), EncodeTime(hour, min, sec, msec));
}

// On negative dates the time's magnitude is taken away from zero, to match ToTimeStamp: -1 with
// 0.25 gives -1.25, and 2 with 0.25 gives 2.25. A whole part in time is dropped.
TDateTime ComposeDateTime(TDateTime date, TDateTime time) {
  double whole = std::trunc(date), frac = std::fabs(time - std::trunc(time));
  return whole < 0 ? whole - frac : whole + frac;
}

void DecodeDate(TDateTime value, Word& year, Word& month, Word& day) {
  DecodeDays(ToTimeStamp(value).date, year, month, day);
}

// Works from the rounded milliseconds, lowest unit first: 45296789 gives 789 ms, 56 s, 34 min and
// 12 h.
void DecodeTime(TDateTime value, Word& hour, Word& min, Word& sec, Word& msec) {
  Int64 t = ToTimeStamp(value).time;
  msec = Word(t % 1000), t /= 1000;
  sec = Word(t % 60), t /= 60;
  min = Word(t % 60), hour = Word(t / 60);
}

void DecodeDateTime(TDateTime value, Word& year, Word& month, Word& day, Word& hour, Word& min, Word& sec,
                    Word& msec) {
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, min, sec, msec);
}

Word DayOfWeek(TDateTime value) {
  Int64 t = ToTimeStamp(value).date;
  // Day 1, 1 January 0001, is a Monday and gives 2, so the result runs from 1 for Sunday to 7 for
  // Saturday; 0 stands for a day before the calendar.
  return t <= 0 ? 0 : Word(t % 7 + 1);
}

Word YearOf(TDateTime value) {
  Word y, m, d;
  DecodeDate(value, y, m, d);
  return y;
}
Word MonthOf(TDateTime value) {
  Word y, m, d;
  DecodeDate(value, y, m, d);
  return m;
}
Word DayOf(TDateTime value) {
  Word y, m, d;
  DecodeDate(value, y, m, d);
  return d;
}

// For -1.25 this gives -1 and TimeOf gives 0.25; the parts fit ComposeDateTime, while adding them
// would not restore the value.
TDateTime DateOf(TDateTime value) { return double(ToTimeStamp(value).date - DateDelta); }
TDateTime TimeOf(TDateTime value) { return double(ToTimeStamp(value).time) / MSecsPerDay; }

TDateTime IncMilliSecond(TDateTime value, Int64 count) { return FromLinearMSecs(ToLinearMSecs(value) + count); }
Int64 DateTimeToUnixMSecs(TDateTime value) { return ToLinearMSecs(value) - Int64(UnixDateDelta) * MSecsPerDay; }
TDateTime UnixMSecsToDateTime(Int64 msecs) { return FromLinearMSecs(msecs + Int64(UnixDateDelta) * MSecsPerDay); }
// The count is widened before multiplying, since 25 days in milliseconds already exceed 32 signed
// bits.
TDateTime IncDay(TDateTime value, Integer count) { return IncMilliSecond(value, Int64(count) * MSecsPerDay); }

TDateTime IncMonth(TDateTime value, Integer months) {
  Word y, m, d;
  DecodeDate(value, y, m, d);
  // Counts months from year 0 with January as 0. 31 January 2023 plus 1 gives 24277, so year 2023
  // and month 2, and the day is cut to 28; the time of day is kept. The year is checked before it
  // is narrowed to Word.
  Int64 total = Int64(y) * 12 + (m - 1) + months;
  Int64 ny = total / 12, nm = total % 12 + 1;
  if (ny < 1 || ny > 9999) throw EConvertError(u"Invalid argument to date encode");
  Word last = DaysInAMonth(Word(ny), Word(nm));
  return ComposeDateTime(EncodeDate(Word(ny), Word(nm), d > last ? last : d), TimeOf(value));
}

// ---------------------------------------------------------------------------
// Clock and zones

TDateTime Now() {
  // The source is called after the lock is released, so it may call SetNowSource or Now without
  // deadlock.
  std::function<TDateTime()> source;
  {
    std::lock_guard<std::mutex> lock(gNowLock);
    source = NowSource();
  }
  return source ? source() : SystemNow();
}
TDateTime Date() { return DateOf(Now()); }
TDateTime Time() { return TimeOf(Now()); }

void SetNowSource(std::function<TDateTime()> source) {
  std::lock_guard<std::mutex> lock(gNowLock);
  NowSource() = std::move(source);
}

Integer UtcOffsetSecondsAt(TDateTime utc) {
  Int64 ms = DateTimeToUnixMSecs(utc);
  // Rounds down for moments before 1970 as well: -1 ms is second -1 and -1001 ms is second -2,
  // where plain division would give 0 and -1.
  time_t secs = time_t(ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000));
  tm local{};
  if (!localtime_r(&secs, &local)) return 0;
  return Integer(local.tm_gmtoff);
}

TDateTime UniversalTimeToLocal(TDateTime utc) {
  return IncMilliSecond(utc, Int64(UtcOffsetSecondsAt(utc)) * 1000);
}

TDateTime LocalTimeToUniversal(TDateTime local) {
  Word y, mo, d, h, mi, s, ms;
  DecodeDateTime(local, y, mo, d, h, mi, s, ms);
  tm t{};
  t.tm_year = y - 1900, t.tm_mon = mo - 1, t.tm_mday = d;
  // -1 leaves it to mktime to decide from the zone's rules whether daylight saving applies.
  t.tm_hour = h, t.tm_min = mi, t.tm_sec = s, t.tm_isdst = -1;
  time_t secs = mktime(&t);
  if (secs == time_t(-1) && t.tm_year != 69) return local;
  return UnixMSecsToDateTime(Int64(secs) * 1000 + ms);
}

// ---------------------------------------------------------------------------
// Formatting

namespace {

String Padded(Integer value, Integer digits) {
  String s = IntToStr(value);
  while (static_cast<Integer>(s.size()) < digits) s.insert(s.begin(), u'0');
  return s;
}

char16_t Upper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

bool StartsWithNoCase(StringView s, size_t at, StringView what) {
  if (at + what.size() > s.size()) return false;
  return SameText(s.substr(at, what.size()), what);
}

// True when an am/pm, a/p or ampm marker follows `from` outside quotes.
bool HasAmPmAfter(StringView f, size_t from) {
  char16_t quote = 0;
  for (size_t i = from; i < f.size(); ++i) {
    char16_t c = f[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == u'\'' || c == u'"') {
      quote = c;
    } else if (Upper(c) == u'A' &&
               (StartsWithNoCase(f, i, u"am/pm") || StartsWithNoCase(f, i, u"a/p") || StartsWithNoCase(f, i, u"ampm"))) {
      return true;
    }
  }
  return false;
}

// Builds the text for one value. The fields are decoded once, and nested formats append to the
// same out_, so Append can call itself. The settings are held by reference and must outlive the
// object.
class TDateFormatter {
 public:
  TDateFormatter(TDateTime value, const TFormatSettings& fs) : fs_(fs) {
    DecodeDateTime(value, year_, month_, day_, hour_, min_, sec_, msec_);
    dow_ = DayOfWeek(value);
  }

  void Append(StringView f, int depth) {
    if (depth > 2) return;  // a format naming itself through ddddd/c/t stops here
    char16_t last = 0;
    size_t i = 0, n = f.size();
    while (i < n) {
      char16_t c = f[i];
      char16_t token = Upper(c);
      if (token >= u'A' && token <= u'Z') {
        // An m after an hour letter means minutes: hh:mm gives minutes, since the colon leaves
        // last unchanged. After that run last is N, so a further m is a month again.
        if (token == u'M' && last == u'H') token = u'N';
        last = token;
      }
      size_t count = 1;
      auto take = [&] {
        while (i + count < n && Upper(f[i + count]) == Upper(c)) ++count;
      };
      switch (token) {
        case u'Y':
          take();
          out_ += count <= 2 ? Padded(year_ % 100, 2) : Padded(year_, 4);
          break;
        case u'M':
          take();
          if (count <= 2) out_ += Padded(month_, Integer(count));
          else out_ += Name(count == 3 ? fs_.ShortMonthNames : fs_.LongMonthNames, month_ - 1, 12);
          break;
        case u'D':
          take();
          if (count <= 2) out_ += Padded(day_, Integer(count));
          else if (count == 3) out_ += Name(fs_.ShortDayNames, dow_ - 1, 7);
          else if (count == 4) out_ += Name(fs_.LongDayNames, dow_ - 1, 7);
          else if (count == 5) Append(fs_.ShortDateFormat, depth + 1);
          else Append(fs_.LongDateFormat, depth + 1);
          break;
        case u'H': {
          take();
          Integer h = hour_;
          // The marker may stand well after the hour, so the pattern is searched ahead from here;
          // with one present, 0 prints as 12 and 15 as 3.
          if (HasAmPmAfter(f, i + count)) {
            if (h == 0) h = 12;
            else if (h > 12) h -= 12;
          }
          out_ += Padded(h, count >= 2 ? 2 : 1);
          break;
        }
        case u'N':
          take();
          out_ += Padded(min_, count >= 2 ? 2 : 1);
          break;
        case u'S':
          take();
          out_ += Padded(sec_, count >= 2 ? 2 : 1);
          break;
        case u'Z':
          take();
          out_ += Padded(msec_, count >= 2 ? 3 : 1);
          break;
        case u'T':
          take();
          Append(count == 1 ? fs_.ShortTimeFormat : fs_.LongTimeFormat, depth + 1);
          break;
        case u'C':
          take();
          Append(fs_.ShortDateFormat, depth + 1);
          if (hour_ || min_ || sec_ || msec_) {
            out_.push_back(u' ');
            Append(fs_.LongTimeFormat, depth + 1);
          }
          break;
        case u'A':
          if (StartsWithNoCase(f, i, u"am/pm")) {
            // Copies the half from the pattern itself, keeping its letter case; pm starts 3
            // characters in.
            out_ += f.substr(i + (hour_ >= 12 ? 3 : 0), 2);
            count = 5;
          } else if (StartsWithNoCase(f, i, u"a/p")) {
            out_.push_back(f[i + (hour_ >= 12 ? 2 : 0)]);
            count = 3;
          } else if (StartsWithNoCase(f, i, u"ampm")) {
            out_ += hour_ >= 12 ? fs_.TimePMString : fs_.TimeAMString;
            count = 4;
          } else {
            out_.push_back(c);
          }
          break;
        case u'/':
          if (fs_.DateSeparator) out_.push_back(fs_.DateSeparator);
          break;
        case u':':
          if (fs_.TimeSeparator) out_.push_back(fs_.TimeSeparator);
          break;
        case u'\'':
        case u'"': {
          size_t close = f.find(c, i + 1);
          // A quote that is never closed runs to the end of the pattern. For a quoted word of two
          // letters, two characters are copied and count is 4, which skips both quotes.
          size_t end = close == StringView::npos ? n : close;
          out_ += f.substr(i + 1, end - i - 1);
          count = end - i + (close == StringView::npos ? 0 : 1);
          break;
        }
        default:
          out_.push_back(c);
          break;
      }
      i += count;
    }
  }

  const String& Result() const { return out_; }

 private:
  // A date that decoded to zeros passes index -1, which gives an empty text instead of a read
  // before the array.
  static String Name(const String* names, Integer index, Integer size) {
    return (index >= 0 && index < size) ? names[index] : String();
  }

  const TFormatSettings& fs_;
  Word year_, month_, day_, hour_, min_, sec_, msec_, dow_;
  String out_;
};

}  // namespace

String FormatDateTime(StringView pattern, TDateTime value, const TFormatSettings& fs) {
  TDateFormatter f(value, fs);
  f.Append(pattern.empty() ? StringView(u"c") : pattern, 0);
  return f.Result();
}

String FormatDateTime(StringView pattern, TDateTime value) {
  return FormatDateTime(pattern, value, FormatSettings());
}

String DateToStr(TDateTime value, const TFormatSettings& fs) { return FormatDateTime(u"ddddd", value, fs); }
String DateToStr(TDateTime value) { return DateToStr(value, FormatSettings()); }
String TimeToStr(TDateTime value, const TFormatSettings& fs) { return FormatDateTime(u"tt", value, fs); }
String TimeToStr(TDateTime value) { return TimeToStr(value, FormatSettings()); }
String DateTimeToStr(TDateTime value, const TFormatSettings& fs) { return FormatDateTime(u"c", value, fs); }
String DateTimeToStr(TDateTime value) { return DateTimeToStr(value, FormatSettings()); }

// ---------------------------------------------------------------------------
// Parsing

TDateOrder GetDateOrder(StringView dateFormat) {
  for (char16_t c : dateFormat) {
    // Clearing bit 0x20 folds ASCII letters to upper case; the first of d, e, y or m decides, so
    // yyyy-mm-dd is year, month, day.
    switch (char16_t(c & ~0x20)) {
      case u'D': return TDateOrder::doDMY;
      case u'E':
      case u'Y': return TDateOrder::doYMD;
      case u'M': return TDateOrder::doMDY;
      default: break;
    }
  }
  return TDateOrder::doDMY;
}

Integer ExpandTwoDigitYear(Integer year, Integer currentYear, Integer window) {
  // A positive window places the year in the 100 years from base. With current year 2024 and
  // window 50, base is 1974: 30 becomes 1930, lies before base and turns into 2030, while 80
  // becomes 1980. With window 0 the year goes into the current century.
  Integer base = currentYear - window;
  year += (base / 100) * 100;
  if (window > 0 && year < base) year += 100;
  return year;
}

namespace {

void SkipBlanks(StringView s, size_t& pos) {
  while (pos < s.size() && s[pos] == u' ') ++pos;
}

bool ScanNumber(StringView s, size_t& pos, Integer& value, Integer& digits) {
  SkipBlanks(s, pos);
  value = 0, digits = 0;
  // Stops once the value reaches 1000, so a result is at most 9999 and the casts to Word fit;
  // 20240131 yields 2024 and leaves 0131.
  while (pos < s.size() && s[pos] >= u'0' && s[pos] <= u'9' && value < 1000) {
    value = value * 10 + (s[pos] - u'0');
    ++pos, ++digits;
  }
  return digits > 0;
}

bool ScanChar(StringView s, size_t& pos, char16_t c) {
  SkipBlanks(s, pos);
  if (pos < s.size() && s[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

bool ScanText(StringView s, size_t& pos, StringView text) {
  // An empty text is refused, or an unset marker string would match everywhere.
  if (text.empty() || !StartsWithNoCase(s, pos, text)) return false;
  pos += text.size();
  return true;
}

bool ScanTimeText(StringView s, size_t& pos, const TFormatSettings& fs, TDateTime& time) {
  SkipBlanks(s, pos);
  auto scanMarker = [&](Integer& base) {
    if (ScanText(s, pos, fs.TimeAMString) || ScanText(s, pos, u"AM")) base = 0;
    else if (ScanText(s, pos, fs.TimePMString) || ScanText(s, pos, u"PM")) base = 12;
  };
  // base is -1 without a marker, 0 for the morning and 12 for the afternoon; the marker may stand
  // before or after the time.
  Integer base = -1, hour, min = 0, sec = 0, msec = 0, digits;
  scanMarker(base);
  if (base >= 0) SkipBlanks(s, pos);
  if (!ScanNumber(s, pos, hour, digits)) return false;
  if (ScanChar(s, pos, fs.TimeSeparator)) {
    if (!ScanNumber(s, pos, min, digits)) return false;
    if (ScanChar(s, pos, fs.TimeSeparator)) {
      if (!ScanNumber(s, pos, sec, digits)) return false;
      if (ScanChar(s, pos, fs.DecimalSeparator) && !ScanNumber(s, pos, msec, digits)) return false;
    }
  }
  if (base < 0) {
    SkipBlanks(s, pos);
    scanMarker(base);
  }
  if (base >= 0) {
    // 12 counts as 0 before base is added: 12 AM is 0, 12 PM is 12 and 3 PM is 15; 0 or 13 with a
    // marker fails.
    if (hour == 0 || hour > 12) return false;
    if (hour == 12) hour = 0;
    hour += base;
  }
  SkipBlanks(s, pos);
  return TryEncodeTime(Word(hour), Word(min), Word(sec), Word(msec), time);
}

}  // namespace

bool ScanDateText(StringView s, size_t& pos, const TFormatSettings& fs, const TYearExpander& expandYear,
                  Integer& year, Integer& month, Integer& day) {
  if (!fs.ShortDateFormat.empty() && fs.ShortDateFormat[0] == u'g')  // an era prefix comes first
    while (pos < s.size() && !(s[pos] >= u'0' && s[pos] <= u'9')) ++pos;
  TDateOrder order = GetDateOrder(fs.ShortDateFormat);
  Integer n1, n2, n3, d1, d2, d3;
  if (!ScanNumber(s, pos, n1, d1) || !ScanChar(s, pos, fs.DateSeparator) || !ScanNumber(s, pos, n2, d2))
    return false;
  if (ScanChar(s, pos, fs.DateSeparator)) {
    if (!ScanNumber(s, pos, n3, d3)) return false;
    switch (order) {
      // The year stands last here, so its digit count is moved to d1 for expandYear.
      case TDateOrder::doMDY: year = n3, month = n1, day = n2, d1 = d3; break;
      case TDateOrder::doDMY: year = n3, month = n2, day = n1, d1 = d3; break;
      case TDateOrder::doYMD: year = n1, month = n2, day = n3; break;
    }
    year = expandYear(year, d1);
  } else {
    year = YearOf(Now());
    // With two numbers, year-first order reads them as month, then day.
    if (order == TDateOrder::doDMY) day = n1, month = n2;
    else month = n1, day = n2;
  }
  ScanChar(s, pos, fs.DateSeparator);
  SkipBlanks(s, pos);
  return true;
}

namespace {

bool ScanDateValue(StringView s, size_t& pos, const TFormatSettings& fs, TDateTime& date) {
  Integer window = fs.TwoDigitYearCenturyWindow;
  TYearExpander expand = [window](Integer year, Integer digits) {
    // Counting digits lets 0030 mean the year 30, while 30 is expanded.
    return (year < 100 && digits <= 2) ? ExpandTwoDigitYear(year, YearOf(Now()), window) : year;
  };
  Integer y, m, d;
  if (!ScanDateText(s, pos, fs, expand, y, m, d)) return false;
  if (y < 0 || y > 9999 || m < 0 || m > 12 || d < 0 || d > 31) return false;
  return TryEncodeDate(Word(y), Word(m), Word(d), date);
}

[[noreturn]] void NotValid(StringView s, const char16_t* what) {
  throw EConvertError(u"'" + String(s) + u"' is not a valid " + what);
}

}  // namespace

bool TryStrToDate(StringView s, TDateTime& value, const TFormatSettings& fs) {
  size_t pos = 0;
  TDateTime d;
  // Text left after the date makes the whole parse fail, and value is then left as it was.
  if (!ScanDateValue(s, pos, fs, d) || pos < s.size()) return false;
  value = d;
  return true;
}

bool TryStrToTime(StringView s, TDateTime& value, const TFormatSettings& fs) {
  size_t pos = 0;
  TDateTime t;
  if (!ScanTimeText(s, pos, fs, t) || pos < s.size()) return false;
  value = t;
  return true;
}

bool TryStrToDateTime(StringView s, TDateTime& value, const TFormatSettings& fs) {
  size_t pos = 0;
  TDateTime d, t = 0;
  // A date alone keeps t at 0, midnight. If this test fails, the whole text is tried as a time
  // from its start, so 12:30 can be read where the colon is not the date separator.
  if (ScanDateValue(s, pos, fs, d) && (pos >= s.size() || (ScanTimeText(s, pos, fs, t) && pos >= s.size()))) {
    value = ComposeDateTime(d, t);
    return true;
  }
  return TryStrToTime(s, value, fs);
}

TDateTime StrToDate(StringView s, const TFormatSettings& fs) {
  TDateTime v;
  if (!TryStrToDate(s, v, fs)) NotValid(s, u"date");
  return v;
}
TDateTime StrToDate(StringView s) { return StrToDate(s, FormatSettings()); }

TDateTime StrToTime(StringView s, const TFormatSettings& fs) {
  TDateTime v;
  if (!TryStrToTime(s, v, fs)) NotValid(s, u"time");
  return v;
}

TDateTime StrToDateTime(StringView s, const TFormatSettings& fs) {
  TDateTime v;
  if (!TryStrToDateTime(s, v, fs)) NotValid(s, u"date and time");
  return v;
}
TDateTime StrToDateTime(StringView s) { return StrToDateTime(s, FormatSettings()); }

TDateTime StrToDateTimeDef(StringView s, TDateTime def, const TFormatSettings& fs) {
  TDateTime v;
  return TryStrToDateTime(s, v, fs) ? v : def;
}
