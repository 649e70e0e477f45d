/*
 * Reads or overwrites one code point of a UTF-16 string in place and moves a one-based position
 * past it, reporting failure through that position or the result instead of an exception.
 */
#include "nx/zud/regex/uJclPCREUtils.h"

#include "platform/runtime/Utf16.h"

uint32_t Utf16ReadCodePoint(const String& S, Integer& Pos) {
  if (Pos < 1 || size_t(Pos) > S.size()) {
    Pos = -1;
    return 0;
  }
  const char16_t c = S[size_t(Pos - 1)];
  if (IsLowSurrogate(c)) {
    Pos = -1;
    return 0;
  }
  if (IsHighSurrogate(c)) {
    if (!IsSurrogatePairAt(S, size_t(Pos - 1))) {
      Pos = -1;
      return 0;
    }
    const char16_t low = S[size_t(Pos)];
    Pos += 2;
    return CodePointOfPair(c, low);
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
    if (Pos < 1 || size_t(Pos) > S.size()) return false;
    S[size_t(Pos - 1)] = char16_t(CodePoint);
    Pos += 1;
    return true;
  }
  // The second unit must fit too: in a string of 4 units, 3 is the last position for a pair.
  if (Pos < 1 || size_t(Pos) >= S.size()) return false;
  S[size_t(Pos - 1)] = HighSurrogateOf(CodePoint);
  S[size_t(Pos)] = LowSurrogateOf(CodePoint);
  Pos += 2;
  return true;
}
