// Message digests over OpenSSL's libcrypto, the standard CRC-32 (zlib's reflected
// polynomial EDB88320) and a comparison of secrets in constant time.
#pragma once

#include "platform/runtime/Types.h"

#include <memory>

enum class TDigestKind : uint8_t { SHA1, SHA256, SHA384, SHA512, MD5, SHA3_224, SHA3_256, SHA3_384, SHA3_512 };

// One running digest: created for a kind, fed with Update, ended with Final (after which
// it starts again for the same kind). Raises EOSError when libcrypto refuses a step.
class TDigest {
 public:
  explicit TDigest(TDigestKind AKind);
  ~TDigest();
  TDigest(const TDigest&) = delete;
  TDigest& operator=(const TDigest&) = delete;

  void Reset();
  void Update(const void* AData, size_t ACount);
  TBytes Final();
  // The digest's length in bytes.
  size_t Size() const;

 private:
  struct TState;
  std::unique_ptr<TState> fState;
};

// The digest of one block of bytes.
TBytes DigestOf(TDigestKind AKind, const void* AData, size_t ACount);

// The bare CRC-32 register update (reflected EDB88320, no inversion at either end).
Cardinal Crc32Update(Cardinal ARegister, const void* AData, size_t ACount);

// True when both blocks have the same length and bytes; the time taken depends only on
// the lengths.
bool ConstantTimeEquals(const void* A, size_t ACountA, const void* B, size_t ACountB);

// PBKDF2 with HMAC-SHA-256 (RFC 8018): ALength bytes derived from the password bytes and
// the salt in AIterations rounds (at least 1). Raises EOSError when libcrypto refuses.
TBytes Pbkdf2HmacSha256(const void* APassword, size_t ACount, const TBytes& ASalt, Integer AIterations,
                        size_t ALength);
