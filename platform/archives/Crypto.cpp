/*
 * Wraps OpenSSL for X.509 certificates, private keys, PKCS #12 files and CMS messages. Bytes enter
 * through memory BIOs, OpenSSL builds its objects from them, and results leave as byte arrays or
 * as shared handles that free the object with their last copy. Failed OpenSSL calls mostly become
 * ECryptoError with the text of the library's error queue. That queue outlives a call, so code
 * that expects a failure and goes on clears it, or a later error could report the wrong cause.
 * CmsVerify puts failures in its result instead of throwing.
 */
#include "platform/archives/Crypto.h"

#include "platform/files/FileSystem.h"
#include "platform/files/Files.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

// Owns one reference to the certificate. Copies of a TX509Certificate share this object through a
// shared_ptr, so the reference is dropped once, with the last copy.
struct TX509Handle {
  X509* Cert;
  ~TX509Handle() { X509_free(Cert); }
};
struct TPrivateKeyHandle {
  EVP_PKEY* Key;
  ~TPrivateKeyHandle() { EVP_PKEY_free(Key); }
};

// The bridge between the free functions and the handle inside a certificate or key. Cert and Key
// lend the raw pointer, null for an empty object: the caller must not free it or keep it longer
// than the object lives. Wrap goes the other way and owns what it is given.
struct TCryptoAccess {
  static X509* Cert(const TX509Certificate& aCert) { return aCert.fHandle ? aCert.fHandle->Cert : nullptr; }
  static EVP_PKEY* Key(const TPrivateKey& aKey) { return aKey.fHandle ? aKey.fHandle->Key : nullptr; }
  // Takes over the reference.
  static TX509Certificate Wrap(X509* aCert) {
    return TX509Certificate(std::shared_ptr<TX509Handle>(new TX509Handle{aCert}));
  }
  static TPrivateKey Wrap(EVP_PKEY* aKey) {
    return TPrivateKey(std::shared_ptr<TPrivateKeyHandle>(new TPrivateKeyHandle{aKey}));
  }
};

