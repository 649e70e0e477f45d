// Code-page conversion between byte strings and UTF-16, standing in for the operating
// system's multi-byte conversion. Code page 0 (the system ANSI code page) is 1250 in
// this build on every machine. Characters that the target code page cannot carry become '?'.
// Besides, strict single-byte tables and a strict encoder for readers and writers of
// documents that name their own encoding (the XML engine).
#pragma once

#include "platform/runtime/Types.h"

#include <array>
#include <memory>
#include <string>

constexpr Cardinal CP_ACP = 0;
constexpr Cardinal CP_OEMCP = 1;
constexpr Cardinal CP_UTF16LE = 1200;
constexpr Cardinal CP_UTF16BE = 1201;
constexpr Cardinal CP_UTF7 = 65000;
constexpr Cardinal CP_UTF8 = 65001;
constexpr Cardinal CP_SYSTEM_ANSI = 1250;  // what code page 0 means here
constexpr Cardinal CP_SYSTEM_OEM = 852;    // what code page 1 means here

// The code page that 0 and 1 stand for, or the code page itself.
Cardinal ResolveCodePage(Cardinal cp);
// True when conversions in this code page are available.
bool IsCodePageSupported(Cardinal cp);
// The most bytes one character takes in the code page (1 for single-byte code pages),
// 0 when the code page is not available.
Integer CodePageMaxCharSize(Cardinal cp);
// Bytes -> text. Bytes the code page does not define become U+FFFD. The DOS code pages
// (437, 850, 852, ...) keep the bytes 0x00..0x7F as ASCII, as the operating system does.
// Raises EEncodingError for an unsupported code page.
String CodePageToString(std::string_view bytes, Cardinal cp);
// The length of CodePageToString(bytes, cp), without the text where the code page
// converts byte by byte.
Integer CodePageCharCount(std::string_view bytes, Cardinal cp);
// CodePageToString(bytes, cp) written to chars; the count written, or tooSmall set (and
// nothing written) when it needs more than charCount units.
Integer CodePageToChars(std::string_view bytes, Cardinal cp, char16_t* chars, Integer charCount, bool& tooSmall);
// Text -> bytes by exact mappings; a character that would not read back as itself (no
// mapping, or one that reads back as another character or as nothing) becomes '?' (or
// the given byte; the code page's own substitute where one byte does not fit, as in
// UTF-16), one for each code point. UTF-8 writes a lone surrogate as U+FFFD.
// Raises EEncodingError for an unsupported code page.
RawByteString StringToCodePage(StringView text, Cardinal cp, char defaultChar = '?');
// True when the text written in the code page reads back as exactly the text.
bool CanEncode(StringView text, Cardinal cp);

// ---------------------------------------------------------------------------
// Strict tables and encoding. A character set is given by its code page number (the
// conversions above) or by the name the C library's converter knows it by (glibc's
// iconv: "CP1250", "IBM037", "MAC-CYRILLIC", ...). Names with "//" options and the empty
// name (which would mean the process locale's set) are unknown.

// The mark of a byte that the character set does not define.
constexpr uint32_t kUndefinedByte = 0xFFFFFFFFu;
// The code point of each of the 256 bytes of a single-byte character set.
using TSingleByteTable = std::array<uint32_t, 256>;

// Fills `table` for the single-byte character set: kUndefinedByte where a byte alone does
// not give exactly one character. False, `table` untouched, when the set is unknown.
// The table of a code page agrees with CodePageToString (DOS code pages keep 0x00-0x7F).
bool CodePageByteTable(Cardinal cp, TSingleByteTable& table);
bool CharsetByteTable(const std::string& name, TSingleByteTable& table);

// Writes code points in a named character set, one at a time, with exact mappings only
// (no transliteration, no best fit).
class TCharsetEncoder {
 public:
  // nullptr when the name is unknown.
  static std::unique_ptr<TCharsetEncoder> Open(const std::string& name);
  ~TCharsetEncoder();
  TCharsetEncoder(const TCharsetEncoder&) = delete;
  TCharsetEncoder& operator=(const TCharsetEncoder&) = delete;
  // Appends the bytes of the code point `c` to `out`; false, nothing appended, when the
  // character set cannot carry it (or `c` is no Unicode scalar value). The encoder goes
  // on after a refusal.
  bool Encode(uint32_t c, std::string& out);

 private:
  explicit TCharsetEncoder(void* handle) : fHandle(handle) {}
  void* fHandle;  // the converter
};
