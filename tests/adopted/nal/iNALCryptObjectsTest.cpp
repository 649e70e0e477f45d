// Certificate stores, signing and encryption with a test CA that the tests make
// themselves through OpenSSL in their own temporary folders.
#include "adopted/nal/iNALCryptObjects.h"

#include "nx/zud/streams/iZUDBase64.h"
#include "platform/runtime/DateUtils.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <random>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

namespace fs = std::filesystem;

using TKeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using TCertPtr = std::unique_ptr<X509, decltype(&X509_free)>;

// Keys are made once per process (they never change); certificates and files per test.
EVP_PKEY* SharedKey(int aIndex) {
  // All three keys are made together on the first call, as this is one static array. The array
  // owns them, so callers must not free what they get, and the index must be 0, 1 or 2.
  static TKeyPtr keys[] = {TKeyPtr(EVP_RSA_gen(2048), EVP_PKEY_free), TKeyPtr(EVP_RSA_gen(2048), EVP_PKEY_free),
                           TKeyPtr(EVP_RSA_gen(2048), EVP_PKEY_free)};
  return keys[aIndex].get();
}
EVP_PKEY* CaKey() { return SharedKey(0); }
EVP_PKEY* UserKey() { return SharedKey(1); }
EVP_PKEY* OtherKey() { return SharedKey(2); }

// Tests fill this by position, so the order of the fields is part of its use: {"Signer", 0x0A0201,
// -1, 30} is a name, a serial number, a start one day ago and an end in 30 days. Changing the
// order changes the certificates without a compile error where the types agree.
struct TCertSpec {
  std::string CommonName;
  long Serial = 1;
  long NotBeforeDays = -1;  // relative to now
  long NotAfterDays = 30;
  bool Ca = false;
};

// Builds and signs an X.509 certificate. With a null issuer it is self-signed: the issuer name is
// its own subject, and its own key signs. An issuer certificate and the issuer's key have to be
// passed together, or the signature will not match the issuer named.
TCertPtr MakeCert(const TCertSpec& aSpec, EVP_PKEY* aKey, X509* aIssuer, EVP_PKEY* aIssuerKey) {
  TCertPtr cert(X509_new(), X509_free);
  // The version field counts from zero, so 2 means X.509 version 3, the one that allows
  // extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), aSpec.Serial);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), aSpec.NotBeforeDays * 86400);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), aSpec.NotAfterDays * 86400);
  X509_set_pubkey(cert.get(), aKey);
  X509_NAME* name = X509_get_subject_name(cert.get());
  // The -1 values let OpenSSL measure the text and append the entry at the end of the name. The
  // name belongs to the certificate and is not freed here.
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("Test"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(aSpec.CommonName.c_str()), -1, -1, 0);
  X509_set_issuer_name(cert.get(), aIssuer ? X509_get_subject_name(aIssuer) : name);
  X509V3_CTX ctx;
  X509V3_set_ctx(&ctx, aIssuer ? aIssuer : cert.get(), cert.get(), nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, NID_basic_constraints, aSpec.Ca ? "critical,CA:TRUE" : "CA:FALSE");
  // The certificate takes a copy of the extension, so the one made here still has to be freed.
  X509_add_ext(cert.get(), ext, -1);
  X509_EXTENSION_free(ext);
  // Signing comes last because the signature covers every field set above. A field changed
  // afterwards needs a new signature.
  X509_sign(cert.get(), aIssuerKey ? aIssuerKey : aKey, EVP_sha256());
  return cert;
}

// Creates the folders on the way, lets the callback write and then sets the mode. A failed ASSERT
// in here ends only this helper, not the test that called it, though the test is still marked as
// failed.
void WriteFile(const fs::path& aPath, const std::function<void(BIO*)>& aWrite, mode_t aMode = 0644) {
  fs::create_directories(aPath.parent_path());
  BIO* bio = BIO_new_file(aPath.c_str(), "wb");
  ASSERT_NE(nullptr, bio);
  aWrite(bio);
  // Freeing the BIO writes out what is buffered and closes the file, so the content is complete
  // before anyone reads it.
  BIO_free(bio);
  ::chmod(aPath.c_str(), aMode);
}
void WriteCert(const fs::path& aPath, X509* aCert) {
  WriteFile(aPath, [&](BIO* b) { PEM_write_bio_X509(b, aCert); });
}
void WriteKey(const fs::path& aPath, EVP_PKEY* aKey, mode_t aMode) {
  WriteFile(aPath, [&](BIO* b) { PEM_write_bio_PrivateKey(b, aKey, nullptr, nullptr, 0, nullptr, nullptr); }, aMode);
}
// Puts the key and the certificate into one PKCS #12 file. The given name becomes the
// certificate's friendly name, and the zeros leave algorithms and iteration counts to OpenSSL's
// defaults.
void WriteP12(const fs::path& aPath, EVP_PKEY* aKey, X509* aCert, const char* aName, mode_t aMode) {
  PKCS12* p12 = PKCS12_create("", aName, aKey, aCert, nullptr, 0, 0, 0, 0, 0);
  ASSERT_NE(nullptr, p12);
  WriteFile(aPath, [&](BIO* b) { i2d_PKCS12_bio(b, p12); }, aMode);
  PKCS12_free(p12);
}

