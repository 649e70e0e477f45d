/*
 * Turns doubles into text and text back into doubles. On the way out a value becomes a string of
 * decimal digits with an exponent, is rounded on those digits, and is then laid out in a named
 * format or by a pattern. Rounding comes before layout because a carry can lengthen the whole part
 * and a small value can become zero, which changes the form and the sign. On the way in the text
 * is checked and rewritten with a point as separator before the C library converts it. Separators
 * and currency layouts come from the settings passed along.
 */
#include "platform/runtime/FormatFloat.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

// ---------------------------------------------------------------------------
// Float texts

namespace {

using TDecimal = TFloatDecimal;

// Prints |v| in scientific form and picks out the digits: 1234.5 prints as 1.23450000000000e+03
// and gives "12345" with exponent 4. The text functions below sort out infinities and NaN first,
// since those print without digits.
TDecimal ToDecimal(double v, int significant = 15) {
  TDecimal d;
  // Negative zero counts as plain zero, so it gets no minus.
  d.negative = std::signbit(v) && v != 0;
  v = std::fabs(v);
  if (v == 0) return d;
  char buf[64];
  // %e puts one digit before the point, so one less than `significant` is asked for after it.
  std::snprintf(buf, sizeof buf, "%.*e", significant - 1, v);
  // buf: d.ddddde[+-]xx
  std::string s(buf);
  size_t e = s.find('e');
  std::string mant = s.substr(0, e);
  int exp = std::atoi(s.c_str() + e + 1);
  // Picking digits alone skips the point, whichever character the C locale uses for it.
  for (char c : mant)
    if (c >= '0' && c <= '9') d.digits.push_back(c);
  // The printed form is d.ddd and the stored one 0.dddd, so the exponent is one higher.
  d.exponent = exp + 1;
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// Rounds half away from zero so that `keep` digits remain (keep may be <= 0).
void RoundDecimal(TDecimal& d, int keep) {
  // The whole value lies below a tenth of the last kept place, so it rounds to zero: 0.04 without
  // decimals has exponent -1 and keep -1.
  if (keep < 0) {
    d.digits.clear();
    return;
  }
  if (static_cast<int>(d.digits.size()) <= keep) return;
  // The first dropped digit decides alone. It is a decimal digit, not a binary remainder: 2.675 is
  // held as slightly less, but its 15 digits are "2675", so two places give 2.68.
  bool up = d.digits[keep] >= '5';
  d.digits.resize(keep);
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') {
      d.digits[i] = '0';
      --i;
    }
    // All kept digits were 9: "996" with keep 2 has become "00", turns into "100" with the
    // exponent raised, and is cut back to "10".
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      d.exponent += 1;
      d.digits.pop_back();
      // With keep 0 the pop removed the carried 1 itself, so it is put back: 0.6 as a whole number
      // becomes "1" with exponent 1.
      if (keep == 0) d.digits = "1";
    } else {
      d.digits[i]++;
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
}

// Places outside the stored digits read as zero. This restores dropped trailing zeros and, through
// negative indexes, the zeros between the point and the first digit.
char16_t DigitAt(const TDecimal& d, int i) {
  return (i >= 0 && i < static_cast<int>(d.digits.size())) ? char16_t(d.digits[i]) : u'0';
}

String GroupThousands(const String& intPart, char16_t sep) {
  if (sep == 0) return intPart;
  String r;
  int n = static_cast<int>(intPart.size());
  for (int i = 0; i < n; ++i) {
    // Counts from the right end, so "1234567" gets separators before indexes 1 and 4.
    if (i > 0 && (n - i) % 3 == 0) r.push_back(sep);
    r.push_back(intPart[i]);
  }
  return r;
}

// Fixed text of |v| with `decimals` places and at most `significant` significant digits,
// grouped when asked; sets `negative` when the text is of a value below zero.
String FixedBody(double v, int decimals, bool group, const TFormatSettings& fs, bool& negative,
                 int significant = 15) {
  TDecimal d = ToDecimal(v);
  // The exponent is the number of whole digits, so 1234.567 with 2 places keeps 4 + 2 = 6 digits
  // and gives 1234.57.
  RoundDecimal(d, std::min(significant, d.exponent + decimals));
  // Taken after rounding, so -0.004 with two places becomes 0.00 without a sign.
  negative = d.negative && !d.digits.empty();
  String ip;
  if (d.exponent <= 0 || d.digits.empty()) ip = u"0";
  else
    for (int i = 0; i < d.exponent; ++i) ip.push_back(DigitAt(d, i));
  if (group) ip = GroupThousands(ip, fs.ThousandSeparator);
  if (decimals > 0) {
    ip.push_back(fs.DecimalSeparator);
    // For 0.05 the exponent is -1, so the first place reads index -1, a zero, and the second reads
    // the 5.
    for (int i = 0; i < decimals; ++i) ip.push_back(d.digits.empty() ? u'0' : DigitAt(d, d.exponent + i));
  }
  return ip;
}

String ExponentBody(const TDecimal& d, int precision, int minExpDigits, bool plusSign, const TFormatSettings& fs,
                    bool trimZeros) {
  String r;
  r.push_back(d.digits.empty() ? u'0' : DigitAt(d, 0));
  String frac;
  // 1200 at precision 4 has the digits "12" and gives the fraction "200", which trimming shortens
  // to "2".
  for (int i = 1; i < precision; ++i) frac.push_back(DigitAt(d, i));
  if (trimZeros)
    while (!frac.empty() && frac.back() == u'0') frac.pop_back();
  if (!frac.empty()) {
    r.push_back(fs.DecimalSeparator);
    r += frac;
  }
  // One digit stands before the separator here, against none in the stored form, so the exponent
  // drops by one.
  int e = d.digits.empty() ? 0 : d.exponent - 1;
  r.push_back(u'E');
  if (e < 0) r.push_back(u'-');
  else if (plusSign) r.push_back(u'+');
  String es = UIntToStr(static_cast<uint64_t>(std::abs(e)));
  while (static_cast<int>(es.size()) < minExpDigits) es.insert(es.begin(), u'0');
  return r + es;
}

String SpecialFloat(double v) {
  if (std::isnan(v)) return u"NAN";
  return v < 0 ? u"-INF" : u"INF";
}

String GeneralText(double v, int precision, int digits, const TFormatSettings& fs) {
  if (!std::isfinite(v)) return SpecialFloat(v);
  if (precision <= 0 || precision > 15) precision = 15;
  TDecimal d = ToDecimal(v);
  RoundDecimal(d, precision);
  if (d.digits.empty()) return u"0";
  String r = d.negative ? u"-" : u"";
  // Tested after rounding. At precision 15, 0.0001 (exponent -3) stays plain, 0.00001 becomes
  // 1E-5, and a one with fifteen zeros (exponent 16) becomes 1E15.
  if (d.exponent > precision || d.exponent < -3) {
    return r + ExponentBody(d, precision, digits, false, fs, true);
  }
  if (d.exponent <= 0) {
    r += u"0";
    r.push_back(fs.DecimalSeparator);
    // An exponent of -2 stands for two zeros after the separator, as in 0.00123.
    for (int i = d.exponent; i < 0; ++i) r.push_back(u'0');
    for (char c : d.digits) r.push_back(char16_t(c));
    return r;
  }
  // DigitAt fills in the zeros dropped from the digits: 1200 is stored as "12" with exponent 4.
  for (int i = 0; i < d.exponent; ++i) r.push_back(DigitAt(d, i));
  if (static_cast<int>(d.digits.size()) > d.exponent) {
    r.push_back(fs.DecimalSeparator);
    for (size_t i = d.exponent; i < d.digits.size(); ++i) r.push_back(char16_t(d.digits[i]));
  }
  return r;
}

String CurrencyText(double v, int decimals, const TFormatSettings& fs) {
  bool neg = false;
  String body = FixedBody(v, decimals, true, fs, neg);
  const String& c = fs.CurrencyString;
  // A negative amount that rounds to zero also lands here and takes a positive layout.
  if (!neg) {
    switch (fs.CurrencyFormat) {
      case 0: return c + body;
      case 1: return body + c;
      case 2: return c + u" " + body;
      // Any other format number shares this layout; the negative table ends the same way.
      default: return body + u" " + c;
    }
  }
  switch (fs.NegCurrFormat) {
    case 0: return u"(" + c + body + u")";
    case 1: return u"-" + c + body;
    case 2: return c + u"-" + body;
    case 3: return c + body + u"-";
    case 4: return u"(" + body + c + u")";
    case 5: return u"-" + body + c;
    case 6: return body + u"-" + c;
    case 7: return body + c + u"-";
    case 8: return u"-" + body + u" " + c;
    case 9: return u"-" + c + u" " + body;
    case 10: return body + u" " + c + u"-";
    case 11: return c + u" " + body + u"-";
    case 12: return c + u" -" + body;
    case 13: return body + u"- " + c;
    case 14: return u"(" + c + u" " + body + u")";
    default: return u"(" + body + u" " + c + u")";
  }
}

}  // namespace

