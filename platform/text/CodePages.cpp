#include "platform/text/CodePages.h"

#include <iconv.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Utf16.h"

namespace {

std::string IcuName(Cardinal cp) {
  cp = ResolveCodePage(cp);
  switch (cp) {
    case CP_UTF8: return "UTF-8";
    case CP_UTF16LE: return "UTF-16LE";
    case CP_UTF16BE: return "UTF-16BE";
    case CP_UTF7: return "UTF-7";
    case 20127: return "US-ASCII";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 12000: return "UTF-32LE";
    case 12001: return "UTF-32BE";
    case 10029: return "x-mac-centraleurroman";
    case 10000: return "macintosh";
    case 10006: return "x-mac-greek";
    case 10081: return "x-mac-turkish";
    default: break;
  }
  if (cp == 874 || (cp >= 1250 && cp <= 1258)) return "windows-" + std::to_string(cp);
  if (cp >= 28591 && cp <= 28599) return "ISO-8859-" + std::to_string(cp - 28590);
  if (cp == 28603) return "ISO-8859-13";
  if (cp == 28605) return "ISO-8859-15";
  return "ibm-" + std::to_string(cp);
}

struct ConverterDeleter {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterDeleter>;

ConverterPtr OpenConverter(Cardinal cp) {
  UErrorCode err = U_ZERO_ERROR;
  UConverter* c = ucnv_open(IcuName(cp).c_str(), &err);
  if (U_FAILURE(err) || !c) {
    if (c) ucnv_close(c);
    return nullptr;
  }
  return ConverterPtr(c);
}

// What a converter of the thread's cache is set up for.
enum class TConverterUse { ToText, ExactBytes };

void StopAtUnmappable(const void*, UConverterFromUnicodeArgs*, const UChar*, int32_t, UChar32, UConverterCallbackReason,
                      UErrorCode*);

// The calling thread's converter of a code page for one use, opened and set up on first
// use (opening costs far more than converting a short text). ICU's converters keep the
// state of a conversion, so each serves one thread; every whole-text conversion starts by
// resetting it. nullptr when the code page is not available.
UConverter* ThreadConverter(Cardinal cp, TConverterUse use) {
  thread_local std::map<std::pair<Cardinal, TConverterUse>, ConverterPtr> converters;
  // The converter used last for each use, since texts mostly go to one code page in a row.
  struct TLastUsed {
    Cardinal cp = 0;
    UConverter* conv = nullptr;
  };
  thread_local TLastUsed lastUsed[2];
  TLastUsed& last = lastUsed[use == TConverterUse::ToText ? 0 : 1];
  if (last.conv && last.cp == cp) return last.conv;
  const auto key = std::make_pair(cp, use);
  auto it = converters.find(key);
  if (it != converters.end()) {
    last = {cp, it->second.get()};
    return last.conv;
  }
  ConverterPtr conv = OpenConverter(cp);
  if (!conv) return nullptr;
  UErrorCode err = U_ZERO_ERROR;
  if (use == TConverterUse::ToText) {
    ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &err);
  } else {
    // Exact mappings only: no best fit, and a stop at every character without a mapping.
    ucnv_setFallback(conv.get(), false);
    ucnv_setFromUCallBack(conv.get(), StopAtUnmappable, nullptr, nullptr, nullptr, &err);
  }
  last = {cp, converters.emplace(key, std::move(conv)).first->second.get()};
  return last.conv;
}

// The DOS (OEM) code pages. ICU's IBM tables for them rotate three control codes
// (0x1A -> U+001C, 0x1C -> U+007F, 0x7F -> U+001A); the operating system's tables keep
// 0x00..0x7F as ASCII, and so do files written by other programs (0x1A is the old end-of-
// file mark). Code page 852 also lacks 0xAA (U+00AC NOT SIGN) in ICU's table.
bool IsDosCodePage(Cardinal cp) {
  switch (cp) {
    case 437: case 720: case 737: case 775: case 850: case 852: case 855: case 857: case 858:
    case 860: case 861: case 862: case 863: case 864: case 865: case 866: case 869:
      return true;
    default:
      return false;
  }
}

// The byte a DOS code page gives the character directly, or -1 when ICU's table serves.
int DosDirectByte(Cardinal cp, char16_t c) {
  if (c < 0x80) return c;
  if (cp == 852 && c == 0x00AC) return 0xAA;
  return -1;
}

[[noreturn]] void Unsupported(Cardinal cp) {
  throw EEncodingError(Format(u"No mapping for the Unicode character exists in the target multi-byte code page "
                              u"(code page %d is not available)",
                              {static_cast<int>(cp)}));
}

void CodePageUnitsInto(const std::array<char16_t, 256>& AUnits, std::string_view bytes, char16_t* out) {
  for (size_t i = 0; i < bytes.size(); ++i) out[i] = AUnits[static_cast<uint8_t>(bytes[i])];
}

}  // namespace

