// Certificate stores, certificates, message signing and encryption (PKCS #7), through
// reference-counted interfaces over the platform's certificate services (OpenSSL).
//
// A store is a folder of certificate files: PEM or DER certificates (.pem, .crt, .cer,
// .der; a PEM file may hold several) and PKCS #12 files (.p12, .pfx, read with an empty
// password). A certificate file "name.ext" has its private key, when it has one, in the
// PEM file "name.key" beside it. Key files and PKCS #12 files must be readable by their
// owner only. The stores of a location are the subfolders of its folder:
// csslCurrentUser: $XDG_CONFIG_HOME/Wexo Software/Certificates (default ~/.config),
// csslLocalMachine: the "Certificates" folder of the package folder; the other locations
// have no stores. Signatures are trusted through the certificates of the "Root" stores
// of both locations.
#pragma once

#include "platform/archives/Crypto.h"
#include "platform/runtime/Interfaces.h"
#include "platform/runtime/SysUtils.h"

NX_DECLARE_EXCEPTION(ECryptoObjectsException, Exception);

enum TNxCryptCertSystemStoreLocation : uint8_t {
  csslCurrentUser,
  csslLocalMachine,
  csslCurrentService,
  csslServices,
  csslUsers,
  csslCurrentUserGroupPolicy,
  csslLocalMachineGroupPolicy,
  csslLocalMachineEnterprise,
};

enum TNxCryptAlgorithm : uint8_t {
  algRSA_RSA,
  algRSA_MD2RSA,
  algRSA_MD4RSA,
  algRSA_MD5RSA,
  algRSA_SETOAEP_RSA,
  algRSA_SHA1RSA,
  algRSA_SHA256RSA,
  algRSA_SHA384RSA,
  algRSA_SHA512RSA,
  algRSA_RC2CBC,
  algRSA_RC4,
  algRSA_DES_EDE3_CBC,
  algRSA_RC5_CBCPad,
};
// The object identifier of the algorithm.
const char16_t* CryptAlgorithmOid(TNxCryptAlgorithm aAlgorithm);

class INxCryptCertStore;
class INxCryptCertificates;
class INxCryptCertificate;

class INxCryptCertStores : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{8C0A7424-CE85-424B-836A-DE9E206F57FA}");
  virtual Integer Count() = 0;
  virtual String GetNames(Integer aIndex) = 0;
  // The store of that name (letter case ignored; the last of several); nil when none.
  virtual TIntfPtr<INxCryptCertStore> GetStores(const String& aName) = 0;
  virtual TIntfPtr<INxCryptCertStore> GetItems(Integer aIndex) = 0;
};

class INxCryptCertStore : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{44515486-9990-4E0D-ACFF-74251B01BBA4}");
  virtual String StoreName() = 0;
  virtual String LocalizedName() = 0;
  virtual TIntfPtr<INxCryptCertificates> Certificates() = 0;
};

class INxCryptCertStoreInternals : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{7052C127-0696-4B80-8D66-2F7508324C11}");
  // The store's folder; empty when the store could not be opened.
  virtual String StoreHandle() = 0;
};

class INxCryptCertificates : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{C74997A0-37BB-4DBF-8324-52FF48368896}");
  virtual TIntfPtr<INxCryptCertificate> GetItems(Integer aIndex) = 0;
  virtual Integer Count() = 0;
  virtual Integer IndexOf(const TIntfPtr<INxCryptCertificate>& aCertificate) = 0;
  virtual Integer IndexOf(const String& aThumbprint) = 0;
};

class INxCryptCertificate : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{D4720F33-217D-4317-8F17-D1898A82ED87}");
  virtual String Subject() = 0;
  virtual String Issuer() = 0;
  virtual TDateTime NotBefore() = 0;
  virtual TDateTime NotAfter() = 0;
  virtual String DisplayText() = 0;
  virtual String Thumbprint() = 0;
  // The store the certificate came from; nil for a certificate taken from a message.
  virtual TIntfPtr<INxCryptCertStore> Store() = 0;
  virtual String SerialNumber() = 0;
  virtual String FriendlyName() = 0;
  virtual String ProvName() = 0;
  virtual uint32_t ProvType() = 0;
};