namespace {

template <class T, void (*F)(T*)>
struct TFreeWith {
  void operator()(T* p) const { F(p); }
};
using TBioPtr = std::unique_ptr<BIO, TFreeWith<BIO, BIO_free_all>>;
using TCmsPtr = std::unique_ptr<CMS_ContentInfo, TFreeWith<CMS_ContentInfo, CMS_ContentInfo_free>>;
using TStorePtr = std::unique_ptr<X509_STORE, TFreeWith<X509_STORE, X509_STORE_free>>;
// Frees the stack but not the certificates in it, which suits a stack of borrowed pointers.
void FreeCertStack(STACK_OF(X509) * s) { sk_X509_free(s); }
using TCertStackPtr = std::unique_ptr<STACK_OF(X509), TFreeWith<STACK_OF(X509), FreeCertStack>>;

// The library's oldest queued error (code and text); the queue is emptied.
[[noreturn]] void RaiseCryptoError(const char16_t* aWhat) {
  // Peeks at the most recently queued error, so the entry is still there until its text has been
  // made; 0 means nothing was queued, and the message is then aWhat alone.
  const unsigned long code = ERR_peek_last_error();
  char text[256] = {};
  if (code != 0) ERR_error_string_n(code, text, sizeof text);
  ERR_clear_error();
  String message = aWhat;
  if (text[0]) message += u": " + Utf8ToString(text);
  throw ECryptoError(static_cast<int32_t>(code), message);
}

// The BIO reads straight from aBytes without copying, so the array has to outlive it and stay
// unchanged while it is read. An empty array may have a null data pointer, which OpenSSL refuses,
// hence the empty literal.
TBioPtr MemoryBio(const TBytes& aBytes) {
  BIO* bio = BIO_new_mem_buf(aBytes.empty() ? "" : reinterpret_cast<const char*>(aBytes.data()),
                             static_cast<int>(aBytes.size()));
  if (!bio) RaiseCryptoError(u"Out of memory");
  return TBioPtr(bio);
}

TBioPtr OutputBio() {
  BIO* bio = BIO_new(BIO_s_mem());
  if (!bio) RaiseCryptoError(u"Out of memory");
  return TBioPtr(bio);
}

// Copies the data out, because the buffer belongs to the BIO and goes away with it.
TBytes BioBytes(BIO* aBio) {
  char* data = nullptr;
  const long size = BIO_get_mem_data(aBio, &data);
  return size > 0 ? TBytes(reinterpret_cast<uint8_t*>(data), reinterpret_cast<uint8_t*>(data) + size) : TBytes();
}

TBytes ReadWholeFile(int aFd) {
  TBytes bytes;
  uint8_t buffer[8192];
  for (;;) {
    const ssize_t n = FsRead(aFd, buffer, sizeof buffer);
    if (n < 0) {
      // A signal that interrupts the read is no failure, and the same read is tried again.
      if (errno == EINTR) continue;
      return {};
    }
    if (n == 0) return bytes;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
}

String ModeText(mode_t aMode) {
  char text[8];
  std::snprintf(text, sizeof text, "%03o", static_cast<unsigned>(aMode & 0777));
  return Utf8ToString(text);
}

// With aPrivate set, the file has to be a regular one that neither group nor others can read. Mode
// 0640 leaves 0040 after the mask and is refused, with 640 in the message; 0600 passes. Both
// checks come before any byte is read, and each way out closes the descriptor.
TBytes ReadFileBytes(const String& aFileName, bool aPrivate) {
  const std::string path = StringToUtf8(aFileName);
  const int fd = FsOpen(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw EFOpenError(Format(u"Cannot open file \"%s\". %s", {aFileName, SysErrorMessage(errno)}));
  struct stat st {};
  const bool statted = FsFstat(fd, &st) == 0;
  if (aPrivate && (!statted || !S_ISREG(st.st_mode))) {
    FsClose(fd);
    throw EPrivateKeyFileError(Format(u"Súbor s privátnym kľúčom %s nie je obyčajný súbor.", {aFileName}));
  }
  // The mode is taken from the opened file, so it is the file that is read.
  if (aPrivate && (st.st_mode & (S_IRGRP | S_IROTH)) != 0) {
    FsClose(fd);
    throw EPrivateKeyFileError(
        Format(u"Súbor s privátnym kľúčom %s môžu čítať aj iní používatelia (práva %s); povoľte ho len vlastníkovi "
               u"(chmod 600).",
               {aFileName, ModeText(st.st_mode)}));
  }
  TBytes bytes = ReadWholeFile(fd);
  FsClose(fd);
  return bytes;
}

// Gives the first entry of that kind as UTF-8 text, whatever string type the certificate uses. The
// -1 starts the search before entry 0. A missing entry gives an empty string, which SimpleName
// takes as a sign to try the next kind.
String NameEntry(X509_NAME* aName, int aNid) {
  const int index = X509_NAME_get_index_by_NID(aName, aNid, -1);
  if (index < 0) return String();
  ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(aName, index));
  unsigned char* utf8 = nullptr;
  const int length = ASN1_STRING_to_UTF8(&utf8, data);
  if (length < 0) return String();
  String text = Utf8ToString(std::string(reinterpret_cast<char*>(utf8), length));
  OPENSSL_free(utf8);
  return text;
}

// The first non-empty entry wins, in the order of the list: common name, unit, organisation,
// e-mail.
String SimpleName(X509_NAME* aName) {
  if (!aName) return String();
  for (int nid : {NID_commonName, NID_organizationalUnitName, NID_organizationName, NID_pkcs9_emailAddress}) {
    String text = NameEntry(aName, nid);
    if (!text.empty()) return text;
  }
  if (X509_NAME_entry_count(aName) == 0) return String();
  // None of the preferred kinds has text, so the name's first entry is used, whatever its kind.
  return NameEntry(aName, OBJ_obj2nid(X509_NAME_ENTRY_get_object(X509_NAME_get_entry(aName, 0))));
}

// Gives 0, the same value as day 0 itself, for a missing or unreadable time. The day count treats
// March as the first month, so that a leap day is the last day of its year and needs no special
// case; January and February therefore belong to the year before.
TDateTime AsnTimeToDateTime(const ASN1_TIME* aTime) {
  struct tm t {};
  if (!aTime || ASN1_TIME_to_tm(aTime, &t) != 1) return 0;
  // Days from 1970-01-01 (civil calendar), moved to the framework's day 0, 1899-12-30.
  const int y = t.tm_year + 1900 - (t.tm_mon < 2 ? 1 : 0);
  // Eras are 400 years of 146097 days each. Subtracting 399 first makes the division round down
  // for negative years.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned m = static_cast<unsigned>(t.tm_mon + 1);
  // For 1970-01-01, y is 1969, era 4 and yoe 369. Here m is 1, so (153 * 10 + 2) / 5 = 306 and doy
  // is 306. Then doe is 134685 + 92 - 3 + 306 = 135080, and days is 584388 + 135080 - 719468 = 0.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + t.tm_mday - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const long days = era * 146097L + static_cast<long>(doe) - 719468L;
  // 25569 is the number of days from 1899-12-30 to 1970-01-01. The time of day is the fraction:
  // noon is 43200 / 86400 = 0.5.
  return static_cast<double>(days + 25569) + (t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec) / 86400.0;
}

const EVP_MD* DigestOfSignatureOid(const String& aOid) {
  // The 1 accepts only the dotted form, not names. For example, 1.2.840.113549.1.1.11 is RSA with
  // SHA-256 and gives the SHA-256 digest.
  ASN1_OBJECT* object = OBJ_txt2obj(StringToUtf8(aOid).c_str(), 1);
  const int nid = object ? OBJ_obj2nid(object) : NID_undef;
  ASN1_OBJECT_free(object);
  int digestNid = NID_undef, keyNid = NID_undef;
  // An algorithm without a separate digest, such as Ed25519, is refused here, since CmsSign has to
  // name one.
  if (nid == NID_undef || !OBJ_find_sigid_algs(nid, &digestNid, &keyNid) || digestNid == NID_undef)
    throw ECryptoError(0, Format(u"%s is no signature algorithm with a digest", {aOid}));
  const EVP_MD* md = EVP_get_digestbynid(digestNid);
  if (!md) throw ECryptoError(0, Format(u"The digest of %s is not available", {aOid}));
  return md;
}

const EVP_CIPHER* CipherOfOid(const String& aOid) {
  ASN1_OBJECT* object = OBJ_txt2obj(StringToUtf8(aOid).c_str(), 1);
  const int nid = object ? OBJ_obj2nid(object) : NID_undef;
  ASN1_OBJECT_free(object);
  // An OID can be known to the library and still not be a cipher, so both cases end in the same
  // error.
  const EVP_CIPHER* cipher = nid == NID_undef ? nullptr : EVP_get_cipherbynid(nid);
  if (!cipher) throw ECryptoError(0, Format(u"%s is no content-encryption algorithm that is available", {aOid}));
  return cipher;
}

TCmsPtr ReadCms(const TBytes& aMessage) {
  TBioPtr in = MemoryBio(aMessage);
  CMS_ContentInfo* cms = d2i_CMS_bio(in.get(), nullptr);
  if (!cms) RaiseCryptoError(u"The message is no CMS message");
  return TCmsPtr(cms);
}

TBytes WriteCms(CMS_ContentInfo* aCms) {
  TBioPtr out = OutputBio();
  if (i2d_CMS_bio(out.get(), aCms) != 1) RaiseCryptoError(u"Cannot write the CMS message");
  return BioBytes(out.get());
}

}  // namespace

// ---- certificates

TX509Certificate TX509Certificate::FromBytes(const TBytes& aBytes) {
  {
    // d2i_X509 moves the pointer it is given, so it gets a copy.
    const unsigned char* p = aBytes.data();
    X509* cert = aBytes.empty() ? nullptr : d2i_X509(nullptr, &p, static_cast<long>(aBytes.size()));
    if (cert) return TCryptoAccess::Wrap(cert);
  }
  // Failing as DER is normal for PEM input. Its errors are dropped so that a failure below reports
  // the PEM attempt.
  ERR_clear_error();
  TBioPtr in = MemoryBio(aBytes);
  X509* cert = PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr);
  if (!cert) RaiseCryptoError(u"No certificate");
  return TCryptoAccess::Wrap(cert);
}