TFloatDecimal FloatToDecimal(double v, int significant) { return ToDecimal(v, significant); }
void RoundFloatDecimal(TFloatDecimal& d, int keep) { RoundDecimal(d, keep); }

String FloatToStrF(double v, TFloatFormat format, int precision, int digits, const TFormatSettings& fs) {
  if (!std::isfinite(v)) return SpecialFloat(v);
  switch (format) {
    case TFloatFormat::ffGeneral: return GeneralText(v, precision, digits, fs);
    case TFloatFormat::ffExponent: {
      if (precision <= 0) precision = 1;
      // 17 digits are enough to tell any two doubles apart; they are fetched only when more than
      // 15 are asked for, so that ordinary precisions do not show binary noise.
      TDecimal d = ToDecimal(v, precision > 15 ? 17 : 15);
      RoundDecimal(d, precision);
      String r = d.negative && !d.digits.empty() ? u"-" : u"";
      // `digits` is the least width of the exponent here: 1234.5 with precision 4 and digits 2
      // gives 1.235E+03.
      return r + ExponentBody(d, precision, digits, true, fs, false);
    }
    case TFloatFormat::ffFixed:
    case TFloatFormat::ffNumber: {
      // The value keeps `precision` significant digits (a double has no more than 15
      // that mean anything); a whole part longer than the precision is written as the
      // general text.
      if (precision < 1) precision = 1;
      const int significant = std::min(precision, 15);
      TDecimal d = ToDecimal(v);
      RoundDecimal(d, significant);
      // The test needs the rounded exponent: 999.6 at precision 3 rounds to 1000, whose four whole
      // digits no longer fit, and comes out as 1E3.
      if (d.exponent > precision) return GeneralText(v, precision, 0, fs);
      bool neg = false;
      // FixedBody starts again from `v`, because rounding `d` a second time could carry twice:
      // 1.246 at precision 3 with one place would go to 1.25 and then 1.3 instead of 1.2.
      String body =
          FixedBody(v, digits < 0 ? 0 : digits, format == TFloatFormat::ffNumber, fs, neg, significant);
      return neg ? u"-" + body : body;
    }
    case TFloatFormat::ffCurrency: return CurrencyText(v, digits < 0 ? 0 : digits, fs);
  }
  // Reached only with a value outside the enumeration.
  return String();
}