Cardinal ResolveCodePage(Cardinal cp) {
  if (cp == CP_ACP) return CP_SYSTEM_ANSI;
  if (cp == CP_OEMCP) return CP_SYSTEM_OEM;
  return cp;
}

bool IsCodePageSupported(Cardinal cp) { return OpenConverter(cp) != nullptr; }

Integer CodePageMaxCharSize(Cardinal cp) {
  cp = ResolveCodePage(cp);
  if (cp == CP_UTF8) return 4;
  ConverterPtr conv = OpenConverter(cp);
  return conv ? ucnv_getMaxCharSize(conv.get()) : 0;
}

namespace {

// Bytes -> text through ICU's converter of the code page.
String ConverterToString(std::string_view bytes, Cardinal cp) {
  UConverter* conv = ThreadConverter(cp, TConverterUse::ToText);
  if (!conv) Unsupported(cp);
  String out(bytes.size() * 2 + 4, u'\0');
  UErrorCode err = U_ZERO_ERROR;
  int32_t len = ucnv_toUChars(conv, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                              bytes.data(), static_cast<int32_t>(bytes.size()), &err);
  if (err == U_BUFFER_OVERFLOW_ERROR) {
    out.assign(static_cast<size_t>(len) + 1, u'\0');
    err = U_ZERO_ERROR;
    len = ucnv_toUChars(conv, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                        bytes.data(), static_cast<int32_t>(bytes.size()), &err);
  }
  if (U_FAILURE(err) && err != U_STRING_NOT_TERMINATED_WARNING) Unsupported(cp);
  out.resize(static_cast<size_t>(len));
  if (IsDosCodePage(cp) && out.size() == bytes.size()) {
    // One character per byte: put back the operating system's mapping of the bytes
    // that ICU's table maps differently.
    for (size_t i = 0; i < bytes.size(); ++i) {
      const auto b = static_cast<uint8_t>(bytes[i]);
      if (b < 0x80) out[i] = b;
      else if (cp == 852 && b == 0xAA) out[i] = 0x00AC;
    }
  }
  return out;
}

// The UTF-16 unit of every byte of a code page whose bytes convert one at a time into
// one unit each (single-byte code pages without byte sequences of their own), taken
// from the converter once; texts in it convert by table.
using TByteUnits = std::array<char16_t, 256>;

std::unique_ptr<TByteUnits> MakeByteUnits(Cardinal cp) {
  {
    ConverterPtr conv = OpenConverter(cp);
    if (!conv || ucnv_getType(conv.get()) != UCNV_SBCS || ucnv_getMaxCharSize(conv.get()) != 1) return nullptr;
  }
  auto units = std::make_unique<TByteUnits>();
  std::string all(256, '\0');
  for (int b = 0; b < 256; ++b) {
    all[static_cast<size_t>(b)] = static_cast<char>(b);
    const String one = ConverterToString(std::string_view(&all[static_cast<size_t>(b)], 1), cp);
    if (one.size() != 1) return nullptr;
    (*units)[static_cast<size_t>(b)] = one[0];
  }
  // Every byte after every other converts as it does alone.
  if (ConverterToString(all, cp) != String(units->begin(), units->end())) return nullptr;
  std::string reversed(all.rbegin(), all.rend());
  if (ConverterToString(reversed, cp) != String(units->rbegin(), units->rend())) return nullptr;
  return units;
}

const TByteUnits* ByteUnitsOf(Cardinal cp) {
  // The answer for the code page asked last in this thread (tables live as long as the
  // process), since texts mostly come from one code page in a row.
  thread_local Cardinal lastCodePage = 0;
  thread_local const TByteUnits* lastUnits = nullptr;
  thread_local bool lastKnown = false;
  if (lastKnown && lastCodePage == cp) return lastUnits;
  static std::mutex lock;
  static std::map<Cardinal, std::unique_ptr<TByteUnits>> tables;
  std::lock_guard guard(lock);
  auto it = tables.find(cp);
  if (it == tables.end()) it = tables.emplace(cp, MakeByteUnits(cp)).first;
  lastCodePage = cp, lastUnits = it->second.get(), lastKnown = true;
  return lastUnits;
}

}  // namespace