// A DER file gives one certificate and a PEM file one for each block that can be read. Unlike
// FromBytes, a file with no certificate gives an empty list, not an exception.
std::vector<TX509Certificate> TX509Certificate::LoadFile(const String& aFileName) {
  const TBytes bytes = ReadFileBytes(aFileName, false);
  std::vector<TX509Certificate> result;
  const unsigned char* p = bytes.data();
  if (X509* cert = bytes.empty() ? nullptr : d2i_X509(nullptr, &p, static_cast<long>(bytes.size()))) {
    result.push_back(TCryptoAccess::Wrap(cert));
    return result;
  }
  ERR_clear_error();
  TBioPtr in = MemoryBio(bytes);
  while (X509* cert = PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr)) result.push_back(TCryptoAccess::Wrap(cert));
  // The loop ends when a read fails, which leaves an error in the queue even after a good file.
  ERR_clear_error();
  return result;
}

TBytes TX509Certificate::Der() const {
  // A null pointer makes i2d_X509 allocate the buffer, which OPENSSL_free then has to release.
  unsigned char* der = nullptr;
  const int size = fHandle ? i2d_X509(fHandle->Cert, &der) : -1;
  if (size < 0) return {};
  TBytes bytes(der, der + size);
  OPENSSL_free(der);
  return bytes;
}

