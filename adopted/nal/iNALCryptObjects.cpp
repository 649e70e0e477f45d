/*
 * Serves certificates out of folders on disk and uses them to sign, verify, encrypt and decrypt
 * messages. A location's folder gives the stores, a store gives one shared collection, and that
 * collection reads its files on first use and hands out certificate objects. The signer and the
 * encrypter are filled through setters before their work method is called; they reach the
 * certificate and its private key through the internals interface. Verification builds its list of
 * trusted roots from the "Root" stores on each call. Platform failures met under Guard leave as
 * ECryptoObjectsException.
 */
#include "adopted/nal/iNALCryptObjects.h"

#include "nx/zud/text/ZUDBuffer.h"
#include "nx/zud/numbers/iDateTime.h"
#include "nx/zud/streams/iZUDBase64.h"
#include "nx/zud/text/iZUDStrings.h"
#include "platform/os/Module.h"
#include "platform/files/SpecialFolders.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

// The extern declarations in the header give these constants external linkage; without them a
// const at namespace scope would be private to this unit. Arguments fill the placeholders in
// order, here the error code and then the message.
const char16_t* const SCryptoApiError = u"Chyba CryptoAPI: (%d) \r\n%s";
const char16_t* const SCryptNoCertContext = u"Nie je nastavený certifikačný kontext";
const char16_t* const SCryptCertDisplayText = u"Vystavené pre: %s, vystavil: %s, platný do: %s";

namespace {

namespace fs = std::filesystem;

// Names longer than this come back cut, as from a buffer of 128 characters with its
// terminating zero.
constexpr size_t cMaxNameLength = 127;

[[noreturn]] void RaiseCryptoApiError(const ECryptoError& aError) {
  throw ECryptoObjectsException(Format(SCryptoApiError, {aError.Code(), aError.Message()}));
}

// Runs a platform call, turning its failures into the unit's exception.
template <class F>
auto Guard(F&& aCall) {
  // The result is returned by value, so nothing handed out refers to the lambda's locals.
  // Exceptions of types not listed here pass through unchanged.
  try {
    return aCall();
  } catch (const ECryptoError& e) {
    RaiseCryptoApiError(e);
  } catch (const ECryptoObjectsException&) {
    // Already the unit's own type, so it keeps its text and gets no second error prefix.
    throw;
  } catch (const EPrivateKeyFileError& e) {
    // A key file problem has no platform error code, so only its message is carried over.
    throw ECryptoObjectsException(e.Message());
  }
}

// Counts UTF-16 units: a name of 127 stays whole, one of 130 loses its last 3.
String CutName(String aName) {
  if (aName.size() > cMaxNameLength) aName.resize(cMaxNameLength);
  return aName;
}

// Base64 text is plain ASCII, so each character fits one byte and the narrowing loses nothing.
// FromBase64Bytes is the way back.
TBytes Base64Bytes(const TBytes& aDer) {
  const String text = ZUDBase64::EncodeBase64(aDer);
  TBytes bytes;
  bytes.reserve(text.size());
  for (char16_t c : text) bytes.push_back(static_cast<uint8_t>(c));
  return bytes;
}

TBytes FromBase64Bytes(const TBytes& aBytes) {
  // US-ASCII: a byte above 0x7F is no character of the alphabet and is skipped with the
  // others that are not.
  String text;
  text.reserve(aBytes.size());
  for (uint8_t b : aBytes) text.push_back(b < 0x80 ? static_cast<char16_t>(b) : u'?');
  return ZUDBase64::DecodeBase64(text);
}

// Folds only A to Z, which is enough to compare file extensions: ".P12" becomes ".p12".
String Lower(const fs::path& aPath) {
  String text = Utf8ToString(aPath.string());
  for (char16_t& c : text)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return text;
}

class TNxCryptCertStore;

// One certificate with up to two sources for its private key: a key handed over at construction
// (PKCS #12) or the path of a key file that is read when first asked for. With neither, the object
// serves for verifying and as a recipient, but cannot sign or decrypt.
class TNxCryptCertificate : public TInterfaced<TInterfacedObject, INxCryptCertificateInternals, INxCryptCertificate> {
 public:
  TNxCryptCertificate(const TX509Certificate& aCert, TNxCryptCertStore* aStore, const String& aKeyFile,
                      const TPrivateKey& aKey, const String& aFriendlyName)
      : fContext(aCert), fStore(aStore), fKeyFile(aKeyFile), fKey(aKey), fFriendlyName(aFriendlyName) {
    NX_ASSERT(!aCert.IsNull(), u"A certificate object needs a certificate");
  }
  String Subject() override { return CutName(fContext.SubjectName()); }
  String Issuer() override { return CutName(fContext.IssuerName()); }
  TDateTime NotBefore() override { return fContext.NotBefore(); }
  TDateTime NotAfter() override { return fContext.NotAfter(); }
  String DisplayText() override {
    return Format(SCryptCertDisplayText, {Subject(), Issuer(), CFxDateTime::FormatDateTime(u"d.m.yyyy", NotAfter())});
  }
  String Thumbprint() override {
    // Base64 of the 20-byte SHA-1 digest, 28 characters and not the usual hex. Letter case matters
    // when it is compared.
    return Guard([&] { return ZUDBase64::EncodeBase64(fContext.Sha1()); });
  }
  TIntfPtr<INxCryptCertStore> Store() override;
  String SerialNumber() override { return ZUDBuffer::BinToHex(fContext.SerialNumber()); }
  String FriendlyName() override { return CutName(fFriendlyName); }
  // The platform's stores keep no key-provider information.
  String ProvName() override { return String(); }
  uint32_t ProvType() override { return 0; }
  const TX509Certificate& CertContext() override { return fContext; }
  // Answers without opening the key file, so PrivateKey can still raise after a true result when
  // that file cannot be read.
  bool HasAccessState() override { return !fKey.IsNull() || !fKeyFile.empty(); }
  void SetProvider(const String&, uint32_t) override {
    // Nothing to write: the platform's stores keep no key-provider information, and the
    // values read are not re-read anyway.
    if (fContext.IsNull()) throw ECryptoObjectsException(SCryptNoCertContext);
  }
  TPrivateKey PrivateKey() override {
    // The loaded key is kept, so the file is read once. If loading raises, fKey stays null and the
    // next call tries again.
    if (fKey.IsNull() && !fKeyFile.empty()) fKey = Guard([&] { return TPrivateKey::LoadFile(fKeyFile); });
    if (fKey.IsNull())
      throw ECryptoObjectsException(Format(u"Certifikát %s nemá privátny kľúč.", {Subject()}));
    return fKey;
  }