String CodePageToString(std::string_view bytes, Cardinal cp) {
  cp = ResolveCodePage(cp);
  if (cp == CP_UTF8) return Utf8ToString(bytes);
  if (const TByteUnits* units = ByteUnitsOf(cp)) {
    String out(bytes.size(), u'\0');
    CodePageUnitsInto(*units, bytes, out.data());
    return out;
  }
  return ConverterToString(bytes, cp);
}

Integer CodePageCharCount(std::string_view bytes, Cardinal cp) {
  cp = ResolveCodePage(cp);
  if (cp != CP_UTF8 && ByteUnitsOf(cp)) return static_cast<Integer>(bytes.size());
  return static_cast<Integer>(CodePageToString(bytes, cp).size());
}

Integer CodePageToChars(std::string_view bytes, Cardinal cp, char16_t* chars, Integer charCount, bool& tooSmall) {
  cp = ResolveCodePage(cp);
  tooSmall = false;
  if (cp != CP_UTF8) {
    if (const TByteUnits* units = ByteUnitsOf(cp)) {
      if (static_cast<Integer>(bytes.size()) > charCount) {
        tooSmall = true;
        return 0;
      }
      CodePageUnitsInto(*units, bytes, chars);
      return static_cast<Integer>(bytes.size());
    }
  }
  const String s = CodePageToString(bytes, cp);
  if (static_cast<Integer>(s.size()) > charCount) {
    tooSmall = true;
    return 0;
  }
  std::copy(s.begin(), s.end(), chars);
  return static_cast<Integer>(s.size());
}

namespace {

// Converts one run of text with a converter set up by EncodeExact; false when a character
// has no mapping (the converter stops there).
bool EncodeRun(UConverter* conv, StringView text, Cardinal cp, RawByteString& out) {
  if (text.empty()) return true;
  const size_t at = out.size();
  auto convert = [&](size_t room, UErrorCode& err) {
    out.resize(at + room);
    return ucnv_fromUChars(conv, out.data() + at, static_cast<int32_t>(room),
                           reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), &err);
  };
  UErrorCode err = U_ZERO_ERROR;
  int32_t len = convert(text.size() * 4 + 4, err);
  if (err == U_BUFFER_OVERFLOW_ERROR) {
    // Stateful code pages (ISO-2022, EBCDIC with shifts) spend escape sequences on top
    // of the characters: convert again into the room the first pass asked for.
    err = U_ZERO_ERROR;
    len = convert(static_cast<size_t>(len), err);
  }
  // A lone surrogate at the end of the text is an unmappable character like any other.
  if (err == U_INVALID_CHAR_FOUND || err == U_ILLEGAL_CHAR_FOUND || err == U_TRUNCATED_CHAR_FOUND) {
    out.resize(at);
    return false;
  }
  if (U_FAILURE(err) && err != U_STRING_NOT_TERMINATED_WARNING) Unsupported(cp);
  out.resize(at + static_cast<size_t>(len));
  return true;
}