String TX509Certificate::SubjectName() const { return fHandle ? SimpleName(X509_get_subject_name(fHandle->Cert)) : String(); }
String TX509Certificate::IssuerName() const { return fHandle ? SimpleName(X509_get_issuer_name(fHandle->Cert)) : String(); }
TDateTime TX509Certificate::NotBefore() const { return fHandle ? AsnTimeToDateTime(X509_get0_notBefore(fHandle->Cert)) : 0; }
TDateTime TX509Certificate::NotAfter() const { return fHandle ? AsnTimeToDateTime(X509_get0_notAfter(fHandle->Cert)) : 0; }

TBytes TX509Certificate::SerialNumber() const {
  if (!fHandle) return {};
  // The content bytes of the encoded integer, as the certificate carries them: two's
  // complement, with the zero byte in front that keeps a high first bit positive (the
  // library's own form holds the magnitude only).
  unsigned char* der = nullptr;
  const int size = i2d_ASN1_INTEGER(X509_get0_serialNumber(fHandle->Cert), &der);
  if (size <= 0) return {};
  TBytes result;
  const unsigned char* p = der;
  long length = 0;
  int tag = 0, cls = 0;
  // Bit 0x80 of the result marks a header that could not be parsed. Serial 128 is encoded as 02 02
  // 00 80; after the tag and length are skipped, 00 80 is left.
  if (!(ASN1_get_object(&p, &length, &tag, &cls, size) & 0x80) && tag == V_ASN1_INTEGER && length >= 0 &&
      p + length <= der + size)
    result.assign(p, p + length);
  OPENSSL_free(der);
  return result;
}

TBytes TX509Certificate::Sha1() const {
  if (!fHandle) return {};
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (X509_digest(fHandle->Cert, EVP_sha1(), digest, &size) != 1) RaiseCryptoError(u"Cannot hash the certificate");
  return TBytes(digest, digest + size);
}

// Compares issuer and serial number, not the whole encoding. An empty certificate equals nothing,
// not even another empty one.
bool TX509Certificate::SameAs(const TX509Certificate& aOther) const {
  if (!fHandle || !aOther.fHandle) return false;
  return X509_issuer_and_serial_cmp(fHandle->Cert, aOther.fHandle->Cert) == 0;
}

// ---- keys

TBytes ReadPrivateKeyFile(const String& aFileName) { return ReadFileBytes(aFileName, true); }

TPrivateKey TPrivateKey::LoadFile(const String& aFileName) {
  TBytes bytes = ReadPrivateKeyFile(aFileName);
  TBioPtr in = MemoryBio(bytes);
  EVP_PKEY* key = PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr);
  // Wiped only after parsing, because the BIO reads from this very array, and before the check, so
  // that the key text is cleared on failure too.
  OPENSSL_cleanse(bytes.data(), bytes.size());
  // The library's error text names no part of the key.
  if (!key) RaiseCryptoError(u"No private key");
  return TCryptoAccess::Wrap(key);
}