TBytes Bytes(const std::string& aText) { return TBytes(aText.begin(), aText.end()); }

// A user's configuration with a CA in its "Root" store and the user's certificate with
// its key (PKCS #12) in "My".
class CryptObjects : public ::testing::Test {
 protected:
  // The environment has to point at the temporary folder before any test asks for the stores. Each
  // folder under fStores is then a store of that name, and an empty one such as AddressBook is
  // listed too.
  void SetUp() override {
    fEnv.Set("XDG_CONFIG_HOME", fTemp.File("config"));
    fEnv.Set("NX_PACKAGE_DIR", fTemp.File("package") + "/");
    WriteCert(fStores / "Root" / "ca.pem", fCa.get());
    WriteP12(fStores / "My" / "user.p12", UserKey(), fUser.get(), "Môj certifikát", 0600);
    fs::create_directories(fStores / "AddressBook");
  }
  // Makes a new list on each call, so files written just before are seen. The new list replaces
  // the one held in fStoreList, so things taken from an earlier call should not be relied on
  // afterwards.
  TIntfPtr<INxCryptCertStore> Store(const String& aName) {
    fStoreList = TNxCrypt::GetCertSystemStores(csslCurrentUser);
    return fStoreList->GetStores(aName);
  }
  TIntfPtr<INxCryptCertificate> FirstOf(const String& aStore) {
    TIntfPtr<INxCryptCertStore> store = Store(aStore);
    return store->Certificates()->GetItems(0);
  }

  // The order of these members matters, as they are initialised from top to bottom: fStores needs
  // the folder of fTemp, and fUser is signed in the name of fCa. They are destroyed in reverse, so
  // the store list goes before the folder it was read from.
  nx_test::TTempFolder fTemp{"crypt"};
  nx_test::TEnvGuard fEnv;
  fs::path fStores = fTemp.Root() / "config" / "Wexo Software" / "Certificates";
  TCertPtr fCa = MakeCert({"Test CA", 1, -10, 3650, true}, CaKey(), nullptr, nullptr);
  TCertPtr fUser = MakeCert({"Signer", 0x0A0201, -1, 30}, UserKey(), fCa.get(), CaKey());
  TIntfPtr<INxCryptCertStores> fStoreList;  // holds the stores while their certificates are used
};

TEST_F(CryptObjects, StoresAndCertificates) {
  TIntfPtr<INxCryptCertStores> stores = TNxCrypt::GetCertSystemStores(csslCurrentUser);
  ASSERT_EQ(3, stores->Count());
  EXPECT_EQ(u"AddressBook", stores->GetNames(0));
  EXPECT_EQ(u"My", stores->GetNames(1));
  // The lookup ignores the case of the letters asked for, and the store still answers with the
  // spelling of its folder.
  ASSERT_TRUE(stores->GetStores(u"mY"));
  EXPECT_EQ(u"My", stores->GetStores(u"mY")->StoreName());
  EXPECT_EQ(u"My", stores->GetStores(u"mY")->LocalizedName());
  EXPECT_FALSE(stores->GetStores(u"Nothing"));
  EXPECT_EQ(0, stores->GetStores(u"AddressBook")->Certificates()->Count());
  // The other locations have no stores here.
  EXPECT_EQ(0, TNxCrypt::GetCertSystemStores(csslLocalMachine)->Count());
  EXPECT_EQ(0, TNxCrypt::GetCertSystemStores(csslServices)->Count());

  TIntfPtr<INxCryptCertificates> certs = stores->GetStores(u"My")->Certificates();
  ASSERT_EQ(1, certs->Count());
  TIntfPtr<INxCryptCertificate> cert = certs->GetItems(0);
  EXPECT_EQ(u"Signer", cert->Subject());
  EXPECT_EQ(u"Test CA", cert->Issuer());
  EXPECT_EQ(u"Môj certifikát", cert->FriendlyName());
  // The leading zero of 0x0A is kept, so each byte of the serial number gives two digits.
  EXPECT_EQ(u"0A0201", cert->SerialNumber());
  EXPECT_EQ(u"", cert->ProvName());
  EXPECT_EQ(0u, cert->ProvType());
  EXPECT_TRUE(Supports<INxCryptCertificateInternals>(cert)->HasAccessState());
  // The pointers are compared, so a store list must hand out the same store object each time and a
  // certificate must refer back to that one.
  EXPECT_EQ(stores->GetStores(u"My").get(), cert->Store().get());
  unsigned char sha1[20];
  unsigned int size = 0;
  X509_digest(fUser.get(), EVP_sha1(), sha1, &size);
  const String thumbprint = cert->Thumbprint();
  // The thumbprint is the SHA-1 digest of the whole certificate as Base64. Its 20 bytes make 28
  // characters, the last of them a padding sign.
  EXPECT_EQ(ZUDBase64::EncodeBase64(TBytes(sha1, sha1 + size)), thumbprint);
  EXPECT_EQ(28u, thumbprint.size());
  EXPECT_EQ(0, certs->IndexOf(thumbprint));
  EXPECT_EQ(-1, certs->IndexOf(u"AAAA"));
  // The same certificate read again, from a file of its own, is found.
  WriteCert(fTemp.Root() / "copy" / "user.pem", fUser.get());
  auto copy = TNxCrypt::WrapCertificate(TX509Certificate::LoadFile(fTemp.PathOf("copy/user.pem"))[0]);
  EXPECT_EQ(0, certs->IndexOf(copy));
  EXPECT_EQ(thumbprint, copy->Thumbprint());
  EXPECT_EQ(-1, stores->GetStores(u"Root")->Certificates()->IndexOf(copy));
}

