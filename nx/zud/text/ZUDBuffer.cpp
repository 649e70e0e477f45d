/*
 * Converts bytes to hexadecimal digits and back. The BinToHex overloads reduce their input to
 * plain bytes and meet in the pointer version; the HexToBin overloads meet in the version that
 * fills caller-supplied memory, which holds the size and digit checks. The text, 8-bit and number
 * targets are decoded into a local buffer first, so they keep their old value when decoding
 * raises.
 */
#include "nx/zud/text/ZUDBuffer.h"

#include "nx/zud/text/iZUDStringConvert.h"

namespace {

// The result -1 marks a character that is no hexadecimal digit; it must be tested before two
// halves are combined.
int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

String ZUDBuffer::BinToHex(const TBytes& AData) { return BinToHex(AData.data(), static_cast<Integer>(AData.size())); }

String ZUDBuffer::BinToHex(StringView AData) { return BinToHex(ZUDStringConvert::BytesOf(AData)); }

String ZUDBuffer::BinToHex(const AnsiString& AData) { return BinToHex(ZUDStringConvert::AnsiBytesOf(AData)); }

String ZUDBuffer::BinToHex(const void* AData, Integer ASize) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  String r;
  if (ASize <= 0 || !AData) return r;
  const auto* p = static_cast<const Byte*>(AData);
  r.resize(static_cast<size_t>(ASize) * 2);
  for (Integer i = 0; i < ASize; ++i) {
    // High half first: 0x4F gives '4' and then 'F'.
    r[2 * i] = kDigits[p[i] >> 4];
    r[2 * i + 1] = kDigits[p[i] & 0xF];
  }
  return r;
}

void ZUDBuffer::HexToBin(StringView AHexStr, void* ADestData, Integer ASize) {
  // Integer division drops a last odd character: three digits expect one byte.
  const Integer expected = static_cast<Integer>(AHexStr.size() / 2);
  if (ASize != expected)
    throw EHexadecimalConversion(
        Format(u"Výstupný buffer nie je kompatibilný. Očakáva sa %d bajtov, ale je %d.", {expected, ASize}));
  auto* out = static_cast<Byte*>(ADestData);
  for (Integer i = 0; i < ASize; ++i) {
    int hi = HexValue(AHexStr[2 * i]), lo = HexValue(AHexStr[2 * i + 1]);
    if (hi < 0 || lo < 0) throw EHexadecimalConversion(u"Reťazec obsahuje neplatné hexadecimálne znaky.");
    out[i] = static_cast<Byte>(hi << 4 | lo);
  }
}

void ZUDBuffer::HexToBin(const AnsiString& AHexStr, void* ADestData, Integer ASize) {
  // Bytes from 128 up are no hexadecimal digits in any code page, so reading each
  // byte as one character keeps the result.
  HexToBin(AsciiToString(AHexStr), ADestData, ASize);
}

void ZUDBuffer::HexToBin(StringView AHexStr, TBytes& AData) {
  // Sized before decoding, so a bad pair leaves AData changed: the decoded bytes before it, zeros
  // from there on.
  AData.assign(AHexStr.size() / 2, 0);
  HexToBin(AHexStr, AData.data(), static_cast<Integer>(AData.size()));
}

void ZUDBuffer::HexToBin(const AnsiString& AHexStr, AnsiString& ADestData) {
  TBytes bytes;
  HexToBin(AsciiToString(AHexStr), bytes);
  ADestData.assign(bytes.begin(), bytes.end());
}

void ZUDBuffer::HexToBin(StringView AHexStr, String& AData) {
  TBytes bytes;
  HexToBin(AHexStr, bytes);
  AData = ZUDStringConvert::UnicodeStringOf(bytes);
}

void ZUDBuffer::HexToBin(StringView AHexStr, Cardinal& ADestData) {
  TBytes bytes;
  HexToBin(AHexStr, bytes);
  if (bytes.size() > 4)
    throw EHexadecimalConversion(u"Zakódované číslo má väčší rozsah ako cardinal.");
  Cardinal v = 0;
  // "0102" gives 0x01 | 0x02 << 8 = 513; an empty text gives 0.
  for (size_t i = 0; i < bytes.size(); ++i) v |= Cardinal(bytes[i]) << (8 * i);
  ADestData = v;
}