String FloatToStrF(double v, TFloatFormat format, int precision, int digits) {
  return FloatToStrF(v, format, precision, digits, FormatSettings());
}

String FloatToStr(double v, const TFormatSettings& fs) { return GeneralText(v, 15, 0, fs); }
String FloatToStr(double v) { return FloatToStr(v, FormatSettings()); }
// ---------------------------------------------------------------------------
// Pattern formatting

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
      // A third separator ends the scan, and the rest of the pattern is ignored.
      if (sections.size() == 3) break;
      sections.emplace_back();
      continue;
    }
    // Quote marks stay in the section text, because ScanShape and ApplySection look for them
    // again.
    sections.back().push_back(c);
  }
  return sections;
}

// Without a sign after it an E is plain text, so a word such as "EUR" in a pattern does not switch
// to the scientific form.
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
      // An unclosed quote hides the rest of the section. ApplySection skips in the same way, which
      // keeps the counts here in step with what it writes.
      i = close == String::npos ? s.size() : close;
    } else if (shape.scientific) {
      // Zeros after the exponent mark set its width and must not count as placeholders.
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
      // In "#0##" the leftmost zero has index 1 of 4, giving 3: the last three whole places are
      // written even for a small value.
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
  // Index of the first fraction digit. It is negative for values below 0.1, where DigitOf supplies
  // the zeros.
  const int fracStart = shape.scientific ? shape.intCount : d.exponent;
  // Fraction digits written: up to the last "0" or the last non-zero digit.
  int lastFrac = shape.lastFracZero;
  // For "0.0##" the search runs from place 3 down to 2: 1.25 stops at 2 and shows both places,
  // while 1.5 finds nothing and keeps the one required place.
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
    // A position past the whole digits gives a negative index and so a padding zero: 5 in "000" is
    // written 005.
    out.push_back(DigitOf(d, wholeCount - position));
    // Grouping goes by the distance from the point, so padding zeros are grouped too: 5 in "0,000"
    // gives four digits with a separator after the first.
    if (shape.grouping && position > 1 && (position - 1) % 3 == 0 && fs.ThousandSeparator)
      out.push_back(fs.ThousandSeparator);
  };
  auto emitLeading = [&] {  // whole digits beyond the placeholders
    // Runs once, at the first placeholder, point or exponent, whichever comes first. For 1234 in
    // "0-00" it writes the 1, and the placeholders then add 2-34, giving 12-34.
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
      // A "#" left of the value's first digit writes nothing unless a "0" stands at or before it.
      if (position <= wholeCount || position <= shape.maxIntZero) emitWhole(position);
    } else if ((c == u'0' || c == u'#') && afterPoint) {
      ++fracSeen;
      if (fracSeen <= lastFrac) out.push_back(DigitOf(d, fracStart + fracSeen - 1));
    } else if (c == u'.' && !afterPoint) {
      emitLeading();
      afterPoint = true;
      // With no fraction digit to follow, the separator is left out: 5 in "0.##" is just 5.
      if (lastFrac > 0) out.push_back(fs.DecimalSeparator);
    } else if (c == u',') {
      // grouping only; the comma itself is not written
    } else if (shape.scientific && IsExponentAt(s, i)) {
      emitLeading();
      // From here on placeholders, points and commas are ordinary text; quotes still work.
      exponentDone = true;
      out.push_back(c);
      if (sciExponent < 0) out.push_back(u'-');
      else if (s[i + 1] == u'+') out.push_back(u'+');
      ++i;
      // Counts up to four zeros as the least exponent width; a fifth would be copied as text.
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
    // 1234.5 in "00.0E+0" keeps 2 + 1 digits, "123", and the exponent becomes 4 - 2 = 2: 12.3E+2.
    // It is computed after rounding, since a carry raises it.
    RoundFloatDecimal(d, std::max(shape.intCount + shape.fracCount, 1));
    if (!d.digits.empty()) sciExponent = d.exponent - shape.intCount;
  } else {
    // The count may be zero or negative for small values, which the rounding handles: 0.5 in "0"
    // keeps 0 digits and still becomes 1.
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
    // The zero section may have other placeholders than the one used for rounding.
    shape = ScanShape(sections[index]);
    d = TFloatDecimal();
    return ApplySection(sections[index], shape, d, 0, fs);
  }
  String body = ApplySection(sections[index], shape, d, sciExponent, fs);
  // A negative section brings its own sign text, so the minus is added only when the positive
  // section stands in for it.
  return (negative && index == 0) ? u"-" + body : body;
}

