// Code-page conversion between byte strings and UTF-16, standing in for the operating
// system's multi-byte conversion. Code page 0 (the system ANSI code page) is 1250 in
// this build on every machine. Characters that the target code page lacks become '?'.
#pragma once

#include "platform/Types.h"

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
// Text -> bytes; characters without a mapping become '?' (or the given byte).
// Raises EEncodingError for an unsupported code page.
RawByteString StringToCodePage(StringView text, Cardinal cp, char defaultChar = '?');
// True when every character of the text has a mapping in the code page.
bool CanEncode(StringView text, Cardinal cp);