 private:
  TX509Certificate fContext;
  TNxCryptCertStore* fStore;  // not counted: the store outlives the certificates taken from it
  String fKeyFile;
  TPrivateKey fKey;
  String fFriendlyName;
};

// The certificates of one store, read from its folder at the first access and kept from then on.
// Each public method calls Load first, since fCertificates may not be touched before that.
class TNxCryptCertificates : public TInterfaced<TInterfacedObject, INxCryptCertificates> {
 public:
  explicit TNxCryptCertificates(TNxCryptCertStore* aStore) : fStore(aStore) {}
  TIntfPtr<INxCryptCertificate> GetItems(Integer aIndex) override {
    Load();
    NX_ASSERT(aIndex >= 0 && static_cast<size_t>(aIndex) < fCertificates->size(), u"Certificate index out of range");
    return (*fCertificates)[aIndex];
  }
  Integer Count() override {
    Load();
    return static_cast<Integer>(fCertificates->size());
  }
  Integer IndexOf(const TIntfPtr<INxCryptCertificate>& aCertificate) override {
    Load();
    auto internals = Supports<INxCryptCertificateInternals>(aCertificate);
    // An object that does not offer the internals interface cannot be compared and counts as not
    // found.
    if (!internals) return -1;
    for (size_t i = 0; i < fCertificates->size(); ++i) {
      auto other = Supports<INxCryptCertificateInternals>((*fCertificates)[i]);
      // Compares the certificates themselves and not the object pointers, so one wrapped from a
      // message is found here too.
      if (other->CertContext().SameAs(internals->CertContext())) return static_cast<Integer>(i);
    }
    return -1;
  }
  // Hashes the entries one by one until a thumbprint matches exactly; the first of several equal
  // ones wins.
  Integer IndexOf(const String& aThumbprint) override {
    Load();
    for (size_t i = 0; i < fCertificates->size(); ++i)
      if ((*fCertificates)[i]->Thumbprint() == aThumbprint) return static_cast<Integer>(i);
    return -1;
  }

