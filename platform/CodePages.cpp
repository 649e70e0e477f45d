/*
 * Converts between bytes in a numbered code page and UTF-16 text with ICU converters. Each
 * conversion resolves the code page number, hands UTF-8 to the platform's own functions, and
 * otherwise opens a converter by name that closes itself when it goes out of scope. Encode serves
 * both StringToCodePage, which substitutes characters that have no mapping, and CanEncode, which
 * only wants to know whether there are such characters.
 */
#include "platform/CodePages.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>
#include <mutex>
#include <string>

#include "platform/SysUtils.h"

namespace {

// Gives a name for any number: listed ones first, then the windows and ISO ranges, then "ibm-" for
// the rest, such as 852 to "ibm-852". An unknown number is therefore noticed only when ucnv_open
// fails.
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
    default: break;
  }
  if (cp == 874 || (cp >= 1250 && cp <= 1258)) return "windows-" + std::to_string(cp);
  // The part number is the distance from 28590, so 28592 gives "ISO-8859-2".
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

[[noreturn]] void Unsupported(Cardinal cp) {
  throw EEncodingError(Format(u"No mapping for the Unicode character exists in the target multi-byte code page "
                              u"(code page %d is not available)",
                              {static_cast<int>(cp)}));
}

}  // namespace

Cardinal ResolveCodePage(Cardinal cp) {
  if (cp == CP_ACP) return CP_SYSTEM_ANSI;
  if (cp == CP_OEMCP) return CP_SYSTEM_OEM;
  return cp;
}

// Opens a converter just to see whether it can be had; the temporary closes it again at once.
bool IsCodePageSupported(Cardinal cp) { return OpenConverter(cp) != nullptr; }

String CodePageToString(std::string_view bytes, Cardinal cp) {
  cp = ResolveCodePage(cp);
  if (cp == CP_UTF8) return Utf8ToString(bytes);
  ConverterPtr conv = OpenConverter(cp);
  if (!conv) Unsupported(cp);
  UErrorCode err = U_ZERO_ERROR;
  ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &err);
  // A first guess at the size; the overflow branch below corrects it when it is too small.
  String out(bytes.size() * 2 + 4, u'\0');
  err = U_ZERO_ERROR;
  int32_t len = ucnv_toUChars(conv.get(), reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                              bytes.data(), static_cast<int32_t>(bytes.size()), &err);
  // On overflow ICU still returns the full length needed, so the second pass gets exactly that
  // plus one unit for the terminator.
  if (err == U_BUFFER_OVERFLOW_ERROR) {
    out.assign(static_cast<size_t>(len) + 1, u'\0');
    err = U_ZERO_ERROR;
    len = ucnv_toUChars(conv.get(), reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                        bytes.data(), static_cast<int32_t>(bytes.size()), &err);
  }
  if (U_FAILURE(err) && err != U_STRING_NOT_TERMINATED_WARNING) Unsupported(cp);
  // Cuts off the terminator and the unused room.
  out.resize(static_cast<size_t>(len));
  return out;
}

namespace {

// With lossy null, unmapped characters become defaultChar. With lossy set, conversion stops at the
// first one, reports true and returns an empty string. An unavailable code page raises in both
// modes, so CanEncode can throw too.
RawByteString Encode(StringView text, Cardinal cp, char defaultChar, bool* lossy) {
  cp = ResolveCodePage(cp);
  if (cp == CP_UTF8) {
    if (lossy) *lossy = false;
    return StringToUtf8(text);
  }
  ConverterPtr conv = OpenConverter(cp);
  if (!conv) Unsupported(cp);
  UErrorCode err = U_ZERO_ERROR;
  ucnv_setSubstChars(conv.get(), &defaultChar, 1, &err);
  // A converter that refuses a one-byte substitute keeps its own, because the error is dropped
  // here.
  err = U_ZERO_ERROR;
  // Only exact round-trip mappings: a character without one becomes the default char.
  ucnv_setFallback(conv.get(), false);
  if (lossy) {
    *lossy = false;
    // Replaces the substituting callback, so an unmapped character shows up as an error code
    // instead of vanishing into the default char.
    ucnv_setFromUCallBack(conv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  }
  err = U_ZERO_ERROR;
  RawByteString out(text.size() * 4 + 4, '\0');
  int32_t len = ucnv_fromUChars(conv.get(), out.data(), static_cast<int32_t>(out.size()),
                                reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), &err);
  if (lossy && (err == U_INVALID_CHAR_FOUND || err == U_ILLEGAL_CHAR_FOUND)) {
    *lossy = true;
    return RawByteString();
  }
  if (U_FAILURE(err) && err != U_STRING_NOT_TERMINATED_WARNING) Unsupported(cp);
  out.resize(static_cast<size_t>(len));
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