// Names come back as from a buffer of 128 characters with its terminating zero: a longer
// one is cut to its first 127 characters.
TEST_F(CryptObjects, LongNamesComeBackCut) {
  // The name has 11 + 190 = 201 characters. One of them takes two bytes in UTF-8, so a cut at 127
  // bytes would give another text than the cut at 127 characters expected here.
  const std::string name = "Certifikát " + std::string(190, 'n');
  WriteP12(fStores / "Long" / "user.p12", UserKey(), fUser.get(), name.c_str(), 0600);
  TIntfPtr<INxCryptCertificate> cert = FirstOf(u"Long");
  EXPECT_EQ(Utf8ToString(name).substr(0, 127), cert->FriendlyName());
  EXPECT_EQ(127u, cert->FriendlyName().size());
}

TEST_F(CryptObjects, ValidityIsUtcAndShownAsItsDay) {
  ASN1_TIME_set_string(X509_getm_notAfter(fUser.get()), "20300115000000Z");
  // The end date was changed inside a certificate that was already signed, so it has to be signed
  // again before it is written.
  X509_sign(fUser.get(), CaKey(), EVP_sha256());
  WriteCert(fStores / "Other" / "user.pem", fUser.get());
  TIntfPtr<INxCryptCertificate> cert = FirstOf(u"Other");
  EXPECT_DOUBLE_EQ(EncodeDate(2030, 1, 15), cert->NotAfter());
  // Midnight UTC on 15 January is still the afternoon of the 14th in Los Angeles. The text must
  // show the 15th all the same, so the day may not be converted to local time.
  nx_test::TEnvGuard zone("TZ", "America/Los_Angeles");
  EXPECT_EQ(u"Vystavené pre: Signer, vystavil: Test CA, platný do: 15.1.2030", cert->DisplayText());
  EXPECT_FALSE(Supports<INxCryptCertificateInternals>(cert)->HasAccessState());
}

TEST_F(CryptObjects, SignAndVerifyRoundTrips) {
  const TBytes content = Bytes("Platobný príkaz 0001\r\n");
  for (bool detached : {false, true}) {
    for (bool base64 : {false, true}) {
      SCOPED_TRACE(testing::Message() << "detached " << detached << ", Base64 " << base64);
      TIntfPtr<INxCryptCertificate> cert = FirstOf(u"My");
      const TBytes signature = TNxCrypt::SignMessage(content, cert, algRSA_SHA256RSA, detached, base64);
      if (base64) {
        // The Base64 form is one unbroken run: a line break in it would fail here.
        for (uint8_t b : signature) ASSERT_TRUE(isalnum(b) || b == '+' || b == '/' || b == '=') << int(b);
      }
      // Only an attached signature in raw form holds the content byte for byte. A detached one
      // leaves it out, and Base64 changes how it looks.
      const bool holdsContent =
          std::search(signature.begin(), signature.end(), content.begin(), content.end()) != signature.end();
      EXPECT_EQ(!detached && !base64, holdsContent);
      TIntfPtr<INxCryptSimpleSigner> verifier = TNxCrypt::CreateSimpleSigner();
      verifier->SetDetached(detached);
      verifier->SetEncodeBase64(base64);
      // A detached signature does not carry what was signed, so the verifier must be given it
      // beforehand. For the same reason the decoded message is empty in that case.
      if (detached) verifier->SetContent(content);
      EXPECT_TRUE(verifier->Verify(signature));
      ASSERT_TRUE(verifier->Signer());
      EXPECT_EQ(u"Signer", verifier->Signer()->Subject());
      EXPECT_EQ(detached ? TBytes() : content, verifier->DecodedMessage());
      if (detached) {
        verifier->SetContent(Bytes("Platobný príkaz 0002\r\n"));
        EXPECT_FALSE(verifier->Verify(signature));
      }
      // The other form of the message is not accepted.
      verifier->SetEncodeBase64(!base64);
      // The detached case has just been given other content. Setting the right one again leaves
      // the wrong encoding as the only reason for the refusal.
      verifier->SetContent(content);
      EXPECT_FALSE(verifier->Verify(signature));
    }
  }
}

