/*
 * Wraps libcrypto's digests, PBKDF2 and comparison, and zlib's CRC-32, behind calls that take
 * plain memory blocks. A TDigest keeps one method and one context for its whole life; its
 * constructor ends in Reset, so it takes data at once, and Final resets it again, so one object
 * can serve several messages in turn. DigestOf is that cycle for a single block. A step that
 * libcrypto refuses becomes an EOSError.
 */
#include "platform/archives/Hashes.h"

#include "platform/runtime/SysUtils.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <limits>

struct TDigest::TState {
  const EVP_MD* Md = nullptr;
  EVP_MD_CTX* Ctx = nullptr;
};

namespace {

const EVP_MD* DigestMethodOf(TDigestKind AKind) {
  switch (AKind) {
    case TDigestKind::SHA1: return EVP_sha1();
    case TDigestKind::SHA256: return EVP_sha256();
    case TDigestKind::SHA384: return EVP_sha384();
    case TDigestKind::SHA512: return EVP_sha512();
    case TDigestKind::MD5: return EVP_md5();
    case TDigestKind::SHA3_224: return EVP_sha3_224();
    case TDigestKind::SHA3_256: return EVP_sha3_256();
    case TDigestKind::SHA3_384: return EVP_sha3_384();
    case TDigestKind::SHA3_512: return EVP_sha3_512();
  }
  // Reached by a value outside the enumeration; the constructor turns the null into an EOSError.
  return nullptr;
}

[[noreturn]] void RaiseDigestError(const char16_t* AStep) { throw EOSError(String(u"Digest failure: ") + AStep); }

}  // namespace

TDigest::TDigest(TDigestKind AKind) : fState(std::make_unique<TState>()) {
  fState->Md = DigestMethodOf(AKind);
  if (!fState->Md) RaiseDigestError(u"unknown digest");
  fState->Ctx = EVP_MD_CTX_new();
  if (!fState->Ctx) RaiseDigestError(u"EVP_MD_CTX_new");
  Reset();
}

TDigest::~TDigest() { EVP_MD_CTX_free(fState->Ctx); }

void TDigest::Reset() {
  if (EVP_DigestInit_ex(fState->Ctx, fState->Md, nullptr) != 1) RaiseDigestError(u"EVP_DigestInit_ex");
}

void TDigest::Update(const void* AData, size_t ACount) {
  if (ACount == 0) return;
  if (EVP_DigestUpdate(fState->Ctx, AData, ACount) != 1) RaiseDigestError(u"EVP_DigestUpdate");
}

// The buffer starts at libcrypto's largest digest size and is cut to what was written: from 64
// bytes to 32 for SHA-256.
TBytes TDigest::Final() {
  TBytes result(EVP_MAX_MD_SIZE);
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(fState->Ctx, result.data(), &size) != 1) RaiseDigestError(u"EVP_DigestFinal_ex");
  result.resize(size);
  Reset();
  return result;
}

size_t TDigest::Size() const { return static_cast<size_t>(EVP_MD_get_size(fState->Md)); }

TBytes DigestOf(TDigestKind AKind, const void* AData, size_t ACount) {
  TDigest digest(AKind);
  digest.Update(AData, ACount);
  return digest.Final();
}

// The usual CRC-32 comes from starting with register FFFFFFFF, which becomes zlib's start value 0
// here, and inverting the last result.
Cardinal Crc32Update(Cardinal ARegister, const void* AData, size_t ACount) {
  // zlib inverts the register on entry and on exit; undoing both leaves the bare update.
  uLong crc = ~ARegister & 0xFFFFFFFFu;
  const auto* p = static_cast<const Bytef*>(AData);
  while (ACount > 0) {
    // zlib's length type is narrower than size_t, so a larger block goes in pieces.
    const uInt piece =
        ACount > std::numeric_limits<uInt>::max() ? std::numeric_limits<uInt>::max() : static_cast<uInt>(ACount);
    crc = crc32(crc, p, piece);
    p += piece;
    ACount -= piece;
  }
  return ~static_cast<Cardinal>(crc);
}

bool ConstantTimeEquals(const void* A, size_t ACountA, const void* B, size_t ACountB) {
  if (ACountA != ACountB) return false;
  if (ACountA == 0) return true;
  return CRYPTO_memcmp(A, B, ACountA) == 0;
}

TBytes Pbkdf2HmacSha256(const void* APassword, size_t ACount, const TBytes& ASalt, Integer AIterations,
                        size_t ALength) {
  // libcrypto takes these lengths as int; larger ones are refused before the casts below could
  // change them.
  if (AIterations < 1 || ACount > size_t(std::numeric_limits<int>::max()) ||
      ASalt.size() > size_t(std::numeric_limits<int>::max()) || ALength > size_t(std::numeric_limits<int>::max()))
    throw EOSError(u"Key derivation failure: argument out of range");
  TBytes key(ALength);
  // An empty password is passed as a valid pointer with length 0, whatever APassword holds.
  static const char empty = 0;
  if (PKCS5_PBKDF2_HMAC(ACount ? static_cast<const char*>(APassword) : &empty, int(ACount),
                        ASalt.empty() ? nullptr : ASalt.data(), int(ASalt.size()), AIterations, EVP_sha256(),
                        int(ALength), key.data()) != 1)
    throw EOSError(u"Key derivation failure: PBKDF2");
  return key;
}
