// X.509 certificates, private keys and CMS (PKCS #7) messages over OpenSSL's libcrypto:
// the operating system's certificate and message services as the framework's
// certificate objects need them.
#pragma once

#include "platform/runtime/SysUtils.h"

#include <memory>
#include <vector>

// A failure of the cryptographic library: its error code and text.
class ECryptoError : public Exception {
 public:
  ECryptoError(int32_t aCode, const String& aText) : Exception(aText), fCode(aCode) {}
  int32_t Code() const { return fCode; }

 private:
  int32_t fCode;
};

// A private key file that may not be used: readable by its group or by others, or not a
// regular file.
class EPrivateKeyFileError : public Exception {
 public:
  using Exception::Exception;
};

struct TX509Handle;
struct TPrivateKeyHandle;

// One certificate; copies share the same certificate.
class TX509Certificate {
 public:
  TX509Certificate() = default;
  // The first certificate of DER or PEM bytes; ECryptoError when there is none.
  static TX509Certificate FromBytes(const TBytes& aBytes);
  // Every certificate of a file (DER, or PEM with one or more certificates).
  static std::vector<TX509Certificate> LoadFile(const String& aFileName);

  bool IsNull() const { return !fHandle; }
  TBytes Der() const;
  // The simple display name: the common name, else the organisational unit, the
  // organisation or the e-mail address, else the first name part.
  String SubjectName() const;
  String IssuerName() const;
  // Validity in days since 1899-12-30, UTC.
  TDateTime NotBefore() const;
  TDateTime NotAfter() const;
  // The serial number's bytes, most significant first.
  TBytes SerialNumber() const;
  TBytes Sha1() const;
  // Same issuer and serial number.
  bool SameAs(const TX509Certificate& aOther) const;
  const TX509Handle* Handle() const { return fHandle.get(); }

 private:
  explicit TX509Certificate(std::shared_ptr<TX509Handle> aHandle) : fHandle(std::move(aHandle)) {}
  friend struct TCryptoAccess;
  std::shared_ptr<TX509Handle> fHandle;
};

class TPrivateKey {
 public:
  TPrivateKey() = default;
  // A PEM private key file (not encrypted); the file must be a regular file that its
  // group and others cannot read (EPrivateKeyFileError).
  static TPrivateKey LoadFile(const String& aFileName);
  bool IsNull() const { return !fHandle; }
  // Whether the key belongs to the certificate.
  bool Matches(const TX509Certificate& aCertificate) const;

 private:
  explicit TPrivateKey(std::shared_ptr<TPrivateKeyHandle> aHandle) : fHandle(std::move(aHandle)) {}
  friend struct TCryptoAccess;
  std::shared_ptr<TPrivateKeyHandle> fHandle;
};

// What a PKCS #12 file holds.
struct TPkcs12Contents {
  TX509Certificate Certificate;
  TPrivateKey Key;
  String FriendlyName;
};
// Reads a PKCS #12 file with the password (UTF-8 of it); the file is checked like a key
// file.
TPkcs12Contents LoadPkcs12File(const String& aFileName, const String& aPassword);

// The bytes of a private key file after the checks of TPrivateKey::LoadFile.
TBytes ReadPrivateKeyFile(const String& aFileName);

// A signed message (DER) of the content with the signer's certificate in it and no signed
// or unsigned attributes; the digest is the one of the signature algorithm aSignatureOid
// ("1.2.840.113549.1.1.11": SHA-256); aDetached leaves the content out.
TBytes CmsSign(const TBytes& aContent, const TX509Certificate& aSigner, const TPrivateKey& aKey,
               const String& aSignatureOid, bool aDetached);

struct TCmsVerification {
  bool Valid = false;
  TBytes Content;             // the signed content (of an attached signature)
  TX509Certificate Signer;    // the first signer's certificate
  String Error;               // why it is not valid
};
// Verifies a signed message: the signature over the content (aDetachedContent for a
// detached signature, else the content inside) and the signer's chain up to one of the
// trusted certificates at the current time. Never raises for a bad message.
TCmsVerification CmsVerify(const TBytes& aMessage, const TBytes* aDetachedContent,
                           const std::vector<TX509Certificate>& aTrusted);

// An enveloped message (DER) of the content for the recipient, encrypted with the cipher
// of the object identifier aCipherOid ("1.2.840.113549.3.7": triple DES in CBC mode).
TBytes CmsEncrypt(const TBytes& aContent, const TX509Certificate& aRecipient, const String& aCipherOid);
// The content of an enveloped message for the recipient's certificate and key.
TBytes CmsDecrypt(const TBytes& aMessage, const TX509Certificate& aRecipient, const TPrivateKey& aKey);
// Whether the enveloped message names the certificate as a recipient.
bool CmsHasRecipient(const TBytes& aMessage, const TX509Certificate& aRecipient);
