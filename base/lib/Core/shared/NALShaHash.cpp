/*
 * Computes digests of bytes, text and streams through one sequence: NewHash picks an object for
 * the algorithm, Initialize resets it, Hash feeds it piece by piece and Finalize returns the
 * digest. Text is first turned into code page bytes, and a stream is fed in blocks whose size has
 * no effect on the result.
 */
#include "base/lib/Core/shared/NALShaHash.h"

#include "nx/zud/text/iZUDEncodings.h"
#include "platform/runtime/Format.h"

namespace {

const char16_t* const SNALShaHashUnsupported = u"Nepodporovaný algoritmus(%d)";
constexpr Integer cStreamBlockSize = 65536;

TDigestKind Sha2KindOf(Integer AHashVersion) {
  switch (AHashVersion) {
    case 1: return TDigestKind::SHA256;
    case 2: return TDigestKind::SHA384;
    case 3: return TDigestKind::SHA512;
  }
  throw ENALShaHash(Format(SNALShaHashUnsupported, {AHashVersion}));
}

TDigestKind Sha3KindOf(Integer AHashLength) {
  switch (AHashLength) {
    case 28: return TDigestKind::SHA3_224;
    case 32: return TDigestKind::SHA3_256;
    case 48: return TDigestKind::SHA3_384;
    case 64: return TDigestKind::SHA3_512;
  }
  throw ENALShaHash(Format(SNALShaHashUnsupported, {AHashLength}));
}

}  // namespace

// The base methods raise instead of being pure virtual, so the base class can be created, but a
// working digest needs a subclass that overrides them.
void NALShaHash::TSHAHash::Initialize() { throw EAbstractError(u"Abstract Error"); }
void NALShaHash::TSHAHash::Hash(const void*, Integer) { throw EAbstractError(u"Abstract Error"); }
TBytes NALShaHash::TSHAHash::Finalize() { throw EAbstractError(u"Abstract Error"); }

void NALShaHash::TDigestHash::Hash(const void* ABuffer, Integer ACount) {
  // An empty input may come with a null buffer pointer, so it is not passed on and leaves the
  // digest unchanged.
  if (ACount > 0) fDigest.Update(ABuffer, static_cast<size_t>(ACount));
}

// The version is mapped before the members are set, so an unsupported one raises ENALShaHash out
// of the constructor and no object results.
NALShaHash::TSHA2Hash::TSHA2Hash(Integer AHashVersion)
    : TDigestHash(Sha2KindOf(AHashVersion)), fHashVersion(AHashVersion) {}

NALShaHash::TSHA3Hash::TSHA3Hash(Integer AHashLength)
    : TDigestHash(Sha3KindOf(AHashLength)), fHashLength(AHashLength) {}

std::unique_ptr<NALShaHash::TSHAHash> NALShaHash::NewHash(TShaHashAlgoritm AAlgorithm) {
  switch (AAlgorithm) {
    case aSHA1: return std::make_unique<TSHA1Hash>();
    case aSHA256: return std::make_unique<TSHA2Hash>(1);
    case aSHA384: return std::make_unique<TSHA2Hash>(2);
    case aSHA512: return std::make_unique<TSHA2Hash>(3);
    case aMD5: return std::make_unique<TMD5Hash>();
    case aSHA3_224: return std::make_unique<TSHA3Hash>(28);
    case aSHA3_256: return std::make_unique<TSHA3Hash>(32);
    case aSHA3_384: return std::make_unique<TSHA3Hash>(48);
    case aSHA3_512: return std::make_unique<TSHA3Hash>(64);
    default: break;
  }
  // The two HMAC values end up here, as no case serves them; aHMAC_SHA256 is reported as number 9.
  throw ENALShaHash(Format(SNALShaHashUnsupported, {static_cast<Integer>(AAlgorithm)}));
}

TBytes NALShaHash::HashOfBytes(const TBytes& ABytes, TShaHashAlgoritm AAlgorithm) {
  auto hash = NewHash(AAlgorithm);
  hash->Initialize();
  hash->Hash(ABytes.data(), static_cast<Integer>(ABytes.size()));
  return hash->Finalize();
}

TBytes NALShaHash::HashOfString(StringView AString, TShaHashAlgoritm AAlgorithm) {
  return HashOfBytes(NationalAnsiEncoding()->GetBytes(AString), AAlgorithm);
}

TBytes NALShaHash::HashOfStream(TStream* AStream, TShaHashAlgoritm AAlgorithm) {
  NX_ASSERT(AStream != nullptr, u"Assertion failure");
  auto hash = NewHash(AAlgorithm);
  hash->Initialize();
  AStream->SetPosition(0);
  TBytes buffer(cStreamBlockSize);
  // Every block counts until a read gives nothing: a short read in the middle of a
  // stream (a pipe, a socket) is not its end.
  for (;;) {
    const Integer count = AStream->Read(buffer.data(), cStreamBlockSize);
    if (count <= 0) break;
    // Only the first count bytes belong to this read; the rest may be left from an earlier block.
    hash->Hash(buffer.data(), count);
  }
  return hash->Finalize();
}
