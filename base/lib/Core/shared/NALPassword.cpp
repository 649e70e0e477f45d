/*
 * Keeps passwords in two unrelated text forms. Scramble can be undone: the text becomes code page
 * bytes, passes through a byte cipher whose key comes from defaults or a settings file, gets a
 * random tail and ends as hexadecimal; Unscramble walks the same steps backwards, so both must
 * change together and use the same key. Hash cannot be undone: VerifyHash splits the stored text,
 * derives a key again with the salt and rounds found there and compares the results.
 */
#include "base/lib/Core/shared/NALPassword.h"

#include "nx/zud/text/ZUDBuffer.h"
#include "nx/zud/text/iZUDEncodings.h"
#include "platform/archives/Hashes.h"
#include "platform/classes/Streams.h"
#include "platform/files/IniFiles.h"
#include "platform/files/Files.h"
#include "platform/os/Module.h"
#include "platform/runtime/SecureRandom.h"
#include "platform/runtime/SysUtils.h"

namespace {

constexpr size_t cSaltLength = 4;
const char16_t* const cKeySection = u"Key";

// The next key depends on the cipher byte, which both directions have at hand, and wraps modulo
// 65536. The unsigned 32-bit product avoids signed overflow. With start 512, factor 3 and addend
// 1, plain byte 65 becomes 65 xor 2 = 67 and the next key is (512 + 67) * 3 + 1 = 1738.
uint16_t NextKey(const NALCrypt::TKey& AKey, uint16_t ARunning, Byte ACipher) {
  return static_cast<uint16_t>(static_cast<uint32_t>(static_cast<uint16_t>(ARunning + ACipher)) * AKey.Factor +
                               AKey.Addend);
}

void ReadKeyValue(const TMemIniFile& AIni, const String& AFileName, const char16_t* AName, uint16_t& AValue) {
  // An absent value leaves AValue alone, so the caller's default stays in force for just that
  // value.
  if (!AIni.ValueExists(cKeySection, AName)) return;
  const String text = AIni.ReadString(cKeySection, AName, String());
  int32_t value = 0;
  if (!TryStrToInt(text, value) || value < 0 || value > 0xFFFF)
    throw ENALCrypt(u"Kľúč šifry v \"" + AFileName + u"\": hodnota " + AName + u"=\"" + text +
                    u"\" nie je celé číslo od 0 do 65535.");
  AValue = static_cast<uint16_t>(value);
}

// ACount random characters from 0-9 and A-Z, as their ASCII bytes.
TBytes RandomChars(size_t ACount) {
  TBytes result(ACount);
  SecureRandomValues(result.data(), ACount, 36);
  for (auto& b : result) b = static_cast<Byte>(b < 10 ? '0' + b : 'A' + (b - 10));
  return result;
}

}  // namespace

NALCrypt::TKey NALCrypt::ReadKey(const String& AFileName) {
  TKey key;
  if (!FileExists(AFileName)) return key;
  try {
    TFileStream probe(AFileName, fmOpenRead | fmShareDenyNone);  // the reader below takes an unreadable file as empty
  } catch (const Exception& e) {
    throw ENALCrypt(u"Kľúč šifry v \"" + AFileName + u"\" sa nedá prečítať: " + e.Message());
  }
  const TMemIniFile ini(AFileName);
  ReadKeyValue(ini, AFileName, u"Start", key.Start);
  ReadKeyValue(ini, AFileName, u"Factor", key.Factor);
  ReadKeyValue(ini, AFileName, u"Addend", key.Addend);
  return key;
}

NALCrypt::TKey NALCrypt::Key() {
  static const TKey key = ReadKey(PackageFolder() + KeyFileName);
  return key;
}

TBytes NALCrypt::Encrypt(const TBytes& AData) { return Encrypt(AData, Key()); }

TBytes NALCrypt::Encrypt(const TBytes& AData, const TKey& AKey) {
  TBytes result = RandomChars(1);
  result.insert(result.end(), AData.begin(), AData.end());
  uint16_t key = AKey.Start;
  for (auto& b : result) {
    // The byte is overwritten first because the key must advance on the cipher byte; the leading
    // random byte thereby influences the keys used after it.
    b = static_cast<Byte>(b ^ (key >> 8));
    key = NextKey(AKey, key, b);
  }
  return result;
}

TBytes NALCrypt::Decrypt(const TBytes& AData) { return Decrypt(AData, Key()); }