// ICU's own callbacks pass over the default-ignorable characters (joiners, direction
// marks, ...) without a word; this one stops at every character the code page lacks, so
// that each is treated alike.
void StopAtUnmappable(const void*, UConverterFromUnicodeArgs*, const UChar*, int32_t, UChar32, UConverterCallbackReason,
                      UErrorCode*) {}

// The thread's converter of a (resolved) code page for exact mappings; its substitute is
// `defaultChar` where the code page takes a one-byte substitute.
UConverter* ExactConverter(Cardinal cp, char defaultChar) {
  UConverter* conv = ThreadConverter(cp, TConverterUse::ExactBytes);
  if (!conv) Unsupported(cp);
  UErrorCode err = U_ZERO_ERROR;
  ucnv_setSubstChars(conv, &defaultChar, 1, &err);
  return conv;
}

// The bytes of the text by exact mappings; false when a character has none.
bool EncodeExact(UConverter* conv, StringView text, Cardinal cp, RawByteString& out) {
  if (!IsDosCodePage(cp)) return EncodeRun(conv, text, cp, out);
  // DOS code pages: the characters that ICU's table maps differently are written
  // directly, the runs between them go through ICU.
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const int direct = DosDirectByte(cp, text[i]);
    if (direct < 0) continue;
    if (!EncodeRun(conv, text.substr(start, i - start), cp, out)) return false;
    out += static_cast<char>(direct);
    start = i + 1;
  }
  return EncodeRun(conv, text.substr(start), cp, out);
}

// True when the bytes read back as exactly the text. A mapping that ICU calls exact does
// not always come back (one-way mappings of CJK and Arabic tables, private-use characters
// read back as others, characters a code page writes as nothing), so what counts as
// written is what reads back.
bool ComesBack(StringView text, const RawByteString& bytes, Cardinal cp) {
  return CodePageToString(bytes, cp) == text;
}

// The text in the code page; a character that does not come back is written as the code
// page's substitute (`defaultChar` where a one-byte substitute fits), one for each code
// point. With `lossy` nothing is written when a character does not come back, and
// *lossy tells whether that happened.
RawByteString Encode(StringView text, Cardinal cp, char defaultChar, bool* lossy) {
  cp = ResolveCodePage(cp);
  if (lossy) *lossy = false;
  if (cp == CP_UTF8) {
    // Lone surrogates are written as U+FFFD.
    RawByteString out = StringToUtf8(text);
    if (lossy && Utf8ToString(out) != text) {
      *lossy = true;
      return RawByteString();
    }
    return out;
  }
  UConverter* conv = ExactConverter(cp, defaultChar);
  RawByteString out;
  if (EncodeExact(conv, text, cp, out) && ComesBack(text, out, cp)) return out;
  if (lossy) {
    *lossy = true;
    return RawByteString();
  }
  // Code point by code point: each piece leaves the converter in its initial state, so
  // the pieces and the substitutes between them read back one after the other.
  char substitute[8];
  int8_t substituteLength = sizeof substitute;
  UErrorCode err = U_ZERO_ERROR;
  ucnv_getSubstChars(conv, substitute, &substituteLength, &err);
  if (U_FAILURE(err)) substituteLength = 0;
  out.clear();
  RawByteString piece;
  for (size_t i = 0; i < text.size();) {
    const size_t n = IsSurrogatePairAt(text, i) ? 2 : 1;
    const StringView one = text.substr(i, n);
    piece.clear();
    if (EncodeExact(conv, one, cp, piece) && ComesBack(one, piece, cp))
      out += piece;
    else
      out.append(substitute, static_cast<size_t>(substituteLength));
    i += n;
  }
  return out;
}

}  // namespace