bool TPrivateKey::Matches(const TX509Certificate& aCertificate) const {
  X509* cert = TCryptoAccess::Cert(aCertificate);
  // Compares the public key in the certificate with the one belonging to the private key. A
  // mismatch is an ordinary answer here, so the errors it queues are cleared.
  const bool result = fHandle && cert && X509_check_private_key(cert, fHandle->Key) == 1;
  ERR_clear_error();
  return result;
}

// The file gets the same permission checks as a private key file. Either the certificate or the
// key may be missing from the result, so callers have to test both.
TPkcs12Contents LoadPkcs12File(const String& aFileName, const String& aPassword) {
  TBytes bytes = ReadPrivateKeyFile(aFileName);
  TBioPtr in = MemoryBio(bytes);
  PKCS12* p12 = d2i_PKCS12_bio(in.get(), nullptr);
  OPENSSL_cleanse(bytes.data(), bytes.size());
  if (!p12) RaiseCryptoError(u"No PKCS #12 file");
  std::string password = StringToUtf8(aPassword);
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* chain = nullptr;
  const int ok = PKCS12_parse(p12, password.c_str(), &key, &cert, &chain);
  OPENSSL_cleanse(password.data(), password.size());
  PKCS12_free(p12);
  // The additional certificates are not part of the result and are freed whether or not parsing
  // worked.
  sk_X509_pop_free(chain, X509_free);
  if (ok != 1) {
    EVP_PKEY_free(key);
    X509_free(cert);
    RaiseCryptoError(u"Cannot read the PKCS #12 file");
  }
  TPkcs12Contents contents;
  if (cert) {
    int length = 0;
    // The friendly name is stored as the certificate's alias, so it stays empty when there is no
    // certificate or no alias.
    if (unsigned char* alias = X509_alias_get0(cert, &length))
      contents.FriendlyName = Utf8ToString(std::string(reinterpret_cast<char*>(alias), length));
    contents.Certificate = TCryptoAccess::Wrap(cert);
  }
  if (key) contents.Key = TCryptoAccess::Wrap(key);
  return contents;
}

// ---- messages

TBytes CmsSign(const TBytes& aContent, const TX509Certificate& aSigner, const TPrivateKey& aKey,
               const String& aSignatureOid, bool aDetached) {
  NX_ASSERT(!aSigner.IsNull() && !aKey.IsNull(), u"Signing needs a certificate and its key");
  const EVP_MD* md = DigestOfSignatureOid(aSignatureOid);
  // CMS_PARTIAL leaves the message open so that a signer with a chosen digest can be added before
  // CMS_final; CMS_BINARY stops line endings from being translated, which would change the signed
  // bytes.
  const unsigned flags = CMS_BINARY | CMS_PARTIAL | (aDetached ? CMS_DETACHED : 0);
  TCmsPtr cms(CMS_sign(nullptr, nullptr, nullptr, nullptr, flags));
  if (!cms) RaiseCryptoError(u"Cannot sign");
  // No signed attributes (no content type, digest, signing time or capabilities): the
  // signature is over the content itself, and the same content signed again gives the
  // same bytes.
  if (!CMS_add1_signer(cms.get(), TCryptoAccess::Cert(aSigner), TCryptoAccess::Key(aKey), md,
                       CMS_BINARY | CMS_NOATTR))
    RaiseCryptoError(u"Cannot sign");
  TBioPtr in = MemoryBio(aContent);
  // The content is read, digested and signed only here, so the signer has to be added before.
  if (CMS_final(cms.get(), in.get(), nullptr, flags) != 1) RaiseCryptoError(u"Cannot sign");
  return WriteCms(cms.get());
}

