/*
 * Converts text between UTF-8 and UTF-16 and integers to and from text, and supplies the error,
 * format-settings and string helpers around that. Both UTF-8 decoders share DecodeUtf8 and differ
 * in one flag. Integer parsing funnels through TryStrToInt64, on which the 32-bit, raising and
 * defaulting forms build. Messages stay UTF-16 until what() is asked for bytes. The process-wide
 * state kept here is the atomic stack-trace provider and the FormatSettings object.
 */
#include "platform/runtime/SysUtils.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>

// ---------------------------------------------------------------------------
// UTF-8 <-> UTF-16

namespace {

// A surrogate written in UTF-8 is U+FFFD, or its unit when AKeepSurrogates.
String DecodeUtf8(std::string_view in, bool AKeepSurrogates) {
  String out;
  // No byte yields more than one UTF-16 unit (four bytes make at most two), so this reservation is
  // enough.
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
    int len = 0;
    // minv is the smallest code point that needs the sequence's length. It rejects overlong forms:
    // C0 80 decodes to 0, which is below 0x80.
    uint32_t cp = 0, minv = 0;
    if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F, minv = 0x80;
    else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F, minv = 0x800;
    else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07, minv = 0x10000;
    // len stays 0 for a stray continuation byte or a lead byte from F8 up. The length test must
    // come before the loop, which reads up to p[i + len - 1].
    bool ok = len > 0 && i + len <= n;
    for (int k = 1; ok && k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    if (ok && (cp < minv || cp > 0x10FFFF || (IsSurrogate(cp) && !AKeepSurrogates))) ok = false;
    if (!ok) {
      out.push_back(u'\uFFFD');
      // Only the lead byte is skipped, so decoding resumes at the very next byte and no valid
      // character behind a broken one is lost. A truncated E2 82 therefore gives two U+FFFD.
      ++i;
      continue;
    }
    // Reached with a surrogate only when AKeepSurrogates is set. The unit is written alone, so two
    // halves encoded one after the other end up adjacent and form a pair.
    if (IsSurrogate(cp))
      out.push_back(char16_t(cp));
    else
      AppendUtf16(out, cp);
    i += len;
  }
  return out;
}

}  // namespace

String Utf8ToString(std::string_view in) { return DecodeUtf8(in, false); }

String Utf8ToStringKeepingSurrogates(std::string_view in) { return DecodeUtf8(in, true); }