RawByteString StringToCodePage(StringView text, Cardinal cp, char defaultChar) {
  return Encode(text, cp, defaultChar, nullptr);
}

bool CanEncode(StringView text, Cardinal cp) {
  bool lossy = false;
  Encode(text, cp, '?', &lossy);
  return !lossy;
}

// ---------------------------------------------------------------------------
// Strict tables and encoding

bool CodePageByteTable(Cardinal cp, TSingleByteTable& table) {
  cp = ResolveCodePage(cp);
  ConverterPtr conv = OpenConverter(cp);
  if (!conv || ucnv_getMaxCharSize(conv.get()) != 1) return false;
  TSingleByteTable t;
  for (int b = 0; b < 256; ++b) {
    UErrorCode err = U_ZERO_ERROR;
    ucnv_reset(conv.get());
    ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    const char in = static_cast<char>(b);
    UChar out[4];
    err = U_ZERO_ERROR;
    int32_t n = ucnv_toUChars(conv.get(), out, 4, &in, 1, &err);
    t[b] = U_FAILURE(err) || n != 1 ? kUndefinedByte : out[0];
  }
  if (IsDosCodePage(cp)) {
    // As CodePageToString: the operating system's mapping of the bytes ICU maps otherwise.
    for (uint32_t b = 0; b < 0x80; ++b) t[b] = b;
    if (cp == 852) t[0xAA] = 0x00AC;
  }
  table = t;
  return true;
}

namespace {

bool IsConverterName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos;
}

bool IconvFailed(iconv_t cd) { return cd == reinterpret_cast<iconv_t>(-1); }

}  // namespace

bool CharsetByteTable(const std::string& name, TSingleByteTable& table) {
  if (!IsConverterName(name)) return false;
  iconv_t cd = iconv_open("UTF-32LE", name.c_str());
  if (IconvFailed(cd)) return false;
  TSingleByteTable t;
  for (int b = 0; b < 256; ++b) {
    char in = static_cast<char>(b);
    char out[16];
    char* ip = &in;
    size_t il = 1;
    char* op = out;
    size_t ol = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    // Some converters (windows-1258) hold a letter back to combine it with a following
    // accent: flushing gives it out.
    if (r != static_cast<size_t>(-1)) r = iconv(cd, nullptr, nullptr, &op, &ol);
    t[b] = r == static_cast<size_t>(-1) || il != 0 || op - out != 4
               ? kUndefinedByte
               : uint8_t(out[0]) | (uint32_t(uint8_t(out[1])) << 8) | (uint32_t(uint8_t(out[2])) << 16) |
                     (uint32_t(uint8_t(out[3])) << 24);
  }
  iconv_close(cd);
  table = t;
  return true;
}

std::unique_ptr<TCharsetEncoder> TCharsetEncoder::Open(const std::string& name) {
  if (!IsConverterName(name)) return nullptr;
  iconv_t cd = iconv_open(name.c_str(), "UTF-32LE");
  if (IconvFailed(cd)) return nullptr;
  return std::unique_ptr<TCharsetEncoder>(new TCharsetEncoder(cd));
}

TCharsetEncoder::~TCharsetEncoder() { iconv_close(static_cast<iconv_t>(fHandle)); }

bool TCharsetEncoder::Encode(uint32_t c, std::string& out) {
  if (c > 0x10FFFF || IsSurrogate(c)) return false;
  const auto cd = static_cast<iconv_t>(fHandle);
  char in[4] = {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF), static_cast<char>((c >> 16) & 0xFF),
                static_cast<char>(c >> 24)};
  char buf[32];
  char* ip = in;
  size_t il = sizeof in;
  char* op = buf;
  size_t ol = sizeof buf;
  size_t r = iconv(cd, &ip, &il, &op, &ol);
  // glibc counts characters it could not map exactly as irreversible conversions.
  if (r == static_cast<size_t>(-1) || r > 0 || il != 0) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return false;
  }
  out.append(buf, static_cast<size_t>(op - buf));
  return true;
}
