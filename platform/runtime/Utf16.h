// UTF-16 surrogate pairs: the one place that tells surrogates apart, joins a pair into
// its code point and splits a code point above U+FFFF into its pair; and the checks and
// repair of texts with unpaired surrogates.
#pragma once

#include "platform/runtime/Types.h"

#include <cstdint>
#include <cstring>

constexpr bool IsHighSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
constexpr bool IsSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The code point of a high and a low surrogate.
constexpr uint32_t CodePointOfPair(uint32_t high, uint32_t low) {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}
// The two units of a code point from U+10000 to U+10FFFF.
constexpr char16_t HighSurrogateOf(uint32_t cp) { return char16_t(0xD800 + ((cp - 0x10000) >> 10)); }
constexpr char16_t LowSurrogateOf(uint32_t cp) { return char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)); }

// Writes the code point (a Unicode scalar value) at o as one unit or as a pair; the
// place behind it.
inline char16_t* PutUtf16(char16_t* o, uint32_t cp) {
  if (cp >= 0x10000) {
    *o++ = HighSurrogateOf(cp);
    *o++ = LowSurrogateOf(cp);
  } else {
    *o++ = char16_t(cp);
  }
  return o;
}

// True when s[i] and s[i + 1] are a high and a low surrogate.
inline bool IsSurrogatePairAt(StringView s, size_t i) {
  return i + 1 < s.size() && IsHighSurrogate(s[i]) && IsLowSurrogate(s[i + 1]);
}

// Appends the code point (a Unicode scalar value) as one unit or as a pair.
inline void AppendUtf16(String& s, uint32_t cp) {
  if (cp >= 0x10000) {
    s.push_back(HighSurrogateOf(cp));
    s.push_back(LowSurrogateOf(cp));
  } else {
    s.push_back(char16_t(cp));
  }
}

// Four UTF-16 units tested at once in a 64-bit word, for scans of long texts: the
// lanes of the word that hold a given unit, or a surrogate, are found without a branch
// per unit (the order of the units in the word does not matter to these tests).
namespace utf16_words {
constexpr uint64_t kLanesLow = 0x0001000100010001u;
constexpr uint64_t kLanesHigh = 0x8000800080008000u;
// The four units from p (no alignment needed).
inline uint64_t Load(const char16_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
// Non-zero when a lane of v is zero.
constexpr uint64_t ZeroLanes(uint64_t v) { return (v - kLanesLow) & ~v & kLanesHigh; }
// Non-zero when a lane of v holds c.
constexpr uint64_t LanesOf(uint64_t v, char16_t c) { return ZeroLanes(v ^ (kLanesLow * c)); }
// Non-zero when a lane of v holds a surrogate.
constexpr uint64_t SurrogateLanes(uint64_t v) {
  return ZeroLanes((v & (kLanesLow * 0xF800u)) ^ (kLanesLow * 0xD800u));
}
}  // namespace utf16_words

// True when the text holds a surrogate that is not part of a pair.
bool HasUnpairedSurrogate(StringView s);
// The text with every unpaired surrogate replaced by U+FFFD.
String ReplaceUnpairedSurrogates(StringView s);