// A signature carries no signed attributes: OpenSSL's own verifier takes it, its value is
// the signer key's signature of the content itself, and signing the same content again
// gives the same bytes (no signing time).
TEST_F(CryptObjects, SignaturesCarryNoSignedAttributes) {
  const TBytes content = Bytes("Platobný príkaz 0003\r\n");
  const struct {
    TNxCryptAlgorithm Algorithm;
    const EVP_MD* (*Digest)();
  } algorithms[] = {{algRSA_SHA1RSA, EVP_sha1}, {algRSA_SHA256RSA, EVP_sha256}, {algRSA_SHA512RSA, EVP_sha512}};
  for (const auto& a : algorithms) {
    for (bool detached : {false, true}) {
      SCOPED_TRACE(testing::Message() << "algorithm " << static_cast<int>(a.Algorithm) << ", detached " << detached);
      TIntfPtr<INxCryptCertificate> cert = FirstOf(u"My");
      const TBytes signature = TNxCrypt::SignMessage(content, cert, a.Algorithm, detached, false);
      // RSA signatures of this kind have no random part, so two runs differ only if something like
      // a time is put into the message.
      EXPECT_EQ(signature, TNxCrypt::SignMessage(content, cert, a.Algorithm, detached, false));

      // The parser moves the pointer it is given past what it has read, so it gets a copy and not
      // the buffer's own start.
      const unsigned char* p = signature.data();
      std::unique_ptr<CMS_ContentInfo, decltype(&CMS_ContentInfo_free)> cms(
          d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(signature.size())), CMS_ContentInfo_free);
      ASSERT_TRUE(cms);
      STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms.get());
      ASSERT_EQ(1, sk_CMS_SignerInfo_num(signers));
      CMS_SignerInfo* signer = sk_CMS_SignerInfo_value(signers, 0);
      // OpenSSL answers -1 when the attribute set is absent and 0 when it is empty, and both are
      // fine here.
      EXPECT_LE(CMS_signed_get_attr_count(signer), 0);
      EXPECT_LE(CMS_unsigned_get_attr_count(signer), 0);

      // The signature value verifies over the content with the certificate's key.
      const ASN1_OCTET_STRING* value = CMS_SignerInfo_get0_signature(signer);
      std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
      ASSERT_EQ(1, EVP_DigestVerifyInit(ctx.get(), nullptr, a.Digest(), nullptr, X509_get0_pubkey(fUser.get())));
      // With signed attributes the signature would cover their encoding and not the content, so
      // this direct check over the content would fail.
      EXPECT_EQ(1, EVP_DigestVerify(ctx.get(), ASN1_STRING_get0_data(value), ASN1_STRING_length(value),
                                    content.data(), content.size()));

      // OpenSSL's verifier, trusting the signer (the chain is not its matter here).
      std::unique_ptr<BIO, decltype(&BIO_free)> in(BIO_new_mem_buf(content.data(), static_cast<int>(content.size())),
                                                   BIO_free);
      std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), BIO_free);
      // Detached content has to be supplied from outside, while for an attached message null makes
      // OpenSSL use what is inside. CMS_BINARY prevents any conversion of line ends, and the
      // signer's certificate is taken from the message itself.
      EXPECT_EQ(1, CMS_verify(cms.get(), nullptr, nullptr, detached ? in.get() : nullptr, out.get(),
                              CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY));
      char* data = nullptr;
      const long size = BIO_get_mem_data(out.get(), &data);
      // The bytes belong to the BIO, so they are copied for the comparison while it still exists.
      EXPECT_EQ(content, TBytes(data, data + size));
    }
  }
}

