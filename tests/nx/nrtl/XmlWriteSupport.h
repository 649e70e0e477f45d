// Helpers for the serializer tests: byte strings of streams and UTF-16LE text.
#pragma once

#include <string>

#include "platform/classes/Streams.h"
#include "platform/runtime/SysUtils.h"

inline std::string StreamBytes(TMemoryStream& s) {
  return std::string(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

// The UTF-16 bytes of UTF-8 text in either byte order.
inline std::string Utf16(const std::string& utf8, bool bigEndian) {
  std::string r;
  for (char16_t c : Utf8ToString(utf8)) {
    char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
    r.push_back(bigEndian ? hi : lo);
    r.push_back(bigEndian ? lo : hi);
  }
  return r;
}
inline std::string Utf16LE(const std::string& utf8) { return Utf16(utf8, false); }
inline std::string Utf16BE(const std::string& utf8) { return Utf16(utf8, true); }