 private:
  void Load();
  // Not counted, because the store holds this collection by a counted reference and a counted one
  // back would keep both alive for good. Load reads through it, so the store must still exist at
  // the first access.
  TNxCryptCertStore* fStore;
  // Without a value the folder has not been read; an empty vector means it was read and gave
  // nothing.
  std::optional<std::vector<TIntfPtr<INxCryptCertificate>>> fCertificates;
};

class TNxCryptCertStore : public TInterfaced<TInterfacedObject, INxCryptCertStoreInternals, INxCryptCertStore> {
 public:
  TNxCryptCertStore(const String& aName, const String& aFolder) : fName(aName) {
    NX_ASSERT(!aName.empty(), u"A certificate store needs a name");
    std::error_code ec;
    // The error_code overload does not throw: a missing or unreachable folder leaves fFolder
    // empty, and the store then simply has no certificates.
    if (fs::is_directory(fs::path(StringToUtf8(aFolder)), ec)) fFolder = aFolder;
  }
  String StoreName() override { return fName; }
  // The platform knows no localised store names.
  String LocalizedName() override { return fName; }
  TIntfPtr<INxCryptCertificates> Certificates() override {
    // Made once, so later calls share the same list and indexes stay valid between them.
    if (!fCertificates) fCertificates = new TNxCryptCertificates(this);
    return fCertificates;
  }
  String StoreHandle() override { return fFolder; }

 private:
  String fName;
  String fFolder;
  TIntfPtr<INxCryptCertificates> fCertificates;
};

// Defined only here because turning the raw pointer into an interface pointer needs the complete
// store class. A certificate without a store answers nil.
TIntfPtr<INxCryptCertStore> TNxCryptCertificate::Store() { return fStore; }

void TNxCryptCertificates::Load() {
  // Files added or removed later are not seen by this collection; a store taken from a new
  // GetCertSystemStores call reads the folder again.
  if (fCertificates) return;
  fCertificates.emplace();
  const String folder = fStore->StoreHandle();
  if (folder.empty()) return;
  std::vector<fs::path> files;
  std::error_code ec;
  // The error_code forms keep the listing from throwing: a folder that cannot be opened yields no
  // files, and a failed step ends the loop. Subfolders are not entered.
  for (fs::directory_iterator it(fs::path(StringToUtf8(folder)), ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(it->path());
  }
  // Directory order is unspecified; sorting makes the indexes, and which of several equal
  // certificates is found first, repeatable.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const String ext = Lower(file.extension());
    const String name = Utf8ToString(file.string());
    if (ext == u".p12" || ext == u".pfx") {
      // The key comes together with the certificate and is held in memory from here on, unlike a
      // ".key" file, which waits for PrivateKey. A file without a certificate adds no entry.
      TPkcs12Contents contents = Guard([&] { return LoadPkcs12File(name, String()); });
      if (!contents.Certificate.IsNull())
        fCertificates->push_back(
            new TNxCryptCertificate(contents.Certificate, fStore, String(), contents.Key, contents.FriendlyName));
    } else if (ext == u".pem" || ext == u".crt" || ext == u".cer" || ext == u".der") {
      fs::path keyPath = file;
      // Only the last extension is replaced: "firm.2.pem" looks for "firm.2.key". The
      // certificate's extension is matched in any letter case, but the key's is asked for in lower
      // case.
      keyPath.replace_extension(".key");
      const String keyFile = fs::is_regular_file(keyPath, ec) ? Utf8ToString(keyPath.string()) : String();
      // Each certificate in the file becomes an entry of its own, and all of them get the same key
      // file path.
      for (const TX509Certificate& cert : Guard([&] { return TX509Certificate::LoadFile(name); }))
        fCertificates->push_back(new TNxCryptCertificate(cert, fStore, keyFile, TPrivateKey(), String()));
    }
  }
}

// The stores of one location, listed once in the constructor. fNames and fStores run in parallel,
// so an index means the same store in both; the certificate files are not read until a store's
// collection is used.
class TNxCryptCertSystemStores : public TInterfaced<TInterfacedObject, INxCryptCertStores> {
 public:
  explicit TNxCryptCertSystemStores(TNxCryptCertSystemStoreLocation aLocation) {
    const String root = TNxCrypt::LocationFolder(aLocation);
    // A location without a folder is no error: it gives an object with Count 0.
    if (root.empty()) return;
    std::vector<fs::path> folders;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(StringToUtf8(root)), ec), end; !ec && it != end; it.increment(ec))
      if (it->is_directory(ec)) folders.push_back(it->path());
    // The order decides the indexes and also which store GetStores picks when names differ only in
    // letter case.
    std::sort(folders.begin(), folders.end());
    for (const fs::path& folder : folders) {
      fNames.push_back(Utf8ToString(folder.filename().string()));
      fStores.push_back(new TNxCryptCertStore(fNames.back(), Utf8ToString(folder.string())));
    }
  }
  Integer Count() override { return static_cast<Integer>(fNames.size()); }
  String GetNames(Integer aIndex) override {
    NX_ASSERT(aIndex >= 0 && aIndex < Count(), u"Store index out of range");
    return fNames[aIndex];
  }
  TIntfPtr<INxCryptCertStore> GetStores(const String& aName) override {
    TIntfPtr<INxCryptCertStore> result;
    // Runs to the end on purpose, so the last match wins: with folders "Root" and "root", sorted
    // in that order, asking for "ROOT" answers "root".
    for (size_t i = 0; i < fNames.size(); ++i)
      if (ZUDString::Same(fNames[i], aName, false)) result = fStores[i];
    return result;
  }
  TIntfPtr<INxCryptCertStore> GetItems(Integer aIndex) override {
    NX_ASSERT(aIndex >= 0 && aIndex < Count(), u"Store index out of range");
    return fStores[aIndex];
  }

 private:
  std::vector<String> fNames;
  std::vector<TIntfPtr<INxCryptCertStore>> fStores;
};