String FormatFloat(StringView pattern, double value) { return FormatFloat(pattern, value, FormatSettings()); }

// ---------------------------------------------------------------------------
// Text to float

namespace {

// The text as the C library reads it: blanks (control characters and spaces) around
// dropped, an optional sign, digits with at most one decimal separator of `fs` (written
// as "."), and an optional exponent "e"/"E" with an optional sign and at least one
// digit. Empty for text that is no number.
std::string NumberText(StringView s, const TFormatSettings& fs) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  if (b == e) return std::string();
  std::string ascii;
  bool seenSep = false, seenDigit = false, seenExp = false;
  for (size_t i = b; i < e; ++i) {
    char16_t c = s[i];
    if (c >= u'0' && c <= u'9') {
      ascii.push_back(char(c));
      seenDigit = true;
    } else if (c == fs.DecimalSeparator && !seenSep && !seenExp) {
      ascii.push_back('.');
      seenSep = true;
    } else if ((c == u'e' || c == u'E') && seenDigit && !seenExp) {
      ascii.push_back('e');
      seenExp = true;
      if (i + 1 < e && (s[i + 1] == u'+' || s[i + 1] == u'-')) ascii.push_back(char(s[++i]));
      // Catches "1e" and "1e+"; any non-digit after the sign is refused in the next round of the
      // loop.
      if (i + 1 >= e) return std::string();
    } else if ((c == u'+' || c == u'-') && i == b) {
      ascii.push_back(char(c));
    } else {
      return std::string();
    }
  }
  // Refuses a lone sign or separator.
  if (!seenDigit) return std::string();
  return ascii;
}

