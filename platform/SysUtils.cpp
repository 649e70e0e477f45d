/*
 * Turns text and values into each other: UTF-8 and UTF-16, integers, floating point numbers and
 * Format patterns, plus the texts of exceptions. Floating point output takes one path: ToDecimal
 * yields decimal digits and an exponent, RoundDecimal shortens them, and the body builders lay
 * them out for FloatToStrF, which Format also calls. Parsing rests on the Try functions, which
 * report failure by returning false; the StrTo functions raise EConvertError on it, and the Def
 * ones return a fallback. Calls without explicit settings use the one shared object behind
 * FormatSettings(), so changing it affects them all.
 */
#include "platform/SysUtils.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

// ---------------------------------------------------------------------------
// UTF-8 <-> UTF-16

String Utf8ToString(std::string_view in) {
  String out;
  // Enough for any input: one to three bytes give one UTF-16 unit and four bytes give two.
  out.reserve(in.size());
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  size_t n = in.size(), i = 0;
  while (i < n) {
    unsigned c = p[i];
    if (c < 0x80) {
      out.push_back(char16_t(c));
      ++i;
      continue;
    }
    // The lead byte sets the length, its own payload bits and the smallest code point that length
    // may carry. E2 82 AC builds 2, then 82, then 20AC (hex). A stray continuation byte matches no
    // case and keeps len 0.
    int len = 0;
    uint32_t cp = 0, minv = 0;
    if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F, minv = 0x80;
    else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F, minv = 0x800;
    else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07, minv = 0x10000;
    // The length test comes first, so the loop below does not read past the end of a cut-off
    // sequence.
    bool ok = len > 0 && i + len <= n;
    for (int k = 1; ok && k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // Refuses overlong forms such as C0 80, which decodes to 0 and is below minv, as well as
    // surrogates and values above the Unicode range.
    if (ok && (cp < minv || cp > 0x10FFFF || IsSurrogate(cp))) ok = false;
    if (!ok) {
      out.push_back(u'\uFFFD');
      // Skips just one byte, so that a valid character after a broken start is not lost: E2 82 41
      // gives two replacement characters and then "A".
      ++i;
      continue;
    }
    AppendUtf16(out, cp);
    i += len;
  }
  return out;
}

UTF8String StringToUtf8(StringView s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t cp = s[i];
    // A pair uses up two units: D83D DE00 becomes code point 1F600 and is written as F0 9F 98 80.
    // A surrogate without its partner becomes U+FFFD.
    if (IsSurrogatePairAt(s, i)) {
      cp = CodePointOfPair(s[i], s[i + 1]);
      ++i;
    } else if (IsSurrogate(cp)) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(char(cp));
    } else if (cp < 0x800) {
      out.push_back(char(0xC0 | (cp >> 6)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(char(0xE0 | (cp >> 12)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(char(0xF0 | (cp >> 18)));
      out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

String AsciiToString(std::string_view s) {
  String r(s.size(), u'\0');
  // Going through unsigned char keeps bytes from 80 hex up positive: E9 becomes U+00E9, not FFE9,
  // where char is signed.
  for (size_t i = 0; i < s.size(); ++i) r[i] = char16_t(static_cast<unsigned char>(s[i]));
  return r;
}

// ---------------------------------------------------------------------------
// Exceptions

const char* Exception::what() const noexcept {
  // The converted text is kept in fWhat, because the returned pointer must outlive this call. The
  // conversion may throw, which a noexcept function must not let out.
  try {
    if (fWhat.empty()) fWhat = StringToUtf8(fMessage);
    return fWhat.c_str();
  } catch (...) {
    return "Exception";
  }
}

String Exception::SafeFormat(const String& pattern, std::initializer_list<TVarRec> args) {
  try {
    // If the pattern and arguments do not fit, the raw pattern becomes the message, so building an
    // error text does not raise a different error.
    return Format(pattern, args);
  } catch (const Exception&) {
    return pattern;
  }
}

void RaiseLastOSError(int err) { RaiseLastOSError(err, String()); }

void RaiseLastOSError(int err, const String& context) {
  // Zero means "use errno". It is read first, before the calls below can change it; when it is
  // zero too, the general text is used.
  if (err == 0) err = errno;
  String text;
  if (err != 0) {
    char buf[256];
    // The GNU strerror_r returns the address of the text, which need not be buf, so only msg may
    // be read.
    const char* msg = strerror_r(err, buf, sizeof buf);
    text = Format(u"System Error.  Code: %d.\r\n%s", {err, Utf8ToString(msg)});
  } else {
    text = u"A call to an OS function failed";
  }
  if (!context.empty()) text = context + u": " + text;
  EOSError e(text);
  e.ErrorCode = static_cast<uint32_t>(err);
  throw e;
}

void AssertFailed(const String& msg, const char* file, int line) {
  String m = msg.empty() ? String(u"Assertion failure") : msg;
  throw EAssertionFailed(Format(u"%s (%s, line %d)", {m, Utf8ToString(file ? file : ""), line}));
}

// ---------------------------------------------------------------------------
// TVarRec

String TVarRec::ToDisplayString() const {
  // Each std::get must name the type stored for that kind, or it throws: both signed kinds are
  // held as int64_t, and currency is held as a double.
  switch (kind) {
    case vtInteger:
    case vtInt64: return IntToStr(std::get<int64_t>(value));
    case vtUInt64: return UIntToStr(std::get<uint64_t>(value));
    case vtExtended:
    case vtCurrency: return FloatToStr(std::get<double>(value));
    case vtBoolean: return std::get<bool>(value) ? u"True" : u"False";
    case vtChar: return String(1, std::get<char16_t>(value));
    case vtString: return std::get<String>(value);
    case vtPointer:
    case vtObject: return IntToHex(reinterpret_cast<uintptr_t>(std::get<const void*>(value)), 16);
  }
  return String();
}

// ---------------------------------------------------------------------------
// Format settings

TFormatSettings TFormatSettings::Slovak() {
  // Only the names are filled in; the other fields keep the defaults of TFormatSettings. Day names
  // start with Sunday at index 0.
  TFormatSettings fs;
  const char16_t* shortMonths[12] = {u"I",    u"II",  u"III", u"IV", u"V",   u"VI",
                                     u"VII",  u"VIII", u"IX", u"X",  u"XI",  u"XII"};
  const char16_t* longMonths[12] = {u"január", u"február", u"marec",     u"apríl",   u"máj",      u"jún",
                                    u"júl",    u"august",  u"september", u"október", u"november", u"december"};
  const char16_t* shortDays[7] = {u"ne", u"po", u"ut", u"st", u"št", u"pi", u"so"};
  const char16_t* longDays[7] = {u"nedeľa", u"pondelok", u"utorok", u"streda", u"štvrtok", u"piatok", u"sobota"};
  for (int i = 0; i < 12; ++i) {
    fs.ShortMonthNames[i] = shortMonths[i];
    fs.LongMonthNames[i] = longMonths[i];
  }
  for (int i = 0; i < 7; ++i) {
    fs.ShortDayNames[i] = shortDays[i];
    fs.LongDayNames[i] = longDays[i];
  }
  return fs;
}

TFormatSettings TFormatSettings::Invariant() {
  TFormatSettings fs;
  // Format 0 puts the symbol right before the number, and negative format 0 adds parentheses: with
  // two decimals -1234.5 gives (¤1,234.50).
  fs.CurrencyFormat = 0;
  fs.NegCurrFormat = 0;
  fs.ThousandSeparator = u',';
  fs.DecimalSeparator = u'.';
  fs.DateSeparator = u'/';
  fs.CurrencyString = u"\u00A4";
  fs.ShortDateFormat = u"MM/dd/yyyy";
  fs.LongDateFormat = u"dddd, dd MMMMM yyyy HH:mm:ss";
  fs.ShortTimeFormat = u"HH:mm";
  fs.LongTimeFormat = u"HH:mm:ss";
  const char16_t* sm[12] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                            u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
  const char16_t* lm[12] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                            u"July",    u"August",   u"September", u"October", u"November", u"December"};
  const char16_t* sd[7] = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
  const char16_t* ld[7] = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
  for (int i = 0; i < 12; ++i) fs.ShortMonthNames[i] = sm[i], fs.LongMonthNames[i] = lm[i];
  for (int i = 0; i < 7; ++i) fs.ShortDayNames[i] = sd[i], fs.LongDayNames[i] = ld[i];
  return fs;
}

TFormatSettings& FormatSettings() {
  // Built on the first call and returned by reference, so a change made through it lasts for later
  // calls.
  static TFormatSettings fs = TFormatSettings::Slovak();
  return fs;
}

// ---------------------------------------------------------------------------
// Float texts

namespace {

using TDecimal = TFloatDecimal;

TDecimal ToDecimal(double v, int significant = 15) {
  // The result stands for 0.DIGITS times ten to the exponent, without trailing zeros: 1234.5 gives
  // "12345" and 4. Zero has no digits and no sign. Expects a finite v.
  TDecimal d;
  d.negative = std::signbit(v) && v != 0;
  v = std::fabs(v);
  if (v == 0) return d;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", significant - 1, v);
  // buf: d.ddddde[+-]xx
  std::string s(buf);
  size_t e = s.find('e');
  std::string mant = s.substr(0, e);
  int exp = std::atoi(s.c_str() + e + 1);
  for (char c : mant)
    if (c >= '0' && c <= '9') d.digits.push_back(c);
  // The printed form has one digit before the point, the stored form none, hence the extra one.
  d.exponent = exp + 1;
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// Rounds half away from zero so that `keep` digits remain (keep may be <= 0).
void RoundDecimal(TDecimal& d, int keep) {
  // A negative keep means that the value lies below a tenth of the last kept place, so it rounds
  // to zero: 0.004 to one decimal has exponent -2 and keep -1.
  if (keep < 0) {
    d.digits.clear();
    return;
  }
  if (static_cast<int>(d.digits.size()) <= keep) return;
  // Decides on the decimal digits, not on the binary value: 1.005 is held as "1005", so two
  // decimals give 1.01 although the double lies slightly below 1.005.
  bool up = d.digits[keep] >= '5';
  d.digits.resize(keep);
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') {
      d.digits[i] = '0';
      --i;
    }
    // The carry ran off the front: 0.996 with keep 2 goes from "99" to "00" to "100", is cut to
    // "10" and trimmed to "1", with the exponent up from 0 to 1.
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      d.exponent += 1;
      d.digits.pop_back();
      // With keep 0 the pop above removed the only digit, so it is put back: 0.6 to no decimals
      // becomes "1" with exponent 1.
      if (keep == 0) d.digits = "1";
    } else {
      d.digits[i]++;
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
}

char16_t DigitAt(const TDecimal& d, int i) {
  // Places outside the stored digits read as zero, which brings back trimmed trailing zeros and
  // the zeros after the separator in small numbers.
  return (i >= 0 && i < static_cast<int>(d.digits.size())) ? char16_t(d.digits[i]) : u'0';
}

String GroupThousands(const String& intPart, char16_t sep) {
  if (sep == 0) return intPart;
  String r;
  int n = static_cast<int>(intPart.size());
  for (int i = 0; i < n; ++i) {
    // Counts the digits still to come: in "1234567" separators go in where six and three remain,
    // giving 1,234,567 with a comma.
    if (i > 0 && (n - i) % 3 == 0) r.push_back(sep);
    r.push_back(intPart[i]);
  }
  return r;
}

// Fixed text of |v| with `decimals` places, grouped when asked; sets `isZero`.
String FixedBody(double v, int decimals, bool group, const TFormatSettings& fs, bool& negative) {
  TDecimal d = ToDecimal(v);
  // Digits to keep are the whole part plus the decimals: 1234.5678 with two decimals has exponent
  // 4, keeps 6 digits and gives 1234.57.
  RoundDecimal(d, d.exponent + decimals);
  // Taken after rounding, so -0.004 with two decimals is written as 0.00 without a sign.
  negative = d.negative && !d.digits.empty();
  String ip;
  if (d.exponent <= 0 || d.digits.empty()) ip = u"0";
  else
    for (int i = 0; i < d.exponent; ++i) ip.push_back(DigitAt(d, i));
  if (group) ip = GroupThousands(ip, fs.ThousandSeparator);
  if (decimals > 0) {
    ip.push_back(fs.DecimalSeparator);
    // Starts at the first place after the separator: 0.05 has exponent -1, so index -1 gives "0"
    // and index 0 gives "5".
    for (int i = 0; i < decimals; ++i) ip.push_back(d.digits.empty() ? u'0' : DigitAt(d, d.exponent + i));
  }
  return ip;
}

String ExponentBody(const TDecimal& d, int precision, int minExpDigits, bool plusSign, const TFormatSettings& fs,
                    bool trimZeros) {
  // Expects d already rounded to precision digits. For 1234.5, precision 5, three exponent digits
  // and a plus sign it yields 1.2345E+003 with a point as separator.
  String r;
  r.push_back(d.digits.empty() ? u'0' : DigitAt(d, 0));
  String frac;
  for (int i = 1; i < precision; ++i) frac.push_back(DigitAt(d, i));
  if (trimZeros)
    while (!frac.empty() && frac.back() == u'0') frac.pop_back();
  if (!frac.empty()) {
    r.push_back(fs.DecimalSeparator);
    r += frac;
  }
  // One digit stands before the separator, so the written power is one less than the stored
  // exponent.
  int e = d.digits.empty() ? 0 : d.exponent - 1;
  r.push_back(u'E');
  if (e < 0) r.push_back(u'-');
  else if (plusSign) r.push_back(u'+');
  String es = UIntToStr(static_cast<uint64_t>(std::abs(e)));
  while (static_cast<int>(es.size()) < minExpDigits) es.insert(es.begin(), u'0');
  return r + es;
}

String SpecialFloat(double v) {
  // Only for values that are not finite: any other value above zero would come out as INF.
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
  // Plain notation covers exponents from -3 up to the precision: 0.0001 (exponent -3) stays plain
  // and 0.00001 becomes 1E-5; with precision 15, 1e14 is written out and 1e15 becomes 1E15.
  if (d.exponent > precision || d.exponent < -3) {
    return r + ExponentBody(d, precision, digits, false, fs, true);
  }
  if (d.exponent <= 0) {
    r += u"0";
    r.push_back(fs.DecimalSeparator);
    for (int i = d.exponent; i < 0; ++i) r.push_back(u'0');
    for (char c : d.digits) r.push_back(char16_t(c));
    return r;
  }
  for (int i = 0; i < d.exponent; ++i) r.push_back(DigitAt(d, i));
  if (static_cast<int>(d.digits.size()) > d.exponent) {
    r.push_back(fs.DecimalSeparator);
    for (size_t i = d.exponent; i < d.digits.size(); ++i) r.push_back(char16_t(d.digits[i]));
  }
  return r;
}

String CurrencyText(double v, int decimals, const TFormatSettings& fs) {
  bool neg = false;
  // The body carries no sign; neg picks the table below, where the layout places the minus or the
  // parentheses. Layout numbers not listed take the default branch.
  String body = FixedBody(v, decimals, true, fs, neg);
  const String& c = fs.CurrencyString;
  if (!neg) {
    switch (fs.CurrencyFormat) {
      case 0: return c + body;
      case 1: return body + c;
      case 2: return c + u" " + body;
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
  // The meaning of the two numbers depends on the format: general and exponent take precision as
  // significant digits and digits as the least exponent width, while the others take digits as
  // decimals and ignore precision.
  switch (format) {
    case TFloatFormat::ffGeneral: return GeneralText(v, precision, digits, fs);
    case TFloatFormat::ffExponent: {
      if (precision <= 0) precision = 1;
      // 17 digits are fetched only when more than 15 are asked for, since they show binary noise:
      // 0.1 becomes 0.10000000000000001.
      TDecimal d = ToDecimal(v, precision > 15 ? 17 : 15);
      RoundDecimal(d, precision);
      String r = d.negative && !d.digits.empty() ? u"-" : u"";
      return r + ExponentBody(d, precision, digits, true, fs, false);
    }
    case TFloatFormat::ffFixed:
    case TFloatFormat::ffNumber: {
      bool neg = false;
      String body = FixedBody(v, digits < 0 ? 0 : digits, format == TFloatFormat::ffNumber, fs, neg);
      return neg ? u"-" + body : body;
    }
    case TFloatFormat::ffCurrency: return CurrencyText(v, digits < 0 ? 0 : digits, fs);
  }
  return String();
}

String FloatToStrF(double v, TFloatFormat format, int precision, int digits) {
  return FloatToStrF(v, format, precision, digits, FormatSettings());
}

String FloatToStr(double v, const TFormatSettings& fs) { return GeneralText(v, 15, 0, fs); }
String FloatToStr(double v) { return FloatToStr(v, FormatSettings()); }

// ---------------------------------------------------------------------------
// Format

namespace {

// Must not return: after a failed check Format goes straight on to read the argument as the
// expected type.
[[noreturn]] void InvalidFormat(StringView pattern) {
  throw EConvertError(u"Format '" + String(pattern) + u"' invalid or incompatible with argument");
}
[[noreturn]] void MissingArgument(StringView pattern) {
  throw EConvertError(u"No argument for format '" + String(pattern) + u"'");
}

// The largest width, precision or index a placeholder may ask for, written or taken
// from the arguments with "*": one placeholder never asks for more than this.
constexpr int64_t kMaxFormatNumber = 1000000;

String PadDigits(String digits, int minDigits) {
  if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, minDigits - digits.size(), u'0');
  return digits;
}

}  // namespace

String Format(StringView pattern, const std::vector<TVarRec>& args, const TFormatSettings& fs) {
  String out;
  size_t i = 0, n = pattern.size();
  // One position serves all placeholders: "*" and values both take from it, from left to right.
  // "%*.*f" with 8, 2 and 3.14159 uses all three.
  size_t argIndex = 0;
  auto nextArg = [&]() -> const TVarRec& {
    if (argIndex >= args.size()) MissingArgument(pattern);
    return args[argIndex++];
  };
  while (i < n) {
    char16_t c = pattern[i];
    if (c != u'%') {
      out.push_back(c);
      ++i;
      continue;
    }
    ++i;
    if (i >= n) InvalidFormat(pattern);
    if (pattern[i] == u'%') {
      out.push_back(u'%');
      ++i;
      continue;
    }
    // [index ":"] ["-"] [width] ["." prec] type
    auto readNumber = [&](int& value) -> bool {
      if (i < n && pattern[i] == u'*') {
        const TVarRec& a = nextArg();
        if (a.kind != TVarRec::vtInteger && a.kind != TVarRec::vtInt64) InvalidFormat(pattern);
        int64_t v = std::get<int64_t>(a.value);
        if (v > kMaxFormatNumber) InvalidFormat(pattern);
        value = v < 0 ? -1 : static_cast<int>(v);  // a negative value asks for nothing
        ++i;
        return true;
      }
      bool any = false;
      value = 0;
      while (i < n && pattern[i] >= u'0' && pattern[i] <= u'9') {
        value = value * 10 + (pattern[i] - u'0');
        // Checked after every digit, so value never gets near the limit of int before the test.
        if (value > kMaxFormatNumber) InvalidFormat(pattern);
        ++i;
        any = true;
      }
      return any;
    };
    int num = 0;
    // This number may be an index or a width; only a ":" after it tells which.
    bool hasNum = readNumber(num);
    if (i < n && pattern[i] == u':') {
      if (!hasNum) num = 0;
      // Later placeholders go on from here: "%1:s %s" writes arguments 1 and 2, counted from zero.
      // A negative index from "*" turns into a huge one and raises the missing argument error.
      argIndex = static_cast<size_t>(num);
      ++i;
      hasNum = false;
    }
    bool left = false;
    if (!hasNum && i < n && pattern[i] == u'-') {
      left = true;
      ++i;
    }
    int width = -1;
    if (hasNum) width = num;
    else if (readNumber(num)) width = num;
    int prec = -1;
    if (i < n && pattern[i] == u'.') {
      ++i;
      // A lone "." means precision 0, whereas no "." leaves -1 and lets each type choose its own
      // default.
      if (!readNumber(prec)) prec = 0;
    }
    if (i >= n) InvalidFormat(pattern);
    char16_t type = pattern[i++];
    if (type >= u'A' && type <= u'Z') type = char16_t(type - u'A' + u'a');
    const TVarRec& a = nextArg();
    String text;
    auto isInt = [&] {
      return a.kind == TVarRec::vtInteger || a.kind == TVarRec::vtInt64 || a.kind == TVarRec::vtUInt64;
    };
    auto isFloat = [&] { return a.kind == TVarRec::vtExtended || a.kind == TVarRec::vtCurrency; };
    switch (type) {
      case u'd':
      case u'u': {
        if (!isInt()) InvalidFormat(pattern);
        bool neg = false;
        uint64_t mag;
        if (a.kind == TVarRec::vtUInt64) {
          mag = std::get<uint64_t>(a.value);
        } else {
          int64_t v = std::get<int64_t>(a.value);
          if (type == u'u' && v < 0) {
            // Wraps at the width of the argument's kind: -1 gives 4294967295 as vtInteger and
            // 18446744073709551615 as vtInt64.
            mag = a.kind == TVarRec::vtInteger ? uint64_t(uint32_t(v)) : uint64_t(v);
          } else {
            neg = v < 0;
            // Negating in unsigned arithmetic also holds for the smallest int64_t, whose magnitude
            // does not fit the signed type.
            mag = neg ? uint64_t(0) - uint64_t(v) : uint64_t(v);
          }
        }
        // Zeros are added before the sign, so precision counts digits only: -42 with "%.5d" gives
        // -00042.
        text = PadDigits(UIntToStr(mag), prec);
        if (neg) text.insert(text.begin(), u'-');
        break;
      }
      case u'x': {
        if (!isInt()) InvalidFormat(pattern);
        // A vtInteger is cut to 32 bits first, so -1 gives FFFFFFFF and not sixteen F digits.
        uint64_t v;
        if (a.kind == TVarRec::vtUInt64) v = std::get<uint64_t>(a.value);
        else if (a.kind == TVarRec::vtInteger) v = uint32_t(std::get<int64_t>(a.value));
        else v = uint64_t(std::get<int64_t>(a.value));
        text = PadDigits(IntToHex(v, 1), prec);
        break;
      }
      case u'e':
        if (!isFloat()) InvalidFormat(pattern);
        text = FloatToStrF(std::get<double>(a.value), TFloatFormat::ffExponent, prec < 0 ? 15 : prec, 3, fs);
        break;
      case u'f':
        if (!isFloat()) InvalidFormat(pattern);
        text = FloatToStrF(std::get<double>(a.value), TFloatFormat::ffFixed, 18, prec < 0 ? 2 : prec, fs);
        break;
      case u'g':
        if (!isFloat()) InvalidFormat(pattern);
        // The 3 pads the exponent when the scientific form is used: 1e20 gives 1E020 here but 1E20
        // from FloatToStr.
        text = FloatToStrF(std::get<double>(a.value), TFloatFormat::ffGeneral, prec < 0 ? 15 : prec, 3, fs);
        break;
      case u'n':
        if (!isFloat()) InvalidFormat(pattern);
        text = FloatToStrF(std::get<double>(a.value), TFloatFormat::ffNumber, 18, prec < 0 ? 2 : prec, fs);
        break;
      case u'm':
        if (!isFloat()) InvalidFormat(pattern);
        text = FloatToStrF(std::get<double>(a.value), TFloatFormat::ffCurrency, 18,
                           prec < 0 ? fs.CurrencyDecimals : prec, fs);
        break;
      case u'p':
        if (a.kind != TVarRec::vtPointer && a.kind != TVarRec::vtObject) InvalidFormat(pattern);
        text = IntToHex(reinterpret_cast<uintptr_t>(std::get<const void*>(a.value)), int(sizeof(void*) * 2));
        break;
      case u's':
        if (a.kind == TVarRec::vtString) text = std::get<String>(a.value);
        else if (a.kind == TVarRec::vtChar) text = String(1, std::get<char16_t>(a.value));
        else InvalidFormat(pattern);
        // For text, precision is a maximum length in UTF-16 units: "%.3s" cuts "abcdef" to "abc".
        if (prec >= 0 && static_cast<int>(text.size()) > prec) text.resize(prec);
        break;
      default: InvalidFormat(pattern);
    }
    // Width is a minimum and never cuts. With 42, "%6d" puts four blanks before the number and
    // "%-6d" puts them after it.
    if (width > 0 && static_cast<int>(text.size()) < width) {
      String pad(width - text.size(), u' ');
      text = left ? text + pad : pad + text;
    }
    out += text;
  }
  return out;
}

String Format(StringView pattern, TVarRecs args, const TFormatSettings& fs) {
  return Format(pattern, std::vector<TVarRec>(args), fs);
}

String Format(StringView pattern, TVarRecs args) { return Format(pattern, args, FormatSettings()); }

// ---------------------------------------------------------------------------
// Numbers

String UIntToStr(uint64_t v) {
  // The largest uint64_t has 20 digits, so 24 units suffice. Digits are filled in from the end,
  // and the do loop still writes "0" for zero.
  char16_t buf[24];
  int p = 24;
  do {
    buf[--p] = char16_t(u'0' + v % 10);
    v /= 10;
  } while (v);
  return String(buf + p, buf + 24);
}

String IntToStr(int64_t v) {
  if (v < 0) return u"-" + UIntToStr(uint64_t(0) - uint64_t(v));
  return UIntToStr(uint64_t(v));
}

String IntToHex(uint64_t v, int digits) {
  static const char16_t* hex = u"0123456789ABCDEF";
  String r;
  // digits is only a minimum: 255 with 4 gives 00FF, while a longer value keeps all its digits.
  do {
    r.insert(r.begin(), hex[v & 0xF]);
    v >>= 4;
  } while (v);
  while (static_cast<int>(r.size()) < digits) r.insert(r.begin(), u'0');
  return r;
}

bool TryStrToInt64(StringView s, int64_t& out) {
  // Takes leading blanks, one sign and a "$", "0x" or "x" prefix for hexadecimal; "-$FF" is -255.
  // Anything after the digits, even a blank, makes it fail, and out is then left alone.
  size_t i = 0, n = s.size();
  while (i < n && s[i] == u' ') ++i;
  bool neg = false;
  if (i < n && (s[i] == u'-' || s[i] == u'+')) neg = s[i++] == u'-';
  int base = 10;
  if (i < n && s[i] == u'$') base = 16, ++i;
  else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) base = 16, i += 2;
  else if (i < n && (s[i] == u'x' || s[i] == u'X')) base = 16, ++i;
  // Empty text, or a sign or prefix with nothing behind it, is not a number.
  if (i >= n) return false;
  uint64_t v = 0;
  for (; i < n; ++i) {
    char16_t c = s[i];
    int d;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F') d = c - u'A' + 10;
    else return false;
    // Tests before multiplying, since unsigned overflow would wrap unnoticed.
    if (v > (std::numeric_limits<uint64_t>::max() - d) / base) return false;
    v = v * base + d;
  }
  if (base == 10) {
    // The magnitude 2^63 is accepted only with a minus sign, as the smallest int64_t.
    if (neg ? v > uint64_t(1) << 63 : v > uint64_t(std::numeric_limits<int64_t>::max())) return false;
    out = neg ? int64_t(uint64_t(0) - v) : int64_t(v);
  } else {
    // Hexadecimal text may fill all 64 bits and is taken as a bit pattern: $FFFFFFFFFFFFFFFF gives
    // -1.
    out = neg ? -int64_t(v) : int64_t(v);
  }
  return true;
}

bool TryStrToInt(StringView s, int32_t& out) {
  int64_t v;
  if (!TryStrToInt64(s, v)) return false;
  // After a successful parse these characters can only come from a prefix. Hexadecimal text may
  // fill 32 bits, so $FFFFFFFF gives -1, while decimal 4294967295 is refused as out of range.
  bool hex = s.find_first_of(u"$xX") != StringView::npos;
  if (hex && v >= 0 && v <= 0xFFFFFFFFll) {
    out = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
  }
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
  out = static_cast<int32_t>(v);
  return true;
}

int32_t StrToInt(StringView s) {
  int32_t v;
  if (!TryStrToInt(s, v)) throw EConvertError(u"'" + String(s) + u"' is not a valid integer value");
  return v;
}

int64_t StrToInt64(StringView s) {
  int64_t v;
  if (!TryStrToInt64(s, v)) throw EConvertError(u"'" + String(s) + u"' is not a valid integer value");
  return v;
}

int32_t StrToIntDef(StringView s, int32_t def) {
  int32_t v;
  return TryStrToInt(s, v) ? v : def;
}

int64_t StrToInt64Def(StringView s, int64_t def) {
  int64_t v;
  return TryStrToInt64(s, v) ? v : def;
}

bool TryStrToFloat(StringView s, double& out, const TFormatSettings& fs) {
  // Checks the text itself and rewrites it with "." for strtod, so forms such as "inf",
  // hexadecimal floats or thousands separators do not get through. out changes only on success.
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  if (b == e) return false;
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
      // The exponent's sign is consumed here, because the sign branch below accepts one only at
      // the very start.
      if (i + 1 < e && (s[i + 1] == u'+' || s[i + 1] == u'-')) ascii.push_back(char(s[++i]));
      // Refuses an exponent without digits, such as "1e" or "1e+".
      if (i + 1 >= e) return false;
    } else if ((c == u'+' || c == u'-') && i == b) {
      ascii.push_back(char(c));
    } else {
      return false;
    }
  }
  if (!seenDigit) return false;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(ascii.c_str(), &end);
  // strtod follows the C locale's decimal point; if it stops before the end of the text, the
  // result is refused.
  if (end != ascii.c_str() + ascii.size()) return false;
  // Too large a number, such as 1e999, comes back infinite and is refused; one too small for a
  // double is accepted as strtod returns it.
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

// ---------------------------------------------------------------------------
// Strings

String UpperCase(StringView s) {
  // Changes only a to z; accented letters stay as they are, as in LowerCase and SameText.
  String r(s);
  for (auto& c : r)
    if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
  return r;
}

String LowerCase(StringView s) {
  String r(s);
  for (auto& c : r)
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  return r;
}

bool SameText(StringView a, StringView b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = char16_t(x - 32);
    if (y >= u'a' && y <= u'z') y = char16_t(y - 32);
    if (x != y) return false;
  }
  return true;
}

String TrimLeft(StringView s) {
  // Every character up to the blank counts, so tabs and line breaks go too, but a no-break space
  // stays. Text of blanks alone gives an empty string.
  size_t b = 0;
  while (b < s.size() && s[b] <= u' ') ++b;
  return String(s.substr(b));
}

String TrimRight(StringView s) {
  size_t e = s.size();
  while (e > 0 && s[e - 1] <= u' ') --e;
  return String(s.substr(0, e));
}

String Trim(StringView s) { return TrimLeft(TrimRight(s)); }

String QuotedStr(StringView s, char16_t quote) {
  String r(1, quote);
  for (char16_t c : s) {
    r.push_back(c);
    // Doubles a quote inside the text: it's with a single quote becomes 'it''s'.
    if (c == quote) r.push_back(c);
  }
  r.push_back(quote);
  return r;
}

// The test comes before the cast, since a negative count would turn into a huge size.
String StringOfChar(char16_t c, int count) { return count > 0 ? String(size_t(count), c) : String(); }
