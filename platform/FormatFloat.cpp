#include "platform/FormatFloat.h"

#include <cmath>
#include <vector>

namespace {

// Splits the pattern at ";" outside quotes; at most three sections count.
std::vector<String> SplitSections(StringView pattern) {
  std::vector<String> sections(1);
  char16_t quote = 0;
  for (char16_t c : pattern) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == u'\'' || c == u'"') {
      quote = c;
    } else if (c == u';') {
      if (sections.size() == 3) break;
      sections.emplace_back();
      continue;
    }
    sections.back().push_back(c);
  }
  return sections;
}

bool IsExponentAt(const String& s, size_t i) {
  return (s[i] == u'E' || s[i] == u'e') && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-');
}

// What a section asks for: its digit placeholders, grouping and scientific form.
struct TSectionShape {
  int intCount = 0;       // placeholders before the decimal point
  int fracCount = 0;      // placeholders after it
  int maxIntZero = 0;     // position (from the decimal point, 1-based) of the leftmost "0" before it
  int lastFracZero = 0;   // index (1-based) of the last "0" after it
  bool grouping = false;
  bool scientific = false;
};

TSectionShape ScanShape(const String& s) {
  TSectionShape shape;
  bool afterPoint = false;
  std::vector<char16_t> intMarks;
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    if (c == u'\'' || c == u'"') {
      size_t close = s.find(c, i + 1);
      i = close == String::npos ? s.size() : close;
    } else if (shape.scientific) {
      continue;
    } else if (c == u'0' || c == u'#') {
      if (afterPoint) {
        ++shape.fracCount;
        if (c == u'0') shape.lastFracZero = shape.fracCount;
      } else {
        intMarks.push_back(c);
      }
    } else if (c == u'.') {
      afterPoint = true;
    } else if (c == u',') {
      shape.grouping = true;
    } else if (IsExponentAt(s, i)) {
      shape.scientific = true;
    }
  }
  shape.intCount = static_cast<int>(intMarks.size());
  for (int k = 0; k < shape.intCount; ++k)
    if (intMarks[k] == u'0') {
      shape.maxIntZero = shape.intCount - k;
      break;
    }
  return shape;
}

char16_t DigitOf(const TFloatDecimal& d, int i) {
  return (i >= 0 && i < static_cast<int>(d.digits.size())) ? char16_t(d.digits[i]) : u'0';
}

// Writes one section for the already rounded digits `d` (sign handled by the caller).
String ApplySection(const String& s, const TSectionShape& shape, const TFloatDecimal& d, int sciExponent,
                    const TFormatSettings& fs) {
  // Whole digits: in the scientific form exactly as many as there are placeholders.
  const bool zero = d.digits.empty();
  const int wholeCount = shape.scientific ? shape.intCount : (zero ? 0 : std::max(d.exponent, 0));
  const int fracStart = shape.scientific ? shape.intCount : d.exponent;
  // Fraction digits written: up to the last "0" or the last non-zero digit.
  int lastFrac = shape.lastFracZero;
  for (int j = shape.fracCount; j > lastFrac; --j)
    if (DigitOf(d, fracStart + j - 1) != u'0') {
      lastFrac = j;
      break;
    }

  String out;
  bool leadingDone = false;
  int intSeen = 0, fracSeen = 0;
  bool afterPoint = false, exponentDone = false;
  auto emitWhole = [&](int position) {  // position from the decimal point, 1-based
    out.push_back(DigitOf(d, wholeCount - position));
    if (shape.grouping && position > 1 && (position - 1) % 3 == 0 && fs.ThousandSeparator)
      out.push_back(fs.ThousandSeparator);
  };
  auto emitLeading = [&] {  // whole digits beyond the placeholders
    if (leadingDone) return;
    leadingDone = true;
    for (int p = wholeCount; p > shape.intCount; --p) emitWhole(p);
  };
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    if (c == u'\'' || c == u'"') {
      size_t close = s.find(c, i + 1);
      size_t end = close == String::npos ? s.size() : close;
      out.append(s, i + 1, end - i - 1);
      i = end;
    } else if (exponentDone) {
      out.push_back(c);
    } else if ((c == u'0' || c == u'#') && !afterPoint) {
      emitLeading();
      int position = shape.intCount - intSeen++;
      if (position <= wholeCount || position <= shape.maxIntZero) emitWhole(position);
    } else if ((c == u'0' || c == u'#') && afterPoint) {
      ++fracSeen;
      if (fracSeen <= lastFrac) out.push_back(DigitOf(d, fracStart + fracSeen - 1));
    } else if (c == u'.' && !afterPoint) {
      emitLeading();
      afterPoint = true;
      if (lastFrac > 0) out.push_back(fs.DecimalSeparator);
    } else if (c == u',') {
      // grouping only; the comma itself is not written
    } else if (shape.scientific && IsExponentAt(s, i)) {
      emitLeading();
      exponentDone = true;
      out.push_back(c);
      if (sciExponent < 0) out.push_back(u'-');
      else if (s[i + 1] == u'+') out.push_back(u'+');
      ++i;
      int minDigits = 0;
      while (i + 1 < s.size() && s[i + 1] == u'0' && minDigits < 4) ++minDigits, ++i;
      String e = UIntToStr(static_cast<uint64_t>(std::abs(sciExponent)));
      while (static_cast<int>(e.size()) < minDigits) e.insert(e.begin(), u'0');
      out += e;
    } else {
      out.push_back(c);
    }
  }
  return out;  // a section without placeholders writes no digits

}