TEST_F(CryptObjects, TamperedOrUntrustedSignaturesFail) {
  const TBytes content = Bytes("0123456789 payment order");
  TIntfPtr<INxCryptCertificate> cert = FirstOf(u"My");
  const TBytes signature = TNxCrypt::SignMessage(content, cert, algRSA_SHA1RSA, false, false);
  // Each message gets a new verifier, so no verdict can depend on the one before.
  auto verify = [](const TBytes& aMessage) {
    TIntfPtr<INxCryptSimpleSigner> verifier = TNxCrypt::CreateSimpleSigner();
    return verifier->Verify(aMessage);
  };
  ASSERT_TRUE(verify(signature));
  TBytes changedContent = signature;
  // The message is raw and attached, so the content can be found in it as it stands. One flipped
  // bit there leaves the structure whole and only breaks the match with the signature.
  auto at = std::search(changedContent.begin(), changedContent.end(), content.begin(), content.end());
  ASSERT_NE(changedContent.end(), at);
  *at ^= 1;
  EXPECT_FALSE(verify(changedContent));
  TBytes changedSignature = signature;
  // The signature value is the last field when no unsigned attributes follow, so the last byte
  // belongs to it.
  changedSignature.back() ^= 0x40;
  EXPECT_FALSE(verify(changedSignature));
  EXPECT_FALSE(verify(TBytes(signature.begin(), signature.begin() + signature.size() / 2)));
  EXPECT_FALSE(verify(Bytes("not a message")));
  EXPECT_FALSE(verify(TBytes()));
  // Without the CA among the trusted roots the chain fails.
  fs::remove(fStores / "Root" / "ca.pem");
  // These same bytes passed above. The roots are therefore read anew for a verification and not
  // remembered from the first one.
  EXPECT_FALSE(verify(signature));
}

TEST_F(CryptObjects, ExpiredCertificateIsRefused) {
  // Valid from 60 days ago until yesterday, issued by the trusted CA, so the dates are the only
  // thing wrong with it.
  TCertPtr expired = MakeCert({"Expired", 7, -60, -1}, OtherKey(), fCa.get(), CaKey());
  WriteCert(fStores / "Old" / "expired.pem", expired.get());
  WriteKey(fStores / "Old" / "expired.key", OtherKey(), 0600);
  TIntfPtr<INxCryptCertificate> cert = FirstOf(u"Old");
  // The key lies in a .key file next to the .pem file of the same name, and the certificate finds
  // it there. Signing with the expired certificate still works; the refusal comes when the
  // signature is verified.
  ASSERT_TRUE(Supports<INxCryptCertificateInternals>(cert)->HasAccessState());
  const TBytes signature = TNxCrypt::SignMessage(Bytes("x"), cert, algRSA_SHA256RSA, false, false);
  TIntfPtr<INxCryptSimpleSigner> verifier = TNxCrypt::CreateSimpleSigner();
  EXPECT_FALSE(verifier->Verify(signature));
  EXPECT_TRUE(verifier->DecodedMessage().empty());
  // The same key with a valid certificate passes: only the validity made the difference.
  TCertPtr valid = MakeCert({"Valid", 8, -1, 10}, OtherKey(), fCa.get(), CaKey());
  WriteCert(fStores / "New" / "valid.pem", valid.get());
  WriteKey(fStores / "New" / "valid.key", OtherKey(), 0600);
  // The verifier is the one that has just refused a message, so a refusal must not affect the next
  // verification.
  EXPECT_TRUE(verifier->Verify(TNxCrypt::SignMessage(Bytes("x"), FirstOf(u"New"), algRSA_SHA256RSA, false, false)));
}

TEST_F(CryptObjects, EnvelopeAndDecryptRoundTrips) {
  TBytes content(3000);
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(i * 7);
  for (bool base64 : {false, true}) {
    SCOPED_TRACE(base64);
    const TBytes message = TNxCrypt::EncryptMessage(content, FirstOf(u"My"), algRSA_DES_EDE3_CBC, base64);
    // The first 16 bytes of the content must not appear anywhere in the message, in either form.
    EXPECT_EQ(message.end(), std::search(message.begin(), message.end(), content.begin(), content.begin() + 16));
    TIntfPtr<INxCryptSimpleEncrypter> decrypter = TNxCrypt::CreateSimpleEncrypter();
    decrypter->SetEncodeBase64(base64);
    decrypter->SetContent(message);
    // Decrypt gets a whole store and finds in it the certificate whose key opens the message. The
    // Root store holds the CA without its key, so it is of no use for this.
    EXPECT_EQ(content, decrypter->Decrypt(Store(u"My")));
    // A store without the recipient's key cannot decrypt.
    EXPECT_THROW(decrypter->Decrypt(Store(u"Root")), ECryptoObjectsException);
  }
}

