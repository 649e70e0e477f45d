/*
 * Reads a loosely typed date or time by walking a format and the text side by side. Scan takes one
 * format token after another and lets ReadNumber or ReadMonthName pick the matching part out of
 * fS, moving the shared position fP. With dtsoExact they read right at fP and other format
 * characters pass over one character of text each; with dtsoOrder they search ahead for the next
 * digits or name. The static methods make a scanner for one text and turn failure into the null
 * date.
 */
#include "nx/zud/numbers/uNxDateTimeScanner.h"

#include "nx/zud/text/aConsts.h"
#include "nx/zud/numbers/iFormatSettings.h"
#include "platform/runtime/DateUtils.h"

namespace {

// The entries follow the order of TNxDTFormatToken, because Next casts the kind it receives to
// that enumeration.
const TNxTokenRec cDTFormatTokens[] = {
    {u"Eof", u"$"},     {u"Day", u"d+"},     {u"Month", u"m+"},   {u"Year", u"y+"},
    {u"Hour", u"h+"},   {u"Minute", u"n+"},  {u"Seconds", u"s+"}, {u"Unimportant", u"."},
};

// Numbers above this are no part of any date or time (and cannot overflow).
constexpr Integer cMaxNumber = 99999;

}  // namespace

TNxDTFormatTokenizer::TNxDTFormatTokenizer(const String& AFormat) : TNxCustomTokenizer(AFormat) {
  fTokens.assign(std::begin(cDTFormatTokens), std::end(cDTFormatTokens));
}

TNxDTFormatToken TNxDTFormatTokenizer::Next(String& AValue) {
  const Integer kind = TNxCustomTokenizer::Next(AValue);
  NX_ASSERT(kind >= dttEof && kind <= dttUnImportant, u"Assertion failure");
  return static_cast<TNxDTFormatToken>(kind);
}

TNxDateTimeScanner::TNxDateTimeScanner(const String& AFormat, TNxDateTimeScannerOption AOption)
    : fDTTok(std::make_unique<TNxDTFormatTokenizer>(AFormat)), fOption(AOption), fSettings(ZUDFormatSettings::New()) {}

TNxDateTimeScanner::~TNxDateTimeScanner() = default;

TDateTime TNxDateTimeScanner::ConvertDateTime(const String& ADTString, TNxDateTimeScannerOption AOption) {
  const TFormatSettings fs = ZUDFormatSettings::New();
  String time = fs.ShortTimeFormat;
  // The tokenizer reads "m" as the month, so the minutes of "hh:mm" have to become "hh:nn" before
  // both formats are joined.
  for (char16_t& c : time)
    if (c == u'm') c = u'n';
  return ConvertDateTimeFormat(ADTString, fs.ShortDateFormat + u" " + time, AOption);
}

TDateTime TNxDateTimeScanner::ConvertDateTimeFormat(const String& ADTString, const String& AFormat,
                                                    TNxDateTimeScannerOption AOption) {
  TNxDateTimeScanner scanner(AFormat, AOption);
  TDateTime result = cNullDate;
  try {
    if (scanner.Scan(ADTString, result)) return result;
  } catch (const EConvertError&) {
  }
  return cNullDate;
}

// Gives -1 when there is no digit to read, which Scan takes as a missing part.
Integer TNxDateTimeScanner::ReadNumber() {
  if (fOption == TNxDateTimeScannerOption::dtsoOrder) {
    while (fP < fS.size() && (fS[fP] < u'0' || fS[fP] > u'9')) ++fP;
    if (fP >= fS.size()) return -1;
  }
  const size_t start = fP;
  // The value stops growing once it is above cMaxNumber: "1234567" gives 123456 while fP still
  // moves behind the last digit.
  Integer value = 0;
  while (fP < fS.size() && fS[fP] >= u'0' && fS[fP] <= u'9') {
    // A longer run is read whole but counts as a number too large for any part.
    if (value <= cMaxNumber) value = value * 10 + (fS[fP] - u'0');
    ++fP;
  }
  if (fP == start) return -1;
  return value;
}

bool TNxDateTimeScanner::MatchText(const String& AName) {
  // Scan can move fP beyond the end when it passes over a day name, and compare would throw from
  // there.
  if (AName.empty() || fP > fS.size()) return false;
  if (fOption == TNxDateTimeScannerOption::dtsoOrder) {
    const size_t at = fS.find(AName, fP);
    if (at == String::npos) return false;
    fP = at + AName.size();
    return true;
  }
  if (fS.compare(fP, AName.size(), AName) != 0) return false;
  fP += AName.size();
  return true;
}

Integer TNxDateTimeScanner::ReadMonthName() {
  for (int m = 0; m < 12; ++m)
    if (MatchText(fSettings.ShortMonthNames[m]) || MatchText(fSettings.LongMonthNames[m])) return m + 1;
  return -1;
}

bool TNxDateTimeScanner::Scan(const String& ADTString, TDateTime& ADateTime) {
  fS = ADTString;
  fP = 0;
  // -1 means not found and so differs from a typed 0.
  Integer d = -1, m = -1, y = -1, h = -1, n = -1, sec = -1;
  const bool exact = fOption == TNxDateTimeScannerOption::dtsoExact;
  bool reading = true;
  while (reading && fP < fS.size()) {
    String f;
    switch (fDTTok->Next(f)) {
      case dttEof:
        reading = false;
        break;
      case dttD:
        // Three or more d's give no day number. With dtsoExact the text is passed over by the
        // length of the token; with dtsoOrder nothing moves, as the next reader searches ahead
        // anyway.
        if (f.size() <= 2)
          d = ReadNumber();
        else if (exact)
          fP += f.size();
        break;
      case dttM:
        // "mmm" reads a name only when January's short and long names differ, otherwise a number.
        if (f.size() <= 2)
          m = ReadNumber();
        else if (f.size() == 3)
          m = fSettings.ShortMonthNames[0] != fSettings.LongMonthNames[0] ? ReadMonthName() : ReadNumber();
        else
          m = ReadMonthName();
        break;
      case dttY:
        y = ReadNumber();
        break;
      case dttH:
        h = ReadNumber();
        break;
      case dttN:
        n = ReadNumber();
        break;
      case dttS:
        sec = ReadNumber();
        break;
      case dttUnImportant:
        if (exact) ++fP;
        break;
    }
  }
  // Seconds are optional, while a time needs both hour and minute.
  if (sec < 0) sec = 0;
  const bool hasTime = h >= 0 && n >= 0;
  // Parts beyond the calendar's and clock's ranges make no value (and are not cut to a
  // 16-bit number that would).
  auto word = [](Integer v) { return static_cast<Word>(v > 0xFFFF ? 0xFFFF : v); };
  // A date needs all three parts. With one missing, the others are dropped and a whole time can
  // still give a value.
  if (y >= 0 && m >= 0 && d >= 0) {
    if (y > 9999 || m > 12 || d > 31) return false;
    if (hasTime) {
      if (h > 23 || n > 59 || sec > 59) return false;
      return TryEncodeDateTime(word(y), word(m), word(d), word(h), word(n), word(sec), 0, ADateTime);
    }
    return TryEncodeDate(word(y), word(m), word(d), ADateTime);
  }
  // No range test precedes this call: an hour of 65537 arrives as 65535 through word, not as 1,
  // and is refused.
  if (hasTime) return TryEncodeTime(word(h), word(n), word(sec), 0, ADateTime);
  return false;
}