TBytes NALCrypt::Decrypt(const TBytes& AData, const TKey& AKey) {
  if (AData.empty()) return {};
  TBytes result;
  result.reserve(AData.size() - 1);
  uint16_t key = AKey.Start;
  for (size_t i = 0; i < AData.size(); ++i) {
    const Byte c = AData[i];
    // The first byte yields no output but still advances the key, or the bytes after it would be
    // decoded with the wrong one.
    if (i > 0) result.push_back(static_cast<Byte>(c ^ (key >> 8)));
    key = NextKey(AKey, key, c);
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
  // The random tail was added after encryption, so it goes before decryption. Eight decoded bytes
  // leave four, and Decrypt drops one more, giving a three-character password; with four or fewer
  // the size becomes 0 instead of wrapping around.
  data.resize(data.size() > cSaltLength ? data.size() - cSaltLength : 0);
  return NationalAnsiEncoding()->GetString(NALCrypt::Decrypt(data));
}

bool NALPassword::Verify(StringView AScrambledPwd1, StringView AScrambledPwd2) {
  // Two scrambled forms of one password differ in their random parts, so the decoded texts are
  // compared.
  const String a = Unscramble(AScrambledPwd1);
  const String b = Unscramble(AScrambledPwd2);
  return ConstantTimeEquals(a.data(), a.size() * sizeof(char16_t), b.data(), b.size() * sizeof(char16_t));
}

namespace {

const char16_t* const cHashPrefix = u"PBKDF2-SHA256$";
constexpr Integer cHashRounds = 100000;
constexpr size_t cHashSaltBytes = 16;
constexpr size_t cHashBytes = 32;

bool IsHexText(StringView AText) {
  if (AText.empty() || AText.size() % 2 != 0) return false;
  for (char16_t c : AText)
    if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'))) return false;
  return true;
}

struct THashParts {
  Integer Rounds = 0;
  TBytes Salt, Hash;
};

// The parts of a stored hash; false for any other text.
bool SplitHash(StringView AText, THashParts& AParts) {
  const StringView prefix(cHashPrefix);
  if (AText.substr(0, prefix.size()) != prefix) return false;
  const StringView rest = AText.substr(prefix.size());
  const size_t d1 = rest.find(u'$');
  // At most seven digits are taken, so the value built below peaks at 9999999 and cannot overflow.
  if (d1 == StringView::npos || d1 == 0 || d1 > 7) return false;
  const size_t d2 = rest.find(u'$', d1 + 1);
  if (d2 == StringView::npos) return false;
  const StringView rounds = rest.substr(0, d1), salt = rest.substr(d1 + 1, d2 - d1 - 1), hash = rest.substr(d2 + 1);
  Integer value = 0;
  for (char16_t c : rounds) {
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');
  }
  // A third '$' would land in the hash part and fail the hexadecimal test here. AParts is filled
  // only after these checks, so a rejected text leaves it untouched.
  if (value < 1 || !IsHexText(salt) || !IsHexText(hash) || hash.size() != 2 * cHashBytes) return false;
  AParts.Rounds = value;
  ZUDBuffer::HexToBin(salt, AParts.Salt);
  ZUDBuffer::HexToBin(hash, AParts.Hash);
  return true;
}

TBytes DeriveKey(StringView APassword, const TBytes& ASalt, Integer ARounds) {
  const UTF8String utf8 = StringToUtf8(APassword);
  return Pbkdf2HmacSha256(utf8.data(), utf8.size(), ASalt, ARounds, cHashBytes);
}

}  // namespace

String NALPassword::Hash(StringView APassword) {
  TBytes salt(cHashSaltBytes);
  SecureRandomBytes(salt.data(), salt.size());
  // The rounds travel with the hash, so a later change of cHashRounds leaves stored hashes
  // verifiable.
  return String(cHashPrefix) + IntToStr(cHashRounds) + u"$" + ZUDBuffer::BinToHex(salt) + u"$" +
         ZUDBuffer::BinToHex(DeriveKey(APassword, salt, cHashRounds));
}

bool NALPassword::IsHash(StringView AText) {
  THashParts parts;
  return SplitHash(AText, parts);
}

bool NALPassword::VerifyHash(StringView APassword, StringView AHash) {
  THashParts parts;
  if (!SplitHash(AHash, parts)) return false;
  const TBytes key = DeriveKey(APassword, parts.Salt, parts.Rounds);
  return ConstantTimeEquals(key.data(), key.size(), parts.Hash.data(), parts.Hash.size());
}
