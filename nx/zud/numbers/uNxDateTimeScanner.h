// Reading a date-time typed in a loose form: the format (by default the thread's short
// date format, a blank and its short time format) is walked token by token and the
// numbers and month names are picked out of the text in that order.
#pragma once

#include "nx/zud/regex/uCustomTokenizer.h"

enum TNxDTFormatToken : Integer { dttEof, dttD, dttM, dttY, dttH, dttN, dttS, dttUnImportant };

// The token reader of date-time format strings: d+, m+, y+, h+, n+, s+ and any other
// single character, case-insensitive.
class TNxDTFormatTokenizer : public TNxCustomTokenizer {
 public:
  explicit TNxDTFormatTokenizer(const String& AFormat);
  TNxDTFormatToken Next(String& AValue);
};

enum class TNxDateTimeScannerOption { dtsoExact, dtsoOrder };

class TNxDateTimeScanner : public TObject {
 public:
  TNxDateTimeScanner(const String& AFormat, TNxDateTimeScannerOption AOption);
  ~TNxDateTimeScanner() override;

  // By the thread's format settings (minutes of the time format read as "n"); the null
  // date when the text is no date or time.
  static TDateTime ConvertDateTime(const String& ADTString, TNxDateTimeScannerOption AOption);
  static TDateTime ConvertDateTimeFormat(const String& ADTString, const String& AFormat,
                                         TNxDateTimeScannerOption AOption);
  // False when neither a whole date nor a whole time was found or they make no valid
  // value. A scanner serves one text.
  bool Scan(const String& ADTString, TDateTime& ADateTime);

 private:
  Integer ReadNumber();
  Integer ReadMonthName();
  bool MatchText(const String& AName);

  std::unique_ptr<TNxDTFormatTokenizer> fDTTok;
  TNxDateTimeScannerOption fOption;
  TFormatSettings fSettings;
  String fS;
  size_t fP = 0;  // 0-based position in fS
};