TEST_F(CryptObjects, FailuresAndMisuse) {
  TIntfPtr<INxCryptCertificate> cert = FirstOf(u"My");
  // An algorithm the library does not take fails with the unit's error.
  try {
    // This is a signature algorithm given to encryption. The reverse case follows below, with an
    // encryption algorithm given to signing.
    TNxCrypt::EncryptMessage(Bytes("x"), cert, algRSA_SHA256RSA, false);
    FAIL() << "no error";
  } catch (const ECryptoObjectsException& e) {
    // A result of 0 means that the message begins with this text; what follows the bracket is left
    // open.
    EXPECT_EQ(0u, e.Message().find(u"Chyba CryptoAPI: ("));
  }
  EXPECT_THROW(TNxCrypt::SignMessage(Bytes("x"), cert, algRSA_DES_EDE3_CBC, false, false), ECryptoObjectsException);
  // A certificate without a key cannot sign.
  EXPECT_THROW(TNxCrypt::SignMessage(Bytes("x"), FirstOf(u"Root"), algRSA_SHA256RSA, false, false),
               ECryptoObjectsException);
  TIntfPtr<INxCryptSimpleEncrypter> encrypter = TNxCrypt::CreateSimpleEncrypter();
  // Empty content and a missing certificate are errors of the caller, so they raise an assertion
  // and not the unit's own exception. The signer differs from the encrypter here and accepts empty
  // content.
  EXPECT_THROW(encrypter->SetContent(TBytes()), EAssertionFailed);
  EXPECT_THROW(encrypter->SetCertificate(nullptr), EAssertionFailed);
  TIntfPtr<INxCryptSimpleSigner> signer = TNxCrypt::CreateSimpleSigner();
  signer->SetContent(TBytes());  // a signer takes empty content
  EXPECT_EQ(algRSA_RSA, signer->HashAlgorithm());
  EXPECT_FALSE(signer->Detached());
  EXPECT_THROW(TNxCrypt::SignMessage(Bytes("x"), nullptr, algRSA_SHA256RSA, false, false), EAssertionFailed);
}

TEST_F(CryptObjects, KeyFilesReadableByOthersAreRefused) {
  TCertPtr other = MakeCert({"Other", 9, -1, 10}, OtherKey(), fCa.get(), CaKey());
  WriteCert(fStores / "Loose" / "other.pem", other.get());
  // Mode 0640 lets the group read the key. The certificate can still be listed, as it is in a file
  // of its own, and the refusal comes only when the key is needed for signing.
  WriteKey(fStores / "Loose" / "other.key", OtherKey(), 0640);
  TIntfPtr<INxCryptCertificate> cert = FirstOf(u"Loose");
  try {
    TNxCrypt::SignMessage(Bytes("x"), cert, algRSA_SHA256RSA, false, false);
    FAIL() << "no error";
  } catch (const ECryptoObjectsException& e) {
    const std::string text = StringToUtf8(e.Message());
    // The message has to name the file and its mode so that the user can correct it, and it must
    // not quote anything from the key file.
    EXPECT_NE(std::string::npos, text.find("other.key môžu čítať aj iní používatelia (práva 640)")) << text;
    EXPECT_EQ(std::string::npos, text.find("PRIVATE KEY"));
  }
  ::chmod((fStores / "Loose" / "other.key").c_str(), 0600);
  EXPECT_FALSE(TNxCrypt::SignMessage(Bytes("x"), FirstOf(u"Loose"), algRSA_SHA256RSA, false, false).empty());
  // A PKCS #12 file that others can read is refused when the store lists it.
  WriteP12(fStores / "Shared" / "user.p12", UserKey(), fUser.get(), "u", 0604);
  // Opening the store raises nothing. The PKCS #12 file holds certificate and key together, so it
  // has to be read for the listing, and asking for the count is what triggers that.
  TIntfPtr<INxCryptCertStore> shared = Store(u"Shared");
  EXPECT_THROW(shared->Certificates()->Count(), ECryptoObjectsException);
}

}  // namespace