// The certificates of the "Root" stores of both locations.
std::vector<TX509Certificate> TrustedRoots() {
  std::vector<TX509Certificate> roots;
  // Both locations are read anew on each call, so a root certificate added to a folder counts from
  // the next verification on.
  for (TNxCryptCertSystemStoreLocation location : {csslCurrentUser, csslLocalMachine}) {
    // The list of stores is a temporary that is gone after this statement; the counted reference
    // in store keeps the one needed alive while its certificates are read.
    TIntfPtr<INxCryptCertStore> store = TNxCrypt::GetCertSystemStores(location)->GetStores(u"Root");
    // A location without a "Root" store adds nothing; when neither has one, the result is empty.
    if (!store) continue;
    TIntfPtr<INxCryptCertificates> certs = store->Certificates();
    for (Integer i = 0; i < certs->Count(); ++i)
      roots.push_back(Supports<INxCryptCertificateInternals>(certs->GetItems(i))->CertContext());
  }
  return roots;
}

// The reference points into the certificate object, so the caller must hold aCertificate for as
// long as it uses the result.
const TX509Certificate& ContextOf(const TIntfPtr<INxCryptCertificate>& aCertificate) {
  auto internals = Supports<INxCryptCertificateInternals>(aCertificate);
  NX_ASSERT(internals, u"The certificate is not one of this unit's");
  return internals->CertContext();
}

// Signs and verifies with one set of settings: fDetached and fEncodeBase64 apply to both
// directions, so a verifier must be set up as the signer was. The certificate is needed only for
// Sign.
class TNxCryptSimpleSigner : public TInterfaced<TInterfacedObject, INxCryptSimpleSigner> {
 public:
  TBytes Content() override { return fContent; }
  TIntfPtr<INxCryptCertificate> Certificate() override { return fCertificate; }
  bool Detached() override { return fDetached; }
  TNxCryptAlgorithm HashAlgorithm() override { return fHashAlgorithm; }
  bool EncodeBase64() override { return fEncodeBase64; }
  void SetContent(const TBytes& aValue) override { fContent = aValue; }
  void SetCertificate(const TIntfPtr<INxCryptCertificate>& aValue) override {
    NX_ASSERT(aValue, u"The signer needs a certificate");
    fCertificate = aValue;
  }
  void SetDetached(bool aValue) override { fDetached = aValue; }
  void SetHashAlgorithm(TNxCryptAlgorithm aValue) override { fHashAlgorithm = aValue; }
  void SetEncodeBase64(bool aValue) override { fEncodeBase64 = aValue; }
  TBytes Sign() override {
    NX_ASSERT(fCertificate, u"The signer needs a certificate");
    auto internals = Supports<INxCryptCertificateInternals>(fCertificate);
    // Fetched before any signing starts; a certificate without a key raises here with its subject
    // in the message.
    const TPrivateKey key = internals->PrivateKey();
    TBytes der = Guard([&] {
      return CmsSign(fContent, internals->CertContext(), key, CryptAlgorithmOid(fHashAlgorithm), fDetached);
    });
    return fEncodeBase64 ? Base64Bytes(der) : der;
  }
  bool Verify(const TBytes& aSignature) override {
    // Cleared first, so a verification that finds no signer does not show the one from an earlier
    // call.
    fSigner = nullptr;
    const TBytes message = fEncodeBase64 ? FromBase64Bytes(aSignature) : aSignature;
    // A detached signature does not carry its content, so SetContent must have been given the
    // signed bytes before. Otherwise the null pointer says that the content is inside the message.
    TCmsVerification verdict = CmsVerify(message, fDetached ? &fContent : nullptr, TrustedRoots());
    // Set even when the verdict is negative, so that the caller can show who signed; a signer
    // being present does not mean that the signature is valid.
    if (!verdict.Signer.IsNull()) fSigner = TNxCrypt::WrapCertificate(verdict.Signer);
    // Only content with a valid signature gets here. A failed or detached check leaves the earlier
    // value in place, so DecodedMessage belongs to a call that returned true for an attached
    // signature.
    if (verdict.Valid && !fDetached) fDecodedMessage = verdict.Content;
    return verdict.Valid;
  }
  TBytes DecodedMessage() override { return fDecodedMessage; }
  TIntfPtr<INxCryptCertificate> Signer() override { return fSigner; }

