/*
 * Reads and writes single code points in a UTF-16 string at a 1-based position, which advances by
 * one or two units.
 */
#include "nx/zud/uJclPCREUtils.h"

uint32_t Utf16ReadCodePoint(const String& S, Integer& Pos) {
  if (Pos < 1 || size_t(Pos) > S.size()) {
    Pos = -1;
    return 0;
  }
  const char16_t c = S[size_t(Pos - 1)];
  if (c >= 0xDC00 && c <= 0xDFFF) {
    Pos = -1;
    return 0;
  }
  if (c >= 0xD800 && c <= 0xDBFF) {
    if (size_t(Pos) >= S.size() || S[size_t(Pos)] < 0xDC00 || S[size_t(Pos)] > 0xDFFF) {
      Pos = -1;
      return 0;
    }
    const char16_t low = S[size_t(Pos)];
    Pos += 2;
    // For example, 0xD83D 0xDE00 gives 0xF400 + 0x200 + 0x10000 = 0x1F600.
    return ((uint32_t(c) - 0xD800) << 10) + (uint32_t(low) - 0xDC00) + 0x10000;
  }
  Pos += 1;
  return c;
}

bool Utf16WriteCodePoint(String& S, Integer& Pos, uint32_t CodePoint) {
  if (CodePoint > 0x10FFFF) {
    Pos = -1;
    return false;
  }
  if (CodePoint <= 0xFFFF) {
    // Lack of room returns false but leaves Pos alone, unlike a CodePoint above 0x10FFFF, which
    // sets it to -1.
    if (Pos < 1 || size_t(Pos) > S.size()) return false;
    S[size_t(Pos - 1)] = char16_t(CodePoint);
    Pos += 1;
    return true;
  }
  if (Pos < 1 || size_t(Pos) >= S.size()) return false;
  const uint32_t v = CodePoint - 0x10000;
  S[size_t(Pos - 1)] = char16_t((v >> 10) | 0xD800);
  S[size_t(Pos)] = char16_t((v & 0x3FF) | 0xDC00);
  Pos += 2;
  return true;
}