namespace {

// Store names equal but for letter case: the last of them is found. Serial numbers are
// their stored bytes, most significant first, the sign byte of a high first bit included.
TEST_F(CryptObjects, LastOfEqualStoreNamesAndSerialBytes) {
  fs::create_directories(fStores / "MY");
  TIntfPtr<INxCryptCertStores> stores = TNxCrypt::GetCertSystemStores(csslCurrentUser);
  // Finds the last match by walking the list, so the test does not depend on the order in which
  // "MY" and "My" are listed.
  Integer last = -1;
  for (Integer i = 0; i < stores->Count(); ++i)
    if (SameText(stores->GetNames(i), u"my")) last = i;
  ASSERT_GE(last, 0);
  ASSERT_TRUE(stores->GetStores(u"mY"));
  EXPECT_EQ(stores->GetNames(last), stores->GetStores(u"mY")->StoreName());
  // A DER integer is signed, so 0x80 needs a zero byte in front to stay positive while 0x7F does
  // not. For -1 the single stored byte is FF.
  struct {
    long serial;
    const char16_t* text;
  } cases[] = {{0x80, u"0080"}, {0xFF00, u"00FF00"}, {0, u"00"}, {0x7F, u"7F"}, {0x0100, u"0100"}, {-1, u"FF"}};
  for (const auto& c : cases) {
    TCertPtr cert = MakeCert({"S", c.serial, -1, 30}, UserKey(), fCa.get(), CaKey());
    // Each serial number gets a store of its own, such as "Serial128", so the first item of that
    // store is the certificate just written.
    const std::string store = "Serial" + std::to_string(c.serial);
    WriteCert(fStores / store / "c.pem", cert.get());
    EXPECT_EQ(c.text, FirstOf(Utf8ToString(store))->SerialNumber()) << c.serial;
  }
}

TEST_F(CryptObjects, IndexesOutsideTheListsAreRefusedClearly) {
  TIntfPtr<INxCryptCertStores> stores = TNxCrypt::GetCertSystemStores(csslCurrentUser);
  TIntfPtr<INxCryptCertificates> certificates = stores->GetStores(u"My")->Certificates();
  ASSERT_EQ(1, certificates->Count());
  // Besides -1 and the first index past the end, the extreme values catch a check that overflows
  // or tests only one side.
  for (Integer index : {-1, stores->Count(), INT32_MAX, INT32_MIN}) {
    SCOPED_TRACE(index);
    EXPECT_THROW(stores->GetNames(index), Exception);
    EXPECT_THROW(stores->GetItems(index), Exception);
  }
  for (Integer index : {-1, 1, INT32_MAX, INT32_MIN}) {
    SCOPED_TRACE(index);
    EXPECT_THROW(certificates->GetItems(index), Exception);
  }
}

TEST_F(CryptObjects, Base64InputSkipsLineBreaksAndGarbageNeverVerifies) {
  const TBytes content = Bytes("Výpis 2024/03");
  const TBytes signature = TNxCrypt::SignMessage(content, FirstOf(u"My"), algRSA_SHA256RSA, false, true);
  // The same text broken into lines of 64 characters, as mail and editors keep it.
  TBytes lines;
  for (size_t i = 0; i < signature.size(); ++i) {
    // The break goes in front of characters 64, 128 and so on. Index 0 is left out, so the text
    // does not start with an empty line.
    if (i > 0 && i % 64 == 0) lines.insert(lines.end(), {'\r', '\n'});
    lines.push_back(signature[i]);
  }
  TIntfPtr<INxCryptSimpleSigner> verifier = TNxCrypt::CreateSimpleSigner();
  verifier->SetEncodeBase64(true);
  EXPECT_TRUE(verifier->Verify(lines));
  EXPECT_EQ(content, verifier->DecodedMessage());

  // Damaged messages, raw and as Base64: a verdict of false, never an error.
  const TBytes raw = TNxCrypt::SignMessage(content, FirstOf(u"My"), algRSA_SHA256RSA, false, false);
  // The fixed seed makes the 300 rounds the same on every run, so a failure can be repeated.
  std::mt19937 rnd(7123);
  for (int round = 0; round < 300; ++round) {
    TBytes damaged = raw;
    const int cuts = 1 + static_cast<int>(rnd() % 4);
    // The mask lies between 1 and 255 and is never 0, so each step does change a byte. Two steps
    // that hit the same byte can still cancel each other.
    for (int c = 0; c < cuts; ++c) damaged[rnd() % damaged.size()] ^= static_cast<uint8_t>(1 + rnd() % 255);
    // Every third round also cuts the message to a random shorter length, which may be zero.
    if (round % 3 == 0) damaged.resize(rnd() % damaged.size());
    TIntfPtr<INxCryptSimpleSigner> v = TNxCrypt::CreateSimpleSigner();
    // Odd rounds read the damaged raw bytes as Base64, so the decoder gets input that is not valid
    // text.
    v->SetEncodeBase64(round % 2 == 1);
    const bool verdict = v->Verify(damaged);
    // Acceptance is allowed as long as the content that comes out is the one that was signed.
    if (verdict) EXPECT_EQ(content, v->DecodedMessage());  // a flip the DER reading ignores
  }
  TIntfPtr<INxCryptSimpleEncrypter> decrypter = TNxCrypt::CreateSimpleEncrypter();
  decrypter->SetContent(Bytes("\x30\x80 not an envelope"));
  EXPECT_THROW(decrypter->Decrypt(Store(u"My")), ECryptoObjectsException);
}

}  // namespace