 private:
  TBytes fContent;
  TIntfPtr<INxCryptCertificate> fCertificate;
  bool fDetached = false;
  TNxCryptAlgorithm fHashAlgorithm = algRSA_RSA;
  bool fEncodeBase64 = false;
  TBytes fDecodedMessage;
  TIntfPtr<INxCryptCertificate> fSigner;
};

// fContent is the input of both directions: the plain bytes for Encrypt, the encrypted message for
// Decrypt. fEncodeBase64 likewise describes the output of the one and the input of the other.
class TNxCryptSimpleEncrypter : public TInterfaced<TInterfacedObject, INxCryptSimpleEncrypter> {
 public:
  TBytes Content() override { return fContent; }
  TIntfPtr<INxCryptCertificate> Certificate() override { return fCertificate; }
  TNxCryptAlgorithm EncryptAlgorithm() override { return fEncryptAlgorithm; }
  bool EncodeBase64() override { return fEncodeBase64; }
  void SetContent(const TBytes& aValue) override {
    NX_ASSERT(!aValue.empty(), u"The encrypter needs content");
    fContent = aValue;
  }
  void SetCertificate(const TIntfPtr<INxCryptCertificate>& aValue) override {
    NX_ASSERT(aValue, u"The encrypter needs a certificate");
    fCertificate = aValue;
  }
  void SetEncryptAlgorithm(TNxCryptAlgorithm aValue) override { fEncryptAlgorithm = aValue; }
  void SetEncodeBase64(bool aValue) override { fEncodeBase64 = aValue; }
  TBytes Encrypt() override {
    NX_ASSERT(fCertificate, u"The encrypter needs a certificate");
    // Encrypting takes only the recipient's certificate; no private key is asked for.
    TBytes der = Guard([&] { return CmsEncrypt(fContent, ContextOf(fCertificate), CryptAlgorithmOid(fEncryptAlgorithm)); });
    return fEncodeBase64 ? Base64Bytes(der) : der;
  }
  TBytes Decrypt(const TIntfPtr<INxCryptCertStore>& aStore) override {
    NX_ASSERT(aStore, u"Decrypting needs a store");
    const TBytes message = fEncodeBase64 ? FromBase64Bytes(fContent) : fContent;
    TIntfPtr<INxCryptCertificates> certs = aStore->Certificates();
    for (Integer i = 0; i < certs->Count(); ++i) {
      auto internals = Supports<INxCryptCertificateInternals>(certs->GetItems(i));
      // Both tests come before PrivateKey, so key files of certificates the message was not
      // encrypted for are never opened.
      if (!internals->HasAccessState() || !CmsHasRecipient(message, internals->CertContext())) continue;
      const TPrivateKey key = internals->PrivateKey();
      // The first matching certificate decides: if its decryption fails, the exception leaves the
      // method and no further one is tried.
      return Guard([&] { return CmsDecrypt(message, internals->CertContext(), key); });
    }
    // Reached when no certificate in the store is both a recipient and has a key. No platform
    // error lies behind it, hence the code 0.
    throw ECryptoObjectsException(Format(SCryptoApiError, {0, u"V úložisku nie je certifikát príjemcu správy s privátnym kľúčom."}));
  }

 private:
  TBytes fContent;
  TIntfPtr<INxCryptCertificate> fCertificate;
  TNxCryptAlgorithm fEncryptAlgorithm = algRSA_RSA;
  bool fEncodeBase64 = false;
};

}  // namespace

