// Binary data to hexadecimal text and back. Text made here has two upper-case digits
// per byte, high half first, no separators and no prefix; text read here may use
// either case, and a last odd character is ignored.
#pragma once

#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Types.h"

class ZUDBuffer {
 public:
  ZUDBuffer() = delete;

  NX_DECLARE_EXCEPTION(EHexadecimalConversion, Exception);

  static String BinToHex(const TBytes& AData);
  // The UTF-16LE bytes of the text: four digits per character, low byte first.
  static String BinToHex(StringView AData);
  // The stored bytes of an 8-bit string.
  static String BinToHex(const AnsiString& AData);
  static String BinToHex(const void* AData, Integer ASize);

  // Decodes into ASize bytes of memory. ASize must be (length of the text) div 2,
  // else EHexadecimalConversion; decoding stops at the first pair that is not two
  // hexadecimal digits and raises EHexadecimalConversion (the bytes before it are
  // written already).
  static void HexToBin(StringView AHexStr, void* ADestData, Integer ASize);
  static void HexToBin(const AnsiString& AHexStr, void* ADestData, Integer ASize);
  // AData gets (length of the text) div 2 bytes.
  static void HexToBin(StringView AHexStr, TBytes& AData);
  // The bytes as an 8-bit string of the system code page.
  static void HexToBin(const AnsiString& AHexStr, AnsiString& ADestData);
  // The bytes read as UTF-16LE text (the inverse of BinToHex of a string).
  static void HexToBin(StringView AHexStr, String& AData);
  // The bytes as a little-endian number (the first pair is the lowest byte); more
  // than 4 bytes raise EHexadecimalConversion.
  static void HexToBin(StringView AHexStr, Cardinal& ADestData);
};