// Rounds |value| for the shape; gives the digits and, in scientific form, the exponent.
TFloatDecimal RoundForShape(double value, const TSectionShape& shape, int& sciExponent) {
  TFloatDecimal d = FloatToDecimal(value);
  sciExponent = 0;
  if (shape.scientific) {
    RoundFloatDecimal(d, std::max(shape.intCount + shape.fracCount, 1));
    if (!d.digits.empty()) sciExponent = d.exponent - shape.intCount;
  } else {
    RoundFloatDecimal(d, d.exponent + shape.fracCount);
  }
  return d;
}

}  // namespace

String FormatFloat(StringView pattern, double value, const TFormatSettings& fs) {
  if (pattern.empty() || !std::isfinite(value)) return FloatToStr(value, fs);
  std::vector<String> sections = SplitSections(pattern);
  const bool negative = value < 0;
  size_t index = (negative && sections.size() > 1 && !sections[1].empty()) ? 1 : 0;
  TSectionShape shape = ScanShape(sections[index]);
  if (!shape.scientific && FloatToDecimal(value).exponent > 18) return FloatToStr(value, fs);
  int sciExponent = 0;
  TFloatDecimal d = RoundForShape(value, shape, sciExponent);
  if (d.digits.empty()) {
    // Rounded to zero: the zero section, else the positive one, never with a sign.
    index = (sections.size() > 2 && !sections[2].empty()) ? 2 : 0;
    shape = ScanShape(sections[index]);
    d = TFloatDecimal();
    return ApplySection(sections[index], shape, d, 0, fs);
  }
  String body = ApplySection(sections[index], shape, d, sciExponent, fs);
  return (negative && index == 0) ? u"-" + body : body;
}

String FormatFloat(StringView pattern, double value) { return FormatFloat(pattern, value, FormatSettings()); }

bool TextToFloat(const char16_t* buffer, double& value, TFloatValue valueType, const TFormatSettings& fs) {
  if (!buffer) return false;
  double v;
  if (!TryStrToFloat(StringView(buffer), v, fs)) return false;
  if (valueType == TFloatValue::fvCurrency) {
    // A currency is a 64-bit count of ten-thousandths.
    double scaled = std::nearbyint(v * 10000.0);
    if (!(std::fabs(scaled) < 9.2233720368547758e18)) return false;
    v = scaled / 10000.0;
  }
  value = v;
  return true;
}
