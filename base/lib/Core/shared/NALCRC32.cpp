/*
 * Turns bytes or text into a CRC-32: the Calc overloads funnel down to CalcEx, which moves the
 * bare register, and the callers add the final inversion.
 */
#include "base/lib/Core/shared/NALCRC32.h"

#include "platform/archives/Hashes.h"
#include "platform/runtime/SysUtils.h"

namespace {
constexpr Integer cPHPBufferLimit = 32768;
}

Cardinal NALCRC32::Calc(const void* ABuffer, Integer ABufSize) { return ~CalcEx(ABuffer, ABufSize, 0xFFFFFFFFu); }

Cardinal NALCRC32::Calc(const TBytes& ABytes) { return Calc(ABytes.data(), static_cast<Integer>(ABytes.size())); }

Cardinal NALCRC32::Calc(StringView AText) {
  TBytes bytes;
  bytes.reserve(AText.size() * 2);
  // Low byte first: U+010D goes in as 0D, then 01.
  for (char16_t c : AText) {
    bytes.push_back(static_cast<Byte>(c & 0xFF));
    bytes.push_back(static_cast<Byte>(c >> 8));
  }
  return Calc(bytes);
}

Cardinal NALCRC32::CalcEx(const void* ABuffer, Integer ABufSize, Cardinal AStart) {
  // The unchanged register makes Calc of no bytes give 0, the inverse of FFFFFFFF.
  if (ABufSize <= 0) return AStart;
  return Crc32Update(AStart, ABuffer, static_cast<size_t>(ABufSize));
}

Cardinal NALCRC32::CalcSameAsPHP(const void* ABuffer, Integer ABufSize, Cardinal AStart) {
  if (ABufSize > cPHPBufferLimit) throw ERangeError(u"Range check error");
  return ~CalcEx(ABuffer, ABufSize, AStart);
}
