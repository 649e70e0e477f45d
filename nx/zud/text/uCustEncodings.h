// Single-byte encodings defined by a code table: the bytes 0x00..0x7F are the characters
// U+0000..U+007F, the bytes 0x80..0xFF the 128 characters of the table. They are
// encodings of the runtime (TEncoding), so every conversion that takes an encoding takes
// them too.
#pragma once

#include <array>

#include "platform/text/Encoding.h"

// The characters of the bytes 0x80..0xFF: entry i is the character of byte 0x80 + i.
using TNxCodeTable = std::array<WideChar, 128>;

class TNxCustomEncoding : public TEncoding {
 public:
  using TEncoding::GetByteCount;
  using TEncoding::GetBytes;
  using TEncoding::GetCharCount;
  Integer GetByteCount(const WideChar* Chars, Integer CharCount) const override;
  // One byte per UTF-16 code unit: ASCII as itself, a table character as its byte (the
  // lowest byte when a table held it twice), anything else as MapChar's answer when that
  // is encodable, otherwise as '?' (0x3F).
  Integer GetBytes(const WideChar* Chars, Integer CharCount, Byte* Bytes, Integer ByteCount) const override;
  Integer GetCharCount(const Byte* Bytes, Integer ByteCount) const override;
  // One character per byte; every byte decodes.
  Integer GetChars(const Byte* Bytes, Integer ByteCount, WideChar* Chars, Integer CharCount) const override;
  Integer GetMaxByteCount(Integer CharCount) const override;
  Integer GetMaxCharCount(Integer ByteCount) const override;
  TBytes GetPreamble() const override;

  // Fills ATable with the characters of the bytes 0x80..0xFF.
  virtual void GetCodeTable(TNxCodeTable& ATable) const = 0;
  // The stand-in for a character that is neither ASCII nor in the table; the base gives
  // the character itself (which then becomes '?').
  virtual Word MapChar(WideChar AChar) const;

 protected:
  TNxCustomEncoding() = default;
};
