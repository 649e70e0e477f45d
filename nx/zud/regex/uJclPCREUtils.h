// The exceptions of the regular-expression binding's text helpers and two UTF-16
// code-point helpers used to move positions to code-point boundaries.
#pragma once

#include "platform/runtime/SysUtils.h"

NX_DECLARE_EXCEPTION(EJclError, Exception);
NX_DECLARE_EXCEPTION(EJclStringConversionError, EJclError);

class EJclUnexpectedEOSequenceError : public EJclStringConversionError {
 public:
  EJclUnexpectedEOSequenceError() : EJclStringConversionError(u"Unexpected end of sequence") {}
};

// The code point at the one-based Pos; Pos moves past it (2 for a surrogate pair).
// A position outside 1..length, an unpaired high or a lone low surrogate set Pos to -1.
uint32_t Utf16ReadCodePoint(const String& S, Integer& Pos);
// Writes CodePoint at the one-based Pos (one unit up to 0xFFFF when Pos is within S, a
// surrogate pair up to 0x10FFFF when Pos + 1 is within S) and moves Pos past it; false
// without writing when it does not fit. A value above 0x10FFFF sets Pos to -1.
bool Utf16WriteCodePoint(String& S, Integer& Pos, uint32_t CodePoint);