// The number text of NumberText in ten-thousandths: the decimal point moved four places
// to the right, so the scaling is exact ("0.00025" gives "0002.5").
std::string TenThousandths(const std::string& number) {
  size_t mantissaEnd = number.find('e');
  if (mantissaEnd == std::string::npos) mantissaEnd = number.size();
  std::string whole = number.substr(0, mantissaEnd), fraction;
  size_t point = whole.find('.');
  if (point != std::string::npos) {
    fraction = whole.substr(point + 1);
    whole.resize(point);
  }
  // Padding guarantees four digits to move across the point: "1.5e3" becomes "15000.e3".
  if (fraction.size() < 4) fraction.append(4 - fraction.size(), '0');
  return whole + fraction.substr(0, 4) + '.' + fraction.substr(4) + number.substr(mantissaEnd);
}

}  // namespace

bool TryStrToFloat(StringView s, double& out, const TFormatSettings& fs) {
  const std::string ascii = NumberText(s, fs);
  if (ascii.empty()) return false;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(ascii.c_str(), &end);
  // A conversion that stops early means the text as a whole is no number.
  if (end != ascii.c_str() + ascii.size()) return false;
  // Overflow arrives as infinity and is refused; a value too small for a double arrives as zero or
  // nearly so and is accepted.
  if (!std::isfinite(v)) return false;
  out = v;
  return true;
}

bool TryStrToFloat(StringView s, double& out) { return TryStrToFloat(s, out, FormatSettings()); }

double StrToFloat(StringView s, const TFormatSettings& fs) {
  double v;
  if (!TryStrToFloat(s, v, fs)) throw EConvertError(u"'" + String(s) + u"' is not a valid floating point value");
  return v;
}

double StrToFloat(StringView s) { return StrToFloat(s, FormatSettings()); }

double StrToFloatDef(StringView s, double def) {
  double v;
  return TryStrToFloat(s, v) ? v : def;
}

bool TextToFloat(const char16_t* buffer, double& value, TFloatValue valueType, const TFormatSettings& fs) {
  if (!buffer) return false;
  if (valueType == TFloatValue::fvExtended) return TryStrToFloat(StringView(buffer), value, fs);
  // A currency is a 64-bit count of ten-thousandths, rounded half to even from the exact
  // decimal text (the wider long double holds every count exactly).
  const std::string number = NumberText(StringView(buffer), fs);
  if (number.empty()) return false;
  const std::string scaledText = TenThousandths(number);
  char* end = nullptr;
  long double scaled = std::strtold(scaledText.c_str(), &end);
  if (end != scaledText.c_str() + scaledText.size() || !std::isfinite(scaled)) return false;
  // floor goes down for negatives too, so `rest` lies in [0, 1): -2.5 gives -3 and 0.5, and the
  // odd -3 moves up to the even -2.
  long double count = std::floor(scaled);
  const long double rest = scaled - count;
  if (rest > 0.5L || (rest == 0.5L && std::fmod(count, 2.0L) != 0)) count += 1;
  // Must precede the cast, because converting an out-of-range value to int64_t is undefined.
  if (count < -9223372036854775808.0L || count > 9223372036854775807.0L) return false;
  value = static_cast<double>(static_cast<int64_t>(count)) / 10000.0;
  return true;
}
