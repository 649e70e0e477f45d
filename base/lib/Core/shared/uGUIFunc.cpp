/*
 * Turns numbers into display text and back, and offers small text tests and list filling.
 * FloatToNumberStr, StripThousandSeparators and InsertThousandSeparators take the format settings
 * afresh on each call and keep nothing between calls. TextToFloatWithSeparator admits no grouping
 * marks, so grouped text has to pass through StripThousandSeparators first.
 */
#include "base/lib/Core/shared/uGUIFunc.h"

#include "nx/zud/numbers/iFormatSettings.h"
#include "nx/zud/numbers/iZUDFloats.h"
#include "nx/zud/text/iZUDStringConvert.h"

bool IsIdFieldName(StringView AName) {
  if (SameText(AName, u"OBJID")) return true;
  // The length test comes first because size() - 3 would wrap around for a shorter name; "_ID"
  // alone passes.
  return AName.size() > 2 && SameText(AName.substr(AName.size() - 3), u"_ID");
}

String FloatToNumberStr(double AValue, Integer APrecision, Integer ADigits) {
  // The calling thread's separators, as every number text of the GUI side.
  const TFormatSettings fs = ZUDFormatSettings::New();
  const TFloatFormat format = fs.ThousandSeparator != 0 ? TFloatFormat::ffNumber : TFloatFormat::ffFixed;
  return FloatToStrF(AValue, format, APrecision, ADigits, fs);
}

String StripThousandSeparators(const String& AText) {
  const WideChar separator = ZUDFormatSettings::New().ThousandSeparator;
  String result;
  for (WideChar c : AText)
    if (c != separator) result += c;
  return result;
}

String InsertThousandSeparators(const String& AText, bool AInsert) {
  if (!AInsert) return AText;
  const TFormatSettings fs = ZUDFormatSettings::New();
  const WideChar mark = AText.find(u'.') != String::npos   ? u'.'
                        : AText.find(u',') != String::npos ? u','
                                                           : fs.DecimalSeparator;
  size_t end = AText.find(mark);
  const size_t exponent = AText.find_first_of(u"Ee");
  // When no mark was found, end is npos, the largest size_t, so any exponent position is smaller
  // and wins.
  if (exponent < end) end = exponent;
  if (end == String::npos) end = AText.size();
  size_t begin = 0;
  String sign;
  if (!AText.empty() && (AText[0] == u'+' || AText[0] == u'-')) {
    sign = AText.substr(0, 1);
    begin = 1;
  }
  if (end < begin) end = begin;
  String result = AText.substr(end);
  int digits = 0;
  for (size_t i = end; i > begin; --i) {
    result.insert(result.begin(), AText[i - 1]);
    // Digits are counted from the right, and i - 1 > begin prevents a separator before the first
    // one: with a comma as separator, "-123456.5" gives "-123,456.5", not "-,123,456.5".
    if (++digits % 3 == 0 && i - 1 > begin && fs.ThousandSeparator != 0) result.insert(result.begin(), fs.ThousandSeparator);
  }
  return sign + result;
}

bool TextToFloatWithSeparator(const String& AText, double& AValue, const WideChar* ADecimalSeparator) {
  const WideChar separator = ADecimalSeparator ? *ADecimalSeparator : ZUDFormatSettings::New().DecimalSeparator;
  // Checks characters only, not their order: "1-2" and the empty text get through here and are
  // left to TextToFloat.
  for (WideChar c : AText)
    if (!(c == u'+' || c == u'-' || (c >= u'0' && c <= u'9') || c == u'E' || c == u'e' || c == separator)) return false;
  // A longer text is refused rather than read cut short.
  if (AText.size() > 127) return false;
  // Parsing goes into a local so that a failed conversion cannot disturb AValue.
  double value = 0;
  if (!ZUDFloat::TextToFloat(AText.c_str(), value, TFloatValue::fvExtended, StringView(&separator, 1))) return false;
  AValue = value;
  return true;
}

bool IsNumeric(StringView AText) { return ZUDStringConvert::IsNumeric(AText); }

bool IsSameText(StringView A, StringView B) { return SameText(A, B); }

String RemoveQuotedText(const String& AText) {
  String result;
  bool quoted = false;
  for (WideChar c : AText) {
    // Each quote flips the state and is itself dropped, so a"b"c becomes ac.
    if (c == u'"')
      quoted = !quoted;
    else if (!quoted)
      result += c;
  }
  return result;
}

String BoolToYesNoText(bool AValue) { return AValue ? u"Áno" : u"Nie"; }

// The modulo keeps the shift below 32, as a longer one would be undefined: N = 33 gives 2.
Integer BitValue(Integer N) { return N > 0 ? static_cast<Integer>(1u << (N % 32)) : 1; }

void FillStringsWithIndexes(const std::vector<String>& AItems, TStrings* AStrings, TStrings* AValues) {
  if (AStrings) AStrings->Clear();
  if (AValues) AValues->Clear();
  for (size_t i = 0; i < AItems.size(); ++i) {
    if (AStrings) AStrings->Add(AItems[i]);
    if (AValues) AValues->Add(IntToStr(static_cast<Integer>(i)));
  }
}
