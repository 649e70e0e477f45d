// Message digests of bytes, texts and streams (SHA-1, SHA-2, MD5, SHA-3).
#pragma once

#include "platform/archives/Hashes.h"
#include "platform/classes/Streams.h"
#include "platform/runtime/SysUtils.h"

#include <memory>

// The ordinal values are fixed.
enum TShaHashAlgoritm : uint8_t {
  aSHA1,
  aSHA256,
  aSHA384,
  aSHA512,
  aMD5,
  aSHA3_224,
  aSHA3_256,
  aSHA3_384,
  aSHA3_512,
  aHMAC_SHA256,
  aHMAC_SHA512
};

class ENALShaHash : public Exception {
 public:
  using Exception::Exception;
};

class NALShaHash {
 public:
  NALShaHash() = delete;

  // A running digest: Initialize, Hash over the data, Finalize.
  class TSHAHash : public TObject {
   public:
    virtual void Initialize();
    virtual void Hash(const void* ABuffer, Integer ACount);
    virtual TBytes Finalize();
  };

  // The digest objects over the platform's digests.
  class TDigestHash : public TSHAHash {
   public:
    explicit TDigestHash(TDigestKind AKind) : fDigest(AKind) {}
    void Initialize() override { fDigest.Reset(); }
    void Hash(const void* ABuffer, Integer ACount) override;
    TBytes Finalize() override { return fDigest.Final(); }

   private:
    TDigest fDigest;
  };
  class TSHA1Hash : public TDigestHash {
   public:
    TSHA1Hash() : TDigestHash(TDigestKind::SHA1) {}
  };
  // fHashVersion: 1 SHA-256, 2 SHA-384, 3 SHA-512.
  class TSHA2Hash : public TDigestHash {
   public:
    explicit TSHA2Hash(Integer AHashVersion);
    Integer HashVersion() const { return fHashVersion; }

   private:
    Integer fHashVersion;
  };
  class TMD5Hash : public TDigestHash {
   public:
    TMD5Hash() : TDigestHash(TDigestKind::MD5) {}
  };
  // fHashLength in bytes: 28, 32, 48 or 64.
  class TSHA3Hash : public TDigestHash {
   public:
    explicit TSHA3Hash(Integer AHashLength);
    Integer HashLength() const { return fHashLength; }

   private:
    Integer fHashLength;
  };

  static TBytes HashOfBytes(const TBytes& ABytes, TShaHashAlgoritm AAlgorithm);
  // The text in the national ANSI code page (1250).
  static TBytes HashOfString(StringView AString, TShaHashAlgoritm AAlgorithm);
  // The whole stream from position 0, read in blocks until a read gives no bytes; the
  // stream is left at its end.
  static TBytes HashOfStream(TStream* AStream, TShaHashAlgoritm AAlgorithm);

  // A new digest object for the algorithm; ENALShaHash for one that is not served.
  static std::unique_ptr<TSHAHash> NewHash(TShaHashAlgoritm AAlgorithm);
};