// The enum value is the index into the table, so both must keep the same order and length:
// algRSA_SHA256RSA is 6 and gives "1.2.840.113549.1.1.11". The order is not numeric: value 4, the
// OAEP one, ends in 6, and value 5, SHA-1 with RSA, ends in 5. A new enum value needs its entry at
// the same position.
const char16_t* CryptAlgorithmOid(TNxCryptAlgorithm aAlgorithm) {
  static constexpr const char16_t* oids[] = {
      u"1.2.840.113549.1.1.1",  u"1.2.840.113549.1.1.2",  u"1.2.840.113549.1.1.3", u"1.2.840.113549.1.1.4",
      u"1.2.840.113549.1.1.6",  u"1.2.840.113549.1.1.5",  u"1.2.840.113549.1.1.11", u"1.2.840.113549.1.1.12",
      u"1.2.840.113549.1.1.13", u"1.2.840.113549.3.2",    u"1.2.840.113549.3.4",   u"1.2.840.113549.3.7",
      u"1.2.840.113549.3.9",
  };
  NX_ASSERT(aAlgorithm < std::size(oids), u"Unknown algorithm");
  return oids[aAlgorithm];
}

String TNxCrypt::LocationFolder(TNxCryptCertSystemStoreLocation aLocation) {
  switch (aLocation) {
    case csslCurrentUser: {
      const String config = XdgBaseDir(xdgConfig);
      // Without a configuration folder the answer is empty; appending to it would give a path at
      // the file system's root.
      return config.empty() ? String() : config + u"/Wexo Software/Certificates";
    }
    case csslLocalMachine: {
      const String package = PackageFolder();
      // Appended without a separator, so the package folder's path has to end in one: "/opt/app/"
      // gives "/opt/app/Certificates".
      return package.empty() ? String() : package + u"Certificates";
    }
    default:
      return String();
  }
}

// Each call lists the folders again and builds new store objects, so hold on to the result instead
// of calling this in a loop.
TIntfPtr<INxCryptCertStores> TNxCrypt::GetCertSystemStores(TNxCryptCertSystemStoreLocation aLocation) {
  return new TNxCryptCertSystemStores(aLocation);
}

// Has neither store nor key: Store answers nil, HasAccessState false, and PrivateKey raises, so it
// cannot be used for signing.
TIntfPtr<INxCryptCertificate> TNxCrypt::WrapCertificate(const TX509Certificate& aCertificate) {
  return new TNxCryptCertificate(aCertificate, nullptr, String(), TPrivateKey(), String());
}

TIntfPtr<INxCryptSimpleSigner> TNxCrypt::CreateSimpleSigner() { return new TNxCryptSimpleSigner(); }
TIntfPtr<INxCryptSimpleEncrypter> TNxCrypt::CreateSimpleEncrypter() { return new TNxCryptSimpleEncrypter(); }

// One-call form of the signer. A fresh object is used each time and every setting is passed, so
// nothing carries over from earlier signatures.
TBytes TNxCrypt::SignMessage(const TBytes& aMessage, const TIntfPtr<INxCryptCertificate>& aCertificate,
                             TNxCryptAlgorithm aHashAlgorithm, bool aDetached, bool aBase64) {
  NX_ASSERT(aCertificate, u"SignMessage needs a certificate");
  TIntfPtr<INxCryptSimpleSigner> signer = CreateSimpleSigner();
  signer->SetContent(aMessage);
  signer->SetCertificate(aCertificate);
  signer->SetHashAlgorithm(aHashAlgorithm);
  signer->SetDetached(aDetached);
  signer->SetEncodeBase64(aBase64);
  return signer->Sign();
}

// One-call form of the encrypter; the message must not be empty, as SetContent asserts.
TBytes TNxCrypt::EncryptMessage(const TBytes& aMessage, const TIntfPtr<INxCryptCertificate>& aCertificate,
                                TNxCryptAlgorithm aEncryptAlgorithm, bool aBase64) {
  NX_ASSERT(aCertificate, u"EncryptMessage needs a certificate");
  TIntfPtr<INxCryptSimpleEncrypter> encrypter = CreateSimpleEncrypter();
  encrypter->SetContent(aMessage);
  encrypter->SetCertificate(aCertificate);
  encrypter->SetEncryptAlgorithm(aEncryptAlgorithm);
  encrypter->SetEncodeBase64(aBase64);
  return encrypter->Encrypt();
}
