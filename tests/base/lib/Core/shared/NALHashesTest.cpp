#include "base/lib/Core/shared/NALCRC32.h"
#include "base/lib/Core/shared/NALPassword.h"
#include "base/lib/Core/shared/NALShaHash.h"

#include "nx/zud/text/ZUDBuffer.h"
#include "platform/classes/Streams.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Texts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using nx_test::Utf8;

std::string HexOf(const TBytes& ABytes) { return StringToUtf8(ZUDBuffer::BinToHex(ABytes)); }

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

struct TDigestVector {
  TShaHashAlgoritm Algorithm;
  std::string Message;
  std::string Digest;  // lower-case hexadecimal
};

const std::string kAbc = "abc";
const std::string k448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";

// FIPS 180-4 / FIPS 202 example values (NIST CSRC examples) and RFC 1321's test suite.
const TDigestVector kVectors[] = {
    {aSHA1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {aSHA1, kAbc, "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {aSHA1, k448, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {aSHA256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {aSHA256, kAbc, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {aSHA256, k448, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {aSHA384, kAbc, "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
    {aSHA512, kAbc,
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd"
     "454d4423643ce80e2a9ac94fa54ca49f"},
    {aMD5, "", "d41d8cd98f00b204e9800998ecf8427e"},
    {aMD5, "a", "0cc175b9c0f1b6a831c399e269772661"},
    {aMD5, kAbc, "900150983cd24fb0d6963f7d28e17f72"},
    {aMD5, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {aSHA3_224, kAbc, "e642824c3f8cf24ad09234ee7d3c766fc9a3a5168d0c94ad73b46fdf"},
    {aSHA3_256, "", "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a"},
    {aSHA3_256, kAbc, "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532"},
    {aSHA3_384, kAbc,
     "ec01498288516fc926459f58e2c6ad8df9b473cb0fc08c2596da7cf0e49be4b298d88cea927ac7f539f1edf228376d25"},
    {aSHA3_512, kAbc,
     "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e10e116e9192af3c91a7ec57647e3934057"
     "340b4cf408d5a56592f8274eec53f0"},
};

TEST(NALShaHash, StandardVectorsOverBytesStringsAndStreams) {
  for (const auto& v : kVectors) {
    SCOPED_TRACE(v.Message + " / " + std::to_string(v.Algorithm));
    EXPECT_EQ(Lower(HexOf(NALShaHash::HashOfBytes(Utf8(v.Message), v.Algorithm))), v.Digest);
    EXPECT_EQ(Lower(HexOf(NALShaHash::HashOfString(Utf8ToString(v.Message), v.Algorithm))), v.Digest);
    TBytesStream stream(Utf8(v.Message));
    stream.SetPosition(stream.Size());
    EXPECT_EQ(Lower(HexOf(NALShaHash::HashOfStream(&stream, v.Algorithm))), v.Digest);
    EXPECT_EQ(stream.Position(), stream.Size());
  }
}

TEST(NALShaHash, MillionAsSpanManyStreamBlocks) {
  TBytesStream stream(TBytes(1000000, 'a'));
  EXPECT_EQ(Lower(HexOf(NALShaHash::HashOfStream(&stream, aSHA256))),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  EXPECT_EQ(Lower(HexOf(NALShaHash::HashOfStream(&stream, aSHA1))), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

// A stream that never gives more than a few bytes per read, like a pipe.
class TTrickleStream : public TBytesStream {
 public:
  using TBytesStream::TBytesStream;
  Integer Read(void* Buffer, Integer Count) override { return TBytesStream::Read(Buffer, Count < 5 ? Count : 5); }
  using TBytesStream::Read;
};

TEST(NALShaHash, ShortReadsDoNotEndTheStream) {
  TTrickleStream stream(Utf8(k448));
  EXPECT_EQ(Lower(HexOf(NALShaHash::HashOfStream(&stream, aSHA1))), "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
}

TEST(NALShaHash, TextIsHashedInCodePage1250) {
  const String text = u"Žltý kôň";
  const TBytes cp1250 = {0x8E, 'l', 't', 0xFD, ' ', 'k', 0xF4, 0xF2};
  EXPECT_EQ(NALShaHash::HashOfString(text, aSHA256), NALShaHash::HashOfBytes(cp1250, aSHA256));
  // The euro sign is 80 in the code page; a character it lacks takes the substitute "?".
  EXPECT_EQ(NALShaHash::HashOfString(u"\u20AC\u4E2D", aSHA1), NALShaHash::HashOfBytes({0x80, 0x3F}, aSHA1));
}

TEST(NALShaHash, HmacAndUnknownValuesAreRefused) {
  EXPECT_TRUE(nx_test::RaisesWith<ENALShaHash>([] { NALShaHash::HashOfBytes({}, aHMAC_SHA256); },
                                               "Nepodporovaný algoritmus(9)"));
  EXPECT_TRUE(nx_test::RaisesWith<ENALShaHash>([] { NALShaHash::HashOfBytes({}, aHMAC_SHA512); },
                                               "Nepodporovaný algoritmus(10)"));
  EXPECT_TRUE(nx_test::RaisesWith<ENALShaHash>([] { NALShaHash::HashOfBytes({}, static_cast<TShaHashAlgoritm>(42)); },
                                               "Nepodporovaný algoritmus(42)"));
}

TEST(NALShaHash, AbstractDigestRaises) {
  NALShaHash::TSHAHash base;
  EXPECT_THROW(base.Initialize(), EAbstractError);
  EXPECT_THROW(base.Finalize(), EAbstractError);
}

TEST(NALCRC32, CheckValuesAndChaining) {
  const std::string digits = "123456789";
  EXPECT_EQ(NALCRC32::Calc(digits.data(), 9), 0xCBF43926u);
  EXPECT_EQ(NALCRC32::Calc(Utf8(digits)), 0xCBF43926u);
  EXPECT_EQ(NALCRC32::CalcSameAsPHP(digits.data(), 9, 0xFFFFFFFFu), 0xCBF43926u);
  EXPECT_EQ(NALCRC32::Calc(nullptr, 0), 0u);
  // Chained bare updates, inverted at the end, give the standard value.
  const Cardinal first = NALCRC32::CalcEx(digits.data(), 4, 0xFFFFFFFFu);
  EXPECT_EQ(~NALCRC32::CalcEx(digits.data() + 4, 5, first), 0xCBF43926u);
  // The text "A" covers the bytes 41 00.
  const Byte a[] = {0x41, 0x00};
  EXPECT_EQ(NALCRC32::Calc(u"A"), NALCRC32::Calc(a, 2));
}

TEST(NALCRC32, PhpVariantRefusesLongBuffers) {
  TBytes limit(32768, 0x55);
  EXPECT_EQ(NALCRC32::CalcSameAsPHP(limit.data(), 32768, 0xFFFFFFFFu), NALCRC32::Calc(limit));
  TBytes over(32769, 0x55);
  EXPECT_THROW(NALCRC32::CalcSameAsPHP(over.data(), 32769, 0xFFFFFFFFu), ERangeError);
}

TEST(NALCrypt, EncryptAndDecrypt) {
  const TBytes one = NALCrypt::Encrypt({});
  ASSERT_EQ(one.size(), 1u);
  EXPECT_TRUE(NALCrypt::Decrypt(one).empty());
  EXPECT_TRUE(NALCrypt::Decrypt({}).empty());
  const TBytes data = {0, 1, 2, 0xFF, 'x'};
  const TBytes cipher = NALCrypt::Encrypt(data);
  EXPECT_EQ(cipher.size(), data.size() + 1);
  EXPECT_EQ(NALCrypt::Decrypt(cipher), data);
}

TEST(NALCrypt, KeySequenceOfTheFormat) {
  // The first cipher byte is the random byte xor (6389 shr 8) = xor 0x18; the key then
  // advances with the cipher byte: decrypting a hand-made cipher text checks the sequence.
  // Plain "0" + "A": c0 = '0' ^ 0x18 = 0x28; key = (6389 + 0x28) * 27461 + 61829 mod 65536.
  const uint16_t key1 = static_cast<uint16_t>((6389 + 0x28) * 27461 + 61829);
  const Byte c1 = static_cast<Byte>('A' ^ (key1 >> 8));
  EXPECT_EQ(NALCrypt::Decrypt({0x28, c1}), TBytes{'A'});
}

// The cipher as its rules read: key start s, then c = p xor (key shr 8) and
// key = (key + c) * f + a, all modulo 65536, over the plain bytes (random byte first).
TBytes ReferenceCipher(const TBytes& APlain, uint32_t AStart, uint32_t AFactor, uint32_t AAddend) {
  TBytes out;
  uint32_t key = AStart;
  for (Byte p : APlain) {
    const Byte c = static_cast<Byte>(p ^ (key >> 8));
    out.push_back(c);
    key = ((key + c) * AFactor + AAddend) % 65536;
  }
  return out;
}

TBytes WithFirst(Byte AFirst, const TBytes& AData) {
  TBytes plain{AFirst};
  plain.insert(plain.end(), AData.begin(), AData.end());
  return plain;
}

const TBytes cSamples[] = {{}, {'h', 'e', 's', 'l', 'o'}, {0, 0xFF, 0x80, 0x7F, 1}, TBytes(300, 0xA5)};

// With no key file in the package folder the stored form is the one passwords were always
// stored in: the random first byte (0-9, A-Z) and then the cipher of the fixed key.
TEST(NALCrypt, DefaultKeyKeepsTheStoredForm) {
  EXPECT_EQ(NALCrypt::Key(), NALCrypt::TKey{});
  for (const TBytes& data : cSamples) {
    const TBytes cipher = NALCrypt::Encrypt(data);
    ASSERT_EQ(cipher.size(), data.size() + 1);
    const Byte first = static_cast<Byte>(cipher[0] ^ (6389 >> 8));
    EXPECT_TRUE((first >= '0' && first <= '9') || (first >= 'A' && first <= 'Z')) << int(first);
    EXPECT_EQ(cipher, ReferenceCipher(WithFirst(first, data), 6389, 27461, 61829));
    for (Byte any : {Byte('0'), Byte('Z'), Byte(0xFF)})
      EXPECT_EQ(NALCrypt::Decrypt(ReferenceCipher(WithFirst(any, data), 6389, 27461, 61829)), data);
  }
}

void WriteText(const std::string& AFile, const std::string& AText) {
  std::ofstream(AFile, std::ios::binary) << AText;
}

// The key file: what each value gives, what is refused and with which words.
TEST(NALCrypt, KeyFileValues) {
  nx_test::TTempFolder temp("nalkey");
  const String file = temp.PathOf("NALCrypt.ini");
  EXPECT_EQ(NALCrypt::ReadKey(file), NALCrypt::TKey{});  // no file: the default
  struct {
    const char* text;
    NALCrypt::TKey key;
  } good[] = {
      {"[Key]\nStart=1\nFactor=3\nAddend=5\n", {1, 3, 5}},
      {"[key]\n start = 0 \nADDEND=65535\n", {0, 27461, 65535}},
      {"[Key]\nFactor=$FFFF\nStart=0x10\n", {16, 65535, 61829}},
      {"; nothing set\n[Other]\nStart=1\n", {}},
      {"[Key]\nStart\n", {}},  // a key without '=' has no value
  };
  for (const auto& c : good) {
    SCOPED_TRACE(c.text);
    WriteText(temp.File("NALCrypt.ini"), c.text);
    EXPECT_EQ(NALCrypt::ReadKey(file), c.key);
  }
  const char* bad[] = {"[Key]\nStart=\n", "[Key]\nStart=abc\n", "[Key]\nFactor=-1\n", "[Key]\nAddend=65536\n",
                       "[Key]\nStart=1.5\n", "[Key]\nStart=2147483648\n", "[Key]\nStart=-2147483648\n"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    WriteText(temp.File("NALCrypt.ini"), text);
    try {
      NALCrypt::ReadKey(file);
      ADD_FAILURE() << "accepted";
    } catch (const ENALCrypt& e) {
      EXPECT_NE(e.Message().find(file), String::npos) << StringToUtf8(e.Message());
      EXPECT_NE(e.Message().find(u"nie je celé číslo od 0 do 65535"), String::npos) << StringToUtf8(e.Message());
    }
  }
  WriteText(temp.File("NALCrypt.ini"), "[Key]\nStart=1\n");
  std::filesystem::permissions(temp.File("NALCrypt.ini"), std::filesystem::perms::none);
  // A file there that cannot be read is refused, not taken as no key (a user who may read
  // any file reads it).
  if (!std::ifstream(temp.File("NALCrypt.ini")).is_open()) EXPECT_THROW(NALCrypt::ReadKey(file), ENALCrypt);
}

// A key of its own changes the stored form, and it reads back only with that key.
TEST(NALCrypt, OwnKeyChangesTheStoredForm) {
  const NALCrypt::TKey own{1, 3, 5};
  for (const TBytes& data : cSamples) {
    const TBytes cipher = NALCrypt::Encrypt(data, own);
    ASSERT_EQ(cipher.size(), data.size() + 1);
    const Byte first = static_cast<Byte>(cipher[0] ^ (1 >> 8));
    EXPECT_EQ(cipher, ReferenceCipher(WithFirst(first, data), 1, 3, 5));
    EXPECT_EQ(NALCrypt::Decrypt(cipher, own), data);
    if (!data.empty()) {
      EXPECT_NE(cipher, ReferenceCipher(WithFirst(first, data), 6389, 27461, 61829));
      EXPECT_NE(NALCrypt::Decrypt(cipher), data);
    }
  }
}

// The installation's key is read from the package folder once, the first time a password
// is scrambled or read; each case runs in a process of its own so that it reads there.
int ScrambleWithTheInstallationKey(const nx_test::TTempFolder& ATemp) {
  const String scrambled = NALPassword::Scramble(u"heslo");
  TBytes bytes;
  ZUDBuffer::HexToBin(scrambled, bytes);
  bytes.resize(bytes.size() - 4);
  const Byte first = static_cast<Byte>(bytes[0] ^ (4660 >> 8));
  const bool sameForm = bytes == ReferenceCipher(WithFirst(first, {'h', 'e', 's', 'l', 'o'}), 4660, 3, 5);
  WriteText(ATemp.File("NALCrypt.ini"), "[Key]\nStart=1\n");  // read once: a later change is not seen
  const bool readsBack = NALPassword::Unscramble(scrambled) == u"heslo";
  const NALCrypt::TKey expected{4660, 3, 5};
  const bool keyOnce = NALCrypt::Key() == expected;
  std::filesystem::remove_all(ATemp.Root());  // _Exit skips the folder's own clean-up
  return sameForm && readsBack && keyOnce ? 0 : 1;
}

int ScrambleWithAMalformedKey(const nx_test::TTempFolder& ATemp) {
  int refused = 0;
  for (int i = 0; i < 2; ++i) try {
      NALPassword::Scramble(u"heslo");
    } catch (const ENALCrypt&) {
      ++refused;
    }
  std::filesystem::remove_all(ATemp.Root());
  return refused == 2 ? 0 : 1;
}

TEST(NALCryptDeathTest, InstallationKeyFromThePackageFolder) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  nx_test::TTempFolder temp("nalpkg");
  nx_test::TEnvGuard env("NX_PACKAGE_DIR", temp.Native());
  WriteText(temp.File("NALCrypt.ini"), "[Key]\nStart=4660\nFactor=3\nAddend=5\n");
  EXPECT_EXIT(std::_Exit(ScrambleWithTheInstallationKey(temp)), ::testing::ExitedWithCode(0), "");
  WriteText(temp.File("NALCrypt.ini"), "[Key]\nFactor=x\n");
  EXPECT_EXIT(std::_Exit(ScrambleWithAMalformedKey(temp)), ::testing::ExitedWithCode(0), "");
}

TEST(NALPassword, ScrambleRoundTrips) {
  const String passwords[] = {u"", u"a", u"heslo123", u"Žluťoučký kůň úpěl", u"p@ss w0rd!#"};
  for (const auto& p : passwords) {
    SCOPED_TRACE(StringToUtf8(p));
    const String s1 = NALPassword::Scramble(p);
    const String s2 = NALPassword::Scramble(p);
    EXPECT_EQ(s1.size(), 2 * (p.size() + 5));
    for (char16_t c : s1) EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'));
    EXPECT_EQ(NALPassword::Unscramble(s1), p);
    EXPECT_TRUE(NALPassword::Verify(s1, s2));
  }
  EXPECT_FALSE(NALPassword::Verify(NALPassword::Scramble(u"abc"), NALPassword::Scramble(u"abd")));
  EXPECT_FALSE(NALPassword::Verify(NALPassword::Scramble(u"abc"), NALPassword::Scramble(u"ABC")));
  EXPECT_FALSE(NALPassword::Verify(NALPassword::Scramble(u"abc"), NALPassword::Scramble(u"abcd")));
}

TEST(NALPassword, ScrambledTailIsFourRandomCharacters) {
  const String s = NALPassword::Scramble(u"x");
  TBytes bytes;
  ZUDBuffer::HexToBin(s, bytes);
  ASSERT_EQ(bytes.size(), 6u);
  for (size_t i = 2; i < 6; ++i) EXPECT_TRUE(std::isalnum(bytes[i]) && !std::islower(bytes[i]));
}

TEST(NALPassword, ShortInputUnscramblesToEmptyText) {
  EXPECT_EQ(NALPassword::Unscramble(u""), u"");
  EXPECT_EQ(NALPassword::Unscramble(u"0102030405"), u"");
  EXPECT_EQ(NALPassword::Unscramble(u"01"), u"");
}

}  // namespace
