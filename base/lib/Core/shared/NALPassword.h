// The framework's byte cipher (NALCrypt) and the stored form of passwords built on it
// (NALPassword). The format is kept for passwords already stored: it protects against a
// casual look only, it is no encryption.
#pragma once

#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Types.h"

// A settings file of the cipher's key that cannot be read as one.
class ENALCrypt : public Exception {
 public:
  using Exception::Exception;
};

class NALCrypt {
 public:
  NALCrypt() = delete;

  // The cipher's 16-bit running key: where it starts, and the factor and addend that
  // advance it.
  struct TKey {
    uint16_t Start = 6389;
    uint16_t Factor = 27461;
    uint16_t Addend = 61829;
    bool operator==(const TKey&) const = default;
  };

  // The settings file of the key in the package folder, section [Key], values Start,
  // Factor and Addend (integers 0 to 65535, decimal or "$"/"0x" hexadecimal). A missing
  // file or value keeps the key's default, which reads every password stored so far.
  static constexpr const char16_t* KeyFileName = u"NALCrypt.ini";
  // The key of AFileName; the default when the file does not exist. A value that is not
  // such an integer raises ENALCrypt naming the file and the value.
  static TKey ReadKey(const String& AFileName);
  // The key of this installation: KeyFileName in the package folder, read once on first
  // use (a file that fails to read is read again on the next use and fails again).
  static TKey Key();

  // One random byte in front of AData, run through the running-key cipher: the result is
  // one byte longer than AData.
  static TBytes Encrypt(const TBytes& AData);
  static TBytes Encrypt(const TBytes& AData, const TKey& AKey);
  // The inverse; the first (random) plain byte is dropped. Empty input gives empty output.
  static TBytes Decrypt(const TBytes& AData);
  static TBytes Decrypt(const TBytes& AData, const TKey& AKey);
};

class NALPassword {
 public:
  NALPassword() = delete;

  // The password in code page 1250, encrypted, followed by four random characters 0-9/A-Z,
  // as upper-case hexadecimal text: 2 * (length + 5) characters, different on every call.
  static String Scramble(StringView APassword);
  // The inverse. Not validated: a text of at most ten hexadecimal characters gives "".
  // Text that is not hexadecimal raises the hexadecimal conversion error.
  static String Unscramble(StringView AHexPassword);
  // True when both unscramble to the same text; compared in constant time.
  static bool Verify(StringView AScrambledPwd1, StringView AScrambledPwd2);

  // A salted one-way hash of the password, for passwords that are only ever checked:
  // "PBKDF2-SHA256$<rounds>$<salt>$<hash>" with 16 random salt bytes and a 32-byte
  // PBKDF2-HMAC-SHA-256 of the UTF-8 password, both as upper-case hexadecimal text.
  static String Hash(StringView APassword);
  // True when the text has the form Hash gives.
  static bool IsHash(StringView AText);
  // True when the password gives the stored hash (compared in constant time); false for
  // a text that is not such a hash.
  static bool VerifyHash(StringView APassword, StringView AHash);
};