TCmsVerification CmsVerify(const TBytes& aMessage, const TBytes* aDetachedContent,
                           const std::vector<TX509Certificate>& aTrusted) {
  // Failures inside the try block end up in result.Error, with Valid false and no content.
  TCmsVerification result;
  try {
    TCmsPtr cms = ReadCms(aMessage);
    TStorePtr store(X509_STORE_new());
    if (!store) RaiseCryptoError(u"Out of memory");
    // A new store is empty, so the signer's chain has to end in one of the certificates passed in;
    // the system's own roots are not consulted.
    for (const TX509Certificate& cert : aTrusted) X509_STORE_add_cert(store.get(), TCryptoAccess::Cert(cert));
    // A null content BIO makes OpenSSL check the content embedded in the message.
    TBioPtr content = aDetachedContent ? MemoryBio(*aDetachedContent) : TBioPtr();
    TBioPtr out = OutputBio();
    const int ok = CMS_verify(cms.get(), nullptr, store.get(), content.get(), out.get(), CMS_BINARY);
    // Read before the outcome is checked, so Signer can be filled in while Valid is false. Callers
    // have to look at Valid first.
    if (STACK_OF(X509)* signers = CMS_get0_signers(cms.get())) {
      if (sk_X509_num(signers) > 0) {
        X509* signer = sk_X509_value(signers, 0);
        // The stack only lends its certificates; the handle frees one reference, so it needs one
        // of its own.
        X509_up_ref(signer);
        result.Signer = TCryptoAccess::Wrap(signer);
      }
      sk_X509_free(signers);
    }
    if (ok != 1) RaiseCryptoError(u"The signature is not valid");
    result.Valid = true;
    // For a detached signature the caller already holds the content, and Content stays empty.
    if (!aDetachedContent) result.Content = BioBytes(out.get());
  } catch (const Exception& e) {
    result.Valid = false;
    result.Content.clear();
    result.Error = e.Message();
  }
  ERR_clear_error();
  return result;
}

TBytes CmsEncrypt(const TBytes& aContent, const TX509Certificate& aRecipient, const String& aCipherOid) {
  NX_ASSERT(!aRecipient.IsNull(), u"Encrypting needs a recipient");
  const EVP_CIPHER* cipher = CipherOfOid(aCipherOid);
  // Holds a borrowed pointer to the recipient's certificate, so its deleter frees the stack alone.
  TCertStackPtr recipients(sk_X509_new_null());
  if (!recipients || !sk_X509_push(recipients.get(), TCryptoAccess::Cert(aRecipient))) RaiseCryptoError(u"Out of memory");
  TBioPtr in = MemoryBio(aContent);
  // A fresh random content key is made for each message, so encrypting the same content twice
  // gives different bytes.
  TCmsPtr cms(CMS_encrypt(recipients.get(), in.get(), cipher, CMS_BINARY));
  if (!cms) RaiseCryptoError(u"Cannot encrypt");
  return WriteCms(cms.get());
}

bool CmsHasRecipient(const TBytes& aMessage, const TX509Certificate& aRecipient) {
  bool found = false;
  try {
    TCmsPtr cms = ReadCms(aMessage);
    STACK_OF(CMS_RecipientInfo)* infos = CMS_get0_RecipientInfos(cms.get());
    // The list is null when the message is not enveloped, and the loop then does not run.
    for (int i = 0; infos && i < sk_CMS_RecipientInfo_num(infos) && !found; ++i) {
      CMS_RecipientInfo* info = sk_CMS_RecipientInfo_value(infos, i);
      // The type is tested first because the comparison applies only to key-transport entries;
      // other kinds are passed over. A comparison result of 0 means a match.
      found = CMS_RecipientInfo_type(info) == CMS_RECIPINFO_TRANS &&
              CMS_RecipientInfo_ktri_cert_cmp(info, TCryptoAccess::Cert(aRecipient)) == 0;
    }
  } catch (const ECryptoError&) {
    // Not an enveloped message: it names no recipient.
  }
  ERR_clear_error();
  return found;
}

TBytes CmsDecrypt(const TBytes& aMessage, const TX509Certificate& aRecipient, const TPrivateKey& aKey) {
  TCmsPtr cms = ReadCms(aMessage);
  TBioPtr out = OutputBio();
  // The plain content goes into the memory BIO and is handed out only after the whole call
  // succeeded; on failure the exception discards whatever was written.
  if (CMS_decrypt(cms.get(), TCryptoAccess::Key(aKey), TCryptoAccess::Cert(aRecipient), nullptr, out.get(),
                  CMS_BINARY) != 1)
    RaiseCryptoError(u"Cannot decrypt");
  return BioBytes(out.get());
}