class INxCryptCertificateInternals : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{293819C3-A5AF-468E-A603-1A582F26D731}");
  virtual const TX509Certificate& CertContext() = 0;
  // Whether the certificate has a private key beside it.
  virtual bool HasAccessState() = 0;
  virtual void SetProvider(const String& aProvName, uint32_t aProvType) = 0;
  // The certificate's private key, read from its file (checked as key files are);
  // ECryptoObjectsException when it has none.
  virtual TPrivateKey PrivateKey() = 0;
};

class INxCryptSimpleSigner : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{BA285013-4D0F-42EA-BF74-30935BA05038}");
  virtual TBytes Content() = 0;
  virtual TIntfPtr<INxCryptCertificate> Certificate() = 0;
  virtual bool Detached() = 0;
  virtual TNxCryptAlgorithm HashAlgorithm() = 0;
  virtual bool EncodeBase64() = 0;
  virtual void SetContent(const TBytes& aValue) = 0;
  virtual void SetCertificate(const TIntfPtr<INxCryptCertificate>& aValue) = 0;
  virtual void SetDetached(bool aValue) = 0;
  virtual void SetHashAlgorithm(TNxCryptAlgorithm aValue) = 0;
  virtual void SetEncodeBase64(bool aValue) = 0;
  virtual TBytes Sign() = 0;
  // True for a valid signature whose signer's certificate leads to a trusted root and
  // is valid now; false for anything else, never raising.
  virtual bool Verify(const TBytes& aSignature) = 0;
  virtual TBytes DecodedMessage() = 0;
  // The signer's certificate of the last verification that found one; nil otherwise.
  virtual TIntfPtr<INxCryptCertificate> Signer() = 0;
};

class INxCryptSimpleEncrypter : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{AF985BF4-ECDA-403C-9342-0A7D9577AE73}");
  virtual TBytes Content() = 0;
  virtual TIntfPtr<INxCryptCertificate> Certificate() = 0;
  virtual TNxCryptAlgorithm EncryptAlgorithm() = 0;
  virtual bool EncodeBase64() = 0;
  virtual void SetContent(const TBytes& aValue) = 0;
  virtual void SetCertificate(const TIntfPtr<INxCryptCertificate>& aValue) = 0;
  virtual void SetEncryptAlgorithm(TNxCryptAlgorithm aValue) = 0;
  virtual void SetEncodeBase64(bool aValue) = 0;
  virtual TBytes Encrypt() = 0;
  virtual TBytes Decrypt(const TIntfPtr<INxCryptCertStore>& aStore) = 0;
};

class TNxCrypt {
 public:
  TNxCrypt() = delete;
  static TIntfPtr<INxCryptCertStores> GetCertSystemStores(TNxCryptCertSystemStoreLocation aLocation);
  // A certificate that belongs to no store (one read from a file or a message).
  static TIntfPtr<INxCryptCertificate> WrapCertificate(const TX509Certificate& aCertificate);
  static TIntfPtr<INxCryptSimpleSigner> CreateSimpleSigner();
  static TIntfPtr<INxCryptSimpleEncrypter> CreateSimpleEncrypter();
  static TBytes SignMessage(const TBytes& aMessage, const TIntfPtr<INxCryptCertificate>& aCertificate,
                            TNxCryptAlgorithm aHashAlgorithm, bool aDetached, bool aBase64);
  static TBytes EncryptMessage(const TBytes& aMessage, const TIntfPtr<INxCryptCertificate>& aCertificate,
                               TNxCryptAlgorithm aEncryptAlgorithm, bool aBase64);
  // The folder of a location's stores; empty for a location without stores.
  static String LocationFolder(TNxCryptCertSystemStoreLocation aLocation);
};

// Texts.
extern const char16_t* const SCryptoApiError;  // "Chyba CryptoAPI: (%d) \r\n%s"
extern const char16_t* const SCryptNoCertContext;  // "Nie je nastavený certifikačný kontext"
extern const char16_t* const SCryptCertDisplayText;  // "Vystavené pre: %s, vystavil: %s, platný do: %s"