namespace {

// The store list is complete when made; a store's certificate list is made on first use,
// filled when first asked and then kept: later certificates show only in a new list.
TEST_F(CryptObjects, ListsAreReadOnFirstUseAndKept) {
  TIntfPtr<INxCryptCertStores> stores = TNxCrypt::GetCertSystemStores(csslCurrentUser);
  const Integer storeCount = stores->Count();
  fs::create_directories(fStores / "Later");
  EXPECT_EQ(storeCount, stores->Count());
  // The folder exists by now, but this list was made before it, so neither the count nor the
  // lookup may change.
  EXPECT_FALSE(stores->GetStores(u"Later"));
  TIntfPtr<INxCryptCertStore> my = stores->GetStores(u"My");
  TIntfPtr<INxCryptCertificates> certs = my->Certificates();
  EXPECT_EQ(certs.get(), my->Certificates().get());
  // listing waits for the first question
  TCertPtr second = MakeCert({"Second", 7, -1, 30}, OtherKey(), fCa.get(), CaKey());
  WriteCert(fStores / "My" / "second.pem", second.get());
  // The file was written after the list object was handed out and is still counted, because the
  // folder is read only at this first question. The third certificate comes after it and is missed
  // until a new store list is made.
  EXPECT_EQ(2, certs->Count());
  TCertPtr third = MakeCert({"Third", 8, -1, 30}, OtherKey(), fCa.get(), CaKey());
  WriteCert(fStores / "My" / "third.pem", third.get());
  EXPECT_EQ(2, certs->Count());
  EXPECT_EQ(3, TNxCrypt::GetCertSystemStores(csslCurrentUser)->GetStores(u"My")->Certificates()->Count());
  try {
    // For a null certificate both answers are accepted, a result of -1 or an exception; only a
    // found position would be wrong.
    EXPECT_EQ(-1, certs->IndexOf(TIntfPtr<INxCryptCertificate>()));
  } catch (const Exception&) {
  }
  EXPECT_EQ(-1, certs->IndexOf(u""));
}

}  // namespace

namespace {

// Store names are compared folding only the letters a to z: an accented letter in other
// case is another name. A certificate is found in a list by its issuer and serial number;
// its thumbprint must match exactly. A provider set on a certificate does not change what
// the certificate object has already read.
TEST_F(CryptObjects, NamesCertificatesAndProvidersAsCompared) {
  WriteCert(fStores / "Účty" / "user.pem", fUser.get());
  TIntfPtr<INxCryptCertStores> stores = TNxCrypt::GetCertSystemStores(csslCurrentUser);
  // In "ÚčTY" only T and Y differ from the folder's name and they are folded. The other names
  // change an accented letter or replace it with a plain one, so they must not be found.
  const struct {
    const char16_t* name;
    bool found;
  } names[] = {{u"Účty", true}, {u"ÚčTY", true}, {u"účty", false}, {u"ÚČty", false}, {u"Ucty", false}};
  for (const auto& n : names) EXPECT_EQ(n.found, bool(stores->GetStores(n.name))) << StringToUtf8(n.name);

  TIntfPtr<INxCryptCertificates> certs = stores->GetStores(u"My")->Certificates();
  ASSERT_EQ(1, certs->Count());
  // Another subject and key, the same issuer and serial number.
  TCertPtr twin = MakeCert({"Twin", 0x0A0201, -1, 30}, OtherKey(), fCa.get(), CaKey());
  WriteCert(fTemp.Root() / "twin" / "twin.pem", twin.get());
  auto twinCert = TNxCrypt::WrapCertificate(TX509Certificate::LoadFile(fTemp.PathOf("twin/twin.pem"))[0]);
  // The twin has another subject and another key and is still found, since issuer and serial
  // number agree. The stranger below shares subject, key and issuer, but its serial number is one
  // higher, so it is not.
  EXPECT_EQ(0, certs->IndexOf(twinCert));
  TCertPtr stranger = MakeCert({"Signer", 0x0A0202, -1, 30}, UserKey(), fCa.get(), CaKey());
  WriteCert(fTemp.Root() / "twin" / "stranger.pem", stranger.get());
  auto strangerCert = TNxCrypt::WrapCertificate(TX509Certificate::LoadFile(fTemp.PathOf("twin/stranger.pem"))[0]);
  EXPECT_EQ(-1, certs->IndexOf(strangerCert));
  String thumbprint = certs->GetItems(0)->Thumbprint();
  EXPECT_EQ(u'=', thumbprint.back());
  // Swaps the case of each letter and leaves digits and signs alone. In Base64 the case carries
  // meaning, so the result stands for other bytes and must not match.
  for (char16_t& c : thumbprint) c = (c >= u'a' && c <= u'z') ? c - 32 : (c >= u'A' && c <= u'Z') ? c + 32 : c;
  EXPECT_EQ(-1, certs->IndexOf(thumbprint));

  TIntfPtr<INxCryptCertificate> cert = certs->GetItems(0);
  EXPECT_EQ(u"", cert->ProvName());
  try {
    // The call may succeed or raise the unit's error. In both cases the provider's name and type
    // already read from this object have to stay as they were.
    Supports<INxCryptCertificateInternals>(cert)->SetProvider(u"Iný poskytovateľ", 24);
  } catch (const ECryptoObjectsException&) {
  }
  EXPECT_EQ(u"", cert->ProvName());
  EXPECT_EQ(0u, cert->ProvType());
}

}  // namespace