UTF8String StringToUtf8(StringView s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t cp = s[i];
    if (IsSurrogatePairAt(s, i)) {
      cp = CodePointOfPair(s[i], s[i + 1]);
      // Steps over the low half; the loop's own increment steps over the high one.
      ++i;
    } else if (IsSurrogate(cp)) {
      // An unpaired surrogate has no valid UTF-8 form, so it is written as U+FFFD (EF BF BD).
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(char(cp));
    } else if (cp < 0x800) {
      out.push_back(char(0xC0 | (cp >> 6)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      // U+20AC takes this branch: 0x20AC >> 12 is 2, giving E2, and the two lower groups of six
      // bits give 82 and AC.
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
  // Going through unsigned char keeps byte E9 at U+00E9; a signed char would be sign-extended to
  // U+FFE9.
  for (size_t i = 0; i < s.size(); ++i) r[i] = char16_t(static_cast<unsigned char>(s[i]));
  return r;
}

// ---------------------------------------------------------------------------
// Exceptions

namespace {
std::atomic<Exception::TStackTraceProvider> gStackTraceProvider{nullptr};
}

String Exception::StackTrace() const {
  // Loaded once, so the pointer tested is the pointer called even if another thread replaces the
  // provider in between.
  TStackTraceProvider provider = gStackTraceProvider.load();
  return provider ? provider() : String();
}

Exception::TStackTraceProvider Exception::SetStackTraceProvider(TStackTraceProvider AProvider) {
  return gStackTraceProvider.exchange(AProvider);
}

const char* Exception::what() const noexcept {
  try {
    // The UTF-8 text is made on first use and kept until SetMessage clears it. The returned
    // pointer points into fWhat, so it does not outlive a changed message or the exception object.
    if (fWhat.empty()) fWhat = StringToUtf8(fMessage);
    return fWhat.c_str();
  } catch (...) {
    // The conversion allocates and may throw, which must not leave a noexcept method.
    return "Exception";
  }
}

String Exception::SafeFormat(const String& pattern, std::initializer_list<TVarRec> args) {
  try {
    return Format(pattern, args);
  } catch (const Exception&) {
    // Only errors derived from Exception fall back to the pattern; others, such as std::bad_alloc,
    // pass through.
    return pattern;
  }
}

void RaiseLastOSError(int err) { RaiseLastOSError(err, String()); }

void RaiseLastOSError(int err, const String& context) {
  // errno is read before the formatting below, whose calls could overwrite it. If it is 0 as well,
  // the generic text is used and ErrorCode is 0.
  if (err == 0) err = errno;
  String text;
  if (err != 0) {
    char buf[256];
    // This is the GNU form of strerror_r: the text is at the returned pointer, which need not be
    // buf.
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
// Format settings

TFormatSettings TFormatSettings::Slovak() {
  // Separators, currency and date patterns come from the member initialisers of TFormatSettings;
  // only the name tables are filled here.
  TFormatSettings fs;
  const char16_t* shortMonths[12] = {u"I",    u"II",  u"III", u"IV", u"V",   u"VI",
                                     u"VII",  u"VIII", u"IX", u"X",  u"XI",  u"XII"};
  const char16_t* longMonths[12] = {u"január", u"február", u"marec",     u"apríl",   u"máj",      u"jún",
                                    u"júl",    u"august",  u"september", u"október", u"november", u"december"};
  // Day tables start with Sunday at index 0, here and in Invariant().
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
  // Starts from the same member initialisers, so fields not assigned below, such as TimeSeparator
  // and CurrencyDecimals, keep those values.
  TFormatSettings fs;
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
  // Built on the first call, and only once even when threads race for it; callers then share and
  // may change this one object.
  static TFormatSettings fs = TFormatSettings::Slovak();
  return fs;
}

// ---------------------------------------------------------------------------
// Numbers

String UIntToStr(uint64_t v) {
  // The largest 64-bit value has 20 digits, so 24 units suffice. Digits are written from the end
  // backwards.
  char16_t buf[24];
  int p = 24;
  // The body runs before the test so that 0 gives "0" and not an empty text.
  do {
    buf[--p] = char16_t(u'0' + v % 10);
    v /= 10;
  } while (v);
  return String(buf + p, buf + 24);
}

String IntToStr(int64_t v) {
  // Negating in unsigned arithmetic also works for the minimum, whose magnitude 2^63 does not fit
  // int64_t.
  if (v < 0) return u"-" + UIntToStr(uint64_t(0) - uint64_t(v));
  return UIntToStr(uint64_t(v));
}

// digits is a minimum width: 10 with 4 digits gives "000A", while 0x1A3 with 2 stays "1A3".
String IntToHex(uint64_t v, int digits) {
  static const char16_t* hex = u"0123456789ABCDEF";
  String r;
  do {
    r.insert(r.begin(), hex[v & 0xF]);
    v >>= 4;
  } while (v);
  while (static_cast<int>(r.size()) < digits) r.insert(r.begin(), u'0');
  return r;
}

// Returns false and leaves out untouched when the text is malformed or too large.
bool TryStrToInt64(StringView s, int64_t& out) {
  size_t i = 0, n = s.size();
  while (i < n && s[i] == u' ') ++i;
  bool neg = false;
  // The sign comes before any base prefix, so "-$10" is -16.
  if (i < n && (s[i] == u'-' || s[i] == u'+')) neg = s[i++] == u'-';
  int base = 10;
  if (i < n && s[i] == u'$') base = 16, ++i;
  else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) base = 16, i += 2;
  else if (i < n && (s[i] == u'x' || s[i] == u'X')) base = 16, ++i;
  // Rejects empty text and a sign or prefix with no digits behind it.
  if (i >= n) return false;
  uint64_t v = 0;
  for (; i < n; ++i) {
    char16_t c = s[i];
    int d;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F') d = c - u'A' + 10;
    else return false;
    // Tests before multiplying, so v never wraps. In decimal, with v at 1844674407370955161, a
    // next digit 5 just fits and 6 is refused.
    if (v > (std::numeric_limits<uint64_t>::max() - d) / base) return false;
    v = v * base + d;
  }
  // Decimal text must fit; hexadecimal text is a 64-bit pattern ("$FFFFFFFFFFFFFFFF" is
  // -1). The sign is applied in unsigned arithmetic, so the minimum negates to itself.
  if (base == 10 && (neg ? v > uint64_t(1) << 63 : v > uint64_t(std::numeric_limits<int64_t>::max()))) return false;
  out = int64_t(neg ? uint64_t(0) - v : v);
  return true;
}

bool TryStrToInt(StringView s, int32_t& out) {
  int64_t v;
  if (!TryStrToInt64(s, v)) return false;
  // The text has already parsed, so one of these characters can only be the base prefix.
  bool hex = s.find_first_of(u"$xX") != StringView::npos;
  // Hexadecimal text is taken as a 32-bit pattern: "$FFFFFFFF" gives -1. Negative results such as
  // "-$1" go on to the ordinary range check.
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
  // The default also replaces well-formed numbers that do not fit 32 bits.
  return TryStrToInt(s, v) ? v : def;
}

int64_t StrToInt64Def(StringView s, int64_t def) {
  int64_t v;
  return TryStrToInt64(s, v) ? v : def;
}

// ---------------------------------------------------------------------------
// Strings

String UpperCase(StringView s) {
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

namespace {
// Folding goes upwards, which affects order as well as equality: "a" against "B" gives 97 - 66 =
// 31 unfolded but 65 - 66 = -1 folded.
template <bool FoldCase>
Integer CompareOrdinal(StringView a, StringView b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    Integer x = a[i], y = b[i];
    if constexpr (FoldCase) {
      if (x >= u'a' && x <= u'z') x -= 32;
      if (y >= u'a' && y <= u'z') y -= 32;
    }
    if (x != y) return x - y;
  }
  // With a common beginning the shorter text sorts first: "ab" against "abcd" gives -2.
  return Integer(a.size()) - Integer(b.size());
}
}  // namespace

Integer CompareStr(StringView a, StringView b) { return CompareOrdinal<false>(a, b); }

Integer CompareText(StringView a, StringView b) { return CompareOrdinal<true>(a, b); }

bool SameText(StringView a, StringView b) {
  // Folding maps one unit to one unit, so texts of different lengths can never match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = char16_t(x - 32);
    if (y >= u'a' && y <= u'z') y = char16_t(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Everything up to U+0020 counts as blank, including tabs, line ends and other control characters;
// a no-break space (U+00A0) stays. The other trims use the same test.
String TrimLeft(StringView s) {
  size_t b = 0;
  while (b < s.size() && s[b] <= u' ') ++b;
  return String(s.substr(b));
}

String TrimRight(StringView s) {
  size_t e = s.size();
  while (e > 0 && s[e - 1] <= u' ') --e;
  return String(s.substr(0, e));
}

// The result points into the caller's text and must not outlive it. For all-blank text b reaches
// e, the second loop does not run and the view is empty.
StringView TrimmedView(StringView s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return s.substr(b, e - b);
}

String Trim(StringView s) { return String(TrimmedView(s)); }

// Quotes inside the text are doubled: it's becomes 'it''s', and empty text becomes two quotes.
String QuotedStr(StringView s, char16_t quote) {
  String r(1, quote);
  for (char16_t c : s) {
    r.push_back(c);
    if (c == quote) r.push_back(c);
  }
  r.push_back(quote);
  return r;
}

// The test keeps a negative count from turning into a huge size_t.
String StringOfChar(char16_t c, int count) { return count > 0 ? String(size_t(count), c) : String(); }
