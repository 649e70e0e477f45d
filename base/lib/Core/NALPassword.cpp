/*
 * Turns a password into a hex text and back, and compares two such texts by the passwords inside
 * them. Scramble encodes the password as national ANSI bytes, enciphers them behind one random
 * character, appends four random characters and writes hex; Unscramble undoes these steps in
 * reverse order. Two scrambles of one password can differ through the random characters, so Verify
 * unscrambles both sides first.
 */
#include "base/lib/Core/NALPassword.h"

#include "nx/zud/ZUDBuffer.h"
#include "nx/zud/iZUDEncodings.h"
#include "platform/Hashes.h"
#include "platform/SecureRandom.h"

namespace {

constexpr uint16_t cKeyStart = 6389;
constexpr uint16_t cKeyFactor = 27461;
constexpr uint16_t cKeyAddend = 61829;
constexpr size_t cSaltLength = 4;

// The key follows the cipher byte, not the plain one, so both directions compute the same
// sequence; it wraps at 16 bits.
uint16_t NextKey(uint16_t AKey, Byte ACipher) {
  return static_cast<uint16_t>((static_cast<uint16_t>(AKey + ACipher)) * cKeyFactor + cKeyAddend);
}

// ACount random characters from 0-9 and A-Z, as their ASCII bytes.
TBytes RandomChars(size_t ACount) {
  TBytes result(ACount);
  SecureRandomValues(result.data(), ACount, 36);
  for (auto& b : result) b = static_cast<Byte>(b < 10 ? '0' + b : 'A' + (b - 10));
  return result;
}

}  // namespace

TBytes NALCrypt::Encrypt(const TBytes& AData) {
  TBytes result = RandomChars(1);
  result.insert(result.end(), AData.begin(), AData.end());
  uint16_t key = cKeyStart;
  for (auto& b : result) {
    b = static_cast<Byte>(b ^ (key >> 8));
    key = NextKey(key, b);
  }
  return result;
}

TBytes NALCrypt::Decrypt(const TBytes& AData) {
  if (AData.empty()) return {};
  TBytes result;
  result.reserve(AData.size() - 1);
  uint16_t key = cKeyStart;
  for (size_t i = 0; i < AData.size(); ++i) {
    const Byte c = AData[i];
    // Byte 0 is the random lead character: it is dropped, but still advances the key.
    if (i > 0) result.push_back(static_cast<Byte>(c ^ (key >> 8)));
    key = NextKey(key, c);
  }
  return result;
}

String NALPassword::Scramble(StringView APassword) {
  TBytes data = NALCrypt::Encrypt(NationalAnsiEncoding()->GetBytes(APassword));
  const TBytes salt = RandomChars(cSaltLength);
  data.insert(data.end(), salt.begin(), salt.end());
  return ZUDBuffer::BinToHex(data);
}

String NALPassword::Unscramble(StringView AHexPassword) {
  TBytes data;
  ZUDBuffer::HexToBin(AHexPassword, data);
  // Cuts the salt: 10 bytes keep 6, while four or fewer leave nothing.
  data.resize(data.size() > cSaltLength ? data.size() - cSaltLength : 0);
  return NationalAnsiEncoding()->GetString(NALCrypt::Decrypt(data));
}

bool NALPassword::Verify(StringView AScrambledPwd1, StringView AScrambledPwd2) {
  const String a = Unscramble(AScrambledPwd1);
  const String b = Unscramble(AScrambledPwd2);
  return ConstantTimeEquals(a.data(), a.size() * sizeof(char16_t), b.data(), b.size() * sizeof(char16_t));
}
