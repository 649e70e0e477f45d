/*
 * Converts GUIDs to and from their packed and braced texts, creates them and tests them for the
 * all-zero and all-ones values. Pack and Unpack mirror each other bit for bit, and the tests that
 * take a packed text unpack it first and then compare GUIDs. Unpack does not check characters, so
 * a caller who needs a strict text must call IsValidPackedGUID beforehand.
 */
#include "nx/zud/streams/iZUDGuid.h"

#include "nx/zud/text/iZUDStringConvert.h"
#include "platform/runtime/GuidUtils.h"

namespace {

constexpr int cBytes = 16;

// The offset 59 takes 6 to 65 ("A") and 31 to 90 ("Z").
char16_t PackedChar(unsigned v) { return v < 6 ? char16_t(u'0' + v) : char16_t(v + 59); }

unsigned PackedValue(char16_t c) {
  const int v = c >= 65 ? int(c) - 59 : int(c) - 48;
  // The mask keeps a value from spilling into neighbouring groups. It also folds case: "a" gives
  // 97 - 59 = 38, and 38 & 31 is 6, the same as "A".
  return static_cast<unsigned>(v) & 0x1F;
}

const TNxCharPattern& PackedPattern() {
  static const TNxCharPattern pattern = [] {
    TNxCharPattern p;
    for (int c = '0'; c <= '9'; ++c) p.set(c);
    for (int c = 'A'; c <= 'Z'; ++c) p.set(c);
    return p;
  }();
  return pattern;
}

bool IsHexOrHyphen(char16_t c) {
  return c == u'-' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

}  // namespace

String ZUDGuid::Pack(const TGUID& AGuid) {
  // 16 bytes and one zero byte: 136 bits, of which the first 130 make 26 groups.
  uint8_t bytes[cBytes + 1] = {};
  const auto memory = AGuid.ToBytes();
  for (int i = 0; i < cBytes; ++i) bytes[i] = memory[i];
  String r(cPackedLength, u'0');
  for (int k = 0; k < cPackedLength; ++k) {
    const int bit = k * 5;
    // A group can straddle two bytes, so it is cut from a 16-bit window. With a first byte 0xFF
    // and then zeros, k = 1 starts at bit 5: 0xFF00 >> 6, masked, is 28, written as "W".
    const unsigned pair = unsigned(bytes[bit / 8]) << 8 | bytes[bit / 8 + 1];
    r[k] = PackedChar((pair >> (11 - bit % 8)) & 0x1F);
  }
  return r;
}

TGUID ZUDGuid::Unpack(StringView APackedGuid) {
  if (APackedGuid.size() != size_t(cPackedLength)) return NullGuid();
  // 130 bits laid end to end; the first 128 are the GUID, the last two are dropped.
  uint8_t bytes[cBytes + 1] = {};
  for (int k = 0; k < cPackedLength; ++k) {
    const int bit = k * 5;
    const unsigned pair = PackedValue(APackedGuid[k]) << (11 - bit % 8);
    // The bytes are filled by OR, which relies on the array starting as zeros.
    bytes[bit / 8] = static_cast<uint8_t>(bytes[bit / 8] | (pair >> 8));
    bytes[bit / 8 + 1] = static_cast<uint8_t>(bytes[bit / 8 + 1] | (pair & 0xFF));
  }
  return TGUID::FromBytes(bytes);
}

TGUID ZUDGuid::UnpackEx(StringView AGuidStr) {
  if (!AGuidStr.empty() && AGuidStr[0] == u'{') return ToGuid(AGuidStr);
  return Unpack(AGuidStr);
}

String ZUDGuid::NullPacked() { return Pack(NullGuid()); }

bool ZUDGuid::IsNull(const TGUID& AGuid) { return AGuid == NullGuid(); }

// A text of the wrong length unpacks to the null GUID and therefore counts as null here.
bool ZUDGuid::IsNull(StringView APackedGuid) { return IsNull(Unpack(APackedGuid)); }

TGUID ZUDGuid::CreateNew() { return CreateGUID(); }

String ZUDGuid::CreateNewPacked() { return Pack(CreateNew()); }

TGUID ZUDGuid::FullGuid() {
  uint8_t bytes[cBytes];
  for (auto& b : bytes) b = 0xFF;
  return TGUID::FromBytes(bytes);
}

// The result is 25 times "Z" and then "W", since the last group is three one bits and two zero
// bits.
String ZUDGuid::FullPacked() { return Pack(FullGuid()); }

bool ZUDGuid::IsFull(const TGUID& AGuid) { return AGuid == FullGuid(); }

bool ZUDGuid::IsFull(StringView APackedGuid) { return IsFull(Unpack(APackedGuid)); }

bool ZUDGuid::Compare(const TGUID& A, const TGUID& B) { return A == B; }

bool ZUDGuid::Compare(const TGUID& A, StringView B) { return Compare(A, Unpack(B)); }

bool ZUDGuid::IsNullOrFull(const TGUID& AGuid) { return IsNull(AGuid) || IsFull(AGuid); }

bool ZUDGuid::IsValidGUID(StringView AGuid) {
  // The length test must stay first, as the fixed positions below are read without further checks.
  if (AGuid.size() != 38 || AGuid[0] != u'{' || AGuid[37] != u'}') return false;
  for (size_t pos : {9, 14, 19, 24})
    if (AGuid[pos] != u'-') return false;
  for (size_t i = 1; i < 37; ++i)
    if (!IsHexOrHyphen(AGuid[i])) return false;
  return true;
}

bool ZUDGuid::IsValidPackedGUID(StringView APackedGuid) {
  // Stricter than Unpack, which also takes lower-case letters.
  return APackedGuid.size() == size_t(cPackedLength) &&
         ZUDStringConvert::ValidateThruPattern(APackedGuid, PackedPattern());
}

String ZUDGuid::ToString(const TGUID& AGuid) { return AGuid.ToString(); }

TGUID ZUDGuid::ToGuid(StringView AGuid) { return StringToGUID(AGuid); }
