#include <gtest/gtest.h>

#include <bzlib.h>
#include <sys/resource.h>
#include <unistd.h>
#include <wavpack/wavpack.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "adopted/nal/uZipFile.h"
#include "nx/zud/streams/iZUDBase64.h"
#include "platform/archives/ZipArchive.h"
#include "tests/support/RawZip.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

class ZipFileTest : public ::testing::Test {
 protected:
  String P(const std::string& rel) const { return Utf8ToString((fDir / rel).string()); }
  static std::string ReadFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }
  static void WriteFile(const fs::path& p, const std::string& s) {
    std::ofstream f(p, std::ios::binary);
    f << s;
  }
  nx_test::TTempFolder fTemp{"zip"};
  fs::path fDir = fTemp.Root();
};

TBytes B(const std::string& s) { return TBytes(s.begin(), s.end()); }

using nx_test::Crc32Of;
using nx_test::RawDeflate;
using nx_test::RawEntry;
using nx_test::RawZipOf;
using nx_test::TRawZipEntry;

// A zip with one entry whose compressed bytes, method and sizes are given as they are.
std::string RawZip(const std::string& name, uint16_t method, const std::string& packed, uint32_t crc,
                   uint32_t usize) {
  return RawZipOf({RawEntry(name, method, packed, crc, usize)});
}

uint32_t Crc(const std::string& s) { return Crc32Of(s); }

TEST_F(ZipFileTest, WriteReopenListAndRead) {
  {
    auto z = CfxZipFileFactory::NewZipFile();
    z->Open(P("a.zip"), zfomWrite);
    z->AddBytes(B("074 hlavicka\r\n075 polozka\r\n"), u"vypisy/jan/vypis.abo");
    z->AddBytes(B(std::string(5000, 'x')), u"druhy.txt");
    z->Close();
  }
  auto z = CfxZipFileFactory::NewZipFile();
  z->Open(P("a.zip"), zfomRead);
  ASSERT_EQ(z->FileCount(), 2);
  EXPECT_EQ(z->GetFileName(0), u"vypisy/jan/vypis.abo");
  EXPECT_EQ(z->IndexOf(u"vypisy\\jan\\vypis.abo"), 0);  // backslash finds the slash entry
  EXPECT_EQ(z->IndexOf(u"chyba.abo"), -1);
  EXPECT_EQ(z->GetUncompressSize(1), 5000);
  EXPECT_EQ(z->GetUncompressSize(2), 0);
  EXPECT_EQ(z->GetUncompressSize(-1), 0);
  EXPECT_EQ(z->GetModifiedDateTime(-1), 0);
  EXPECT_EQ(z->GetModifiedDateTime(2), 0);
  EXPECT_NE(z->GetModifiedDateTime(0), 0);
  TBytes data;
  z->Read(u"druhy.txt", data);
  EXPECT_EQ(data.size(), 5000u);
  z->Read(0, data);
  EXPECT_EQ(std::string(data.begin(), data.end()), "074 hlavicka\r\n075 polozka\r\n");
}

// An index from outside the entries is the caller's slip; it fails with an error the
// caller can report and never reads beside the entry list. Operations before Open do too.
TEST_F(ZipFileTest, IndexesOutsideTheEntriesAndAClosedArchiveFailClearly) {
  {
    auto z = CfxZipFileFactory::NewZipFile();
    z->Open(P("i.zip"), zfomWrite);
    z->AddBytes(B("x"), u"x.abo");
    z->Close();
  }
  auto z = CfxZipFileFactory::NewZipFile();
  z->Open(P("i.zip"), zfomRead);
  ASSERT_EQ(z->FileCount(), 1);
  for (int32_t index : {-1, 1, INT32_MAX, INT32_MIN}) {
    SCOPED_TRACE(index);
    TBytes data = B("keep");
    EXPECT_THROW(z->GetFileName(index), Exception);
    EXPECT_THROW(z->Read(index, data), Exception);
    EXPECT_EQ(data, B("keep"));
    EXPECT_EQ(z->GetModifiedDateTime(index), 0);
    EXPECT_EQ(z->GetUncompressSize(index), 0);
  }
  z->Close();
  z->Close();  // closing a closed archive does nothing
  TBytes data;
  EXPECT_THROW(z->GetFileCount(), Exception);
  EXPECT_THROW(z->Read(u"x.abo", data), Exception);
  EXPECT_THROW(z->IndexOf(u"x.abo"), Exception);
}

TEST_F(ZipFileTest, ExtractFlatAndWithSubfolders) {
  {
    auto z = CfxZipFileFactory::NewZipFile();
    z->Open(P("a.zip"), zfomWrite);
    z->AddBytes(B("abc"), u"x/y/vypis.abo");
    z->Close();
  }
  auto z = CfxZipFileFactory::NewZipFile();
  z->Open(P("a.zip"), zfomRead);
  fs::create_directories(fDir / "flat");
  z->Extract(u"x/y/vypis.abo", P("flat"), false);
  EXPECT_EQ(ReadFile(fDir / "flat" / "vypis.abo"), "abc");
  fs::create_directories(fDir / "deep");
  z->Extract(u"x/y/vypis.abo", P("deep"), true);
  EXPECT_EQ(ReadFile(fDir / "deep" / "x" / "y" / "vypis.abo"), "abc");
  z->Extract(u"chyba", P("flat"), false);  // a name not in the archive is silent
  fs::create_directories(fDir / "all");
  z->ExtractAll(P("all"), false);
  EXPECT_EQ(ReadFile(fDir / "all" / "vypis.abo"), "abc");
}

TEST_F(ZipFileTest, MissingFileOpenedForReadingIsCreatedEmpty) {
  auto z = CfxZipFileFactory::NewZipFile();
  z->Open(P("novy.zip"), zfomRead);
  EXPECT_TRUE(fs::exists(fDir / "novy.zip"));
  EXPECT_EQ(z->FileCount(), 0);
  z->Close();
  auto again = CfxZipFileFactory::NewZipFile();
  again->Open(P("novy.zip"), zfomRead);
  EXPECT_EQ(again->FileCount(), 0);
}

TEST_F(ZipFileTest, AddDiskFileUnderItsBareName) {
  WriteFile(fDir / "subor.abo", "obsah");
  {
    auto z = CfxZipFileFactory::NewZipFile();
    z->Open(P("a.zip"), zfomWrite);
    z->Add(P("subor.abo"), u"");
  }  // the last reference closes and saves
  auto z = CfxZipFileFactory::NewZipFile();
  z->Open(P("a.zip"), zfomRead);
  ASSERT_EQ(z->FileCount(), 1);
  EXPECT_EQ(z->GetFileName(0), u"subor.abo");
}

// A disk file added under a name of the caller's keeps that name, folders included; a disk
// file that is not there fails and adds nothing. The password needs an open archive too.
TEST_F(ZipFileTest, AddDiskFileUnderAGivenNameAndAMissingOneAddsNothing) {
  WriteFile(fDir / "disk.abo", "obsah");
  auto z = CfxZipFileFactory::NewZipFile();
  EXPECT_THROW(z->GetPassword(), Exception);
  EXPECT_THROW(z->SetPassword(u"heslo"), Exception);
  z->Open(P("a.zip"), zfomWrite);
  z->Add(P("disk.abo"), u"vypisy/jan/named.abo");
  EXPECT_THROW(z->Add(P("missing.abo"), u""), Exception);
  EXPECT_EQ(z->FileCount(), 1);
  z->Close();
  z->Open(P("a.zip"), zfomRead);
  ASSERT_EQ(z->FileCount(), 1);
  EXPECT_EQ(z->GetFileName(0), u"vypisy/jan/named.abo");
  TBytes out;
  z->Read(u"vypisy\\jan\\named.abo", out);
  EXPECT_EQ(out, B("obsah"));
}

TEST_F(ZipFileTest, DamagedEntryRaisesExtractErrorNamingIt) {
  std::string text = "075 riadok vypisu\r\n";
  std::string packed = RawDeflate(text);
  packed[packed.size() / 2] ^= 0x55;
  WriteFile(fDir / "bad.zip", RawZip("vypis.abo", 8, packed, Crc(text), uint32_t(text.size())));
  auto z = CfxZipFileFactory::NewZipFile();
  z->Open(P("bad.zip"), zfomRead);
  try {
    z->ExtractAll(P(""), false);
    FAIL() << "no error";
  } catch (const EExtractZipFile& e) {
    EXPECT_EQ(e.Message(), u"Nie je možné rozbaliť súbor vypis.abo.");
  }
  EXPECT_FALSE(fs::exists(fDir / "vypis.abo"));
}

TEST_F(ZipFileTest, EntriesClimbingOutOfTheFolderAreRefused) {
  std::string text = "x";
  WriteFile(fDir / "slip.zip", RawZip("../../evil.txt", 0, text, Crc(text), 1));
  fs::create_directories(fDir / "in");
  auto z = CfxZipFileFactory::NewZipFile();
  z->Open(P("slip.zip"), zfomRead);
  // Flat extraction keeps only the bare name: it lands inside the folder.
  z->ExtractAll(P("in"), false);
  EXPECT_TRUE(fs::exists(fDir / "in" / "evil.txt"));
  // With folders the entry would climb out: refused.
  EXPECT_THROW(z->ExtractAll(P("in"), true), EExtractZipFile);
  EXPECT_FALSE(fs::exists(fDir / "evil.txt"));
  EXPECT_FALSE(fs::exists(fDir.parent_path() / "evil.txt"));
}

TEST_F(ZipFileTest, ZipBombsFailCleanly) {
  std::string big(1 << 20, 'a');
  // Declares 100 bytes but inflates to a megabyte.
  WriteFile(fDir / "bomb.zip", RawZip("bomb.txt", 8, RawDeflate(big), Crc(big), 100));
  auto z = CfxZipFileFactory::NewZipFile();
  z->Open(P("bomb.zip"), zfomRead);
  EXPECT_THROW(z->ExtractAll(P(""), false), EExtractZipFile);
  // Declares more than the archive may unpack.
  WriteFile(fDir / "huge.zip", RawZip("huge.txt", 8, RawDeflate("a"), Crc("a"), 0xFFFFFFF0u));
  TZipArchive a(P("huge.zip"), TZipArchive::fmOpenRead);
  a.MaxTotalUncompressed = 1 << 20;
  a.Load();
  EXPECT_THROW(a.ExtractFiles(u"*.*"), EZipArchiveError);
}

// The process's peak resident memory in KiB.
long PeakMemoryKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

std::string BzipCompress(const std::string& text) {
  std::string packed(text.size() + text.size() / 100 + 600, '\0');
  unsigned int len = unsigned(packed.size());
  EXPECT_EQ(BZ2_bzBuffToBuffCompress(packed.data(), &len, const_cast<char*>(text.data()), unsigned(text.size()), 9, 0, 0),
            BZ_OK);
  packed.resize(len);
  return packed;
}

TEST_F(ZipFileTest, DeclaredSizeIsNotReservedBeforeTheDataComes) {
  // A tiny archive whose entry claims nearly 4 GiB (inside the extraction limit): the
  // output grows with the data, so the failure costs no memory worth the name.
  const long before = PeakMemoryKiB();
  for (uint16_t method : {uint16_t(8), uint16_t(12)}) {
    std::string packed = method == 8 ? RawDeflate("abc") : BzipCompress("abc");
    WriteFile(fDir / "claim.zip", RawZip("claim.abo", method, packed, Crc("abc"), 0xFFFFFFF0u));
    auto z = CfxZipFileFactory::NewZipFile();
    z->Open(P("claim.zip"), zfomRead);
    EXPECT_EQ(z->GetUncompressSize(0), int64_t(0xFFFFFFF0u));
    TBytes out;
    EXPECT_THROW(z->Read(0, out), EExtractZipFile) << method;
    EXPECT_TRUE(out.empty());
    fs::create_directories(fDir / "in");
    EXPECT_THROW(z->ExtractAll(P("in"), false), EExtractZipFile) << method;
    EXPECT_FALSE(fs::exists(fDir / "in" / "claim.abo"));
  }
  EXPECT_LT(PeakMemoryKiB() - before, 256 * 1024);
}

TEST_F(ZipFileTest, EntriesLargerThanOnePieceAndBrokenStreams) {
  std::string text;
  for (int i = 0; text.size() < 700 * 1024; ++i) text += "075 riadok " + std::to_string(i * 7919) + "\r\n";
  std::string deflated = RawDeflate(text), bzipped = BzipCompress(text);
  struct Case {
    const char* what;
    uint16_t method;
    std::string packed;
    uint32_t declared;
    bool ok;
  } cases[] = {
      {"deflate", 8, deflated, uint32_t(text.size()), true},
      {"bzip2", 12, bzipped, uint32_t(text.size()), true},
      {"deflate declared one short", 8, deflated, uint32_t(text.size() - 1), false},
      {"bzip2 declared one short", 12, bzipped, uint32_t(text.size() - 1), false},
      {"deflate declared one long", 8, deflated, uint32_t(text.size() + 1), false},
      {"bzip2 declared one long", 12, bzipped, uint32_t(text.size() + 1), false},
      {"deflate cut short", 8, deflated.substr(0, deflated.size() / 2), uint32_t(text.size()), false},
      {"bzip2 cut short", 12, bzipped.substr(0, bzipped.size() / 2), uint32_t(text.size()), false},
  };
  for (const Case& c : cases) {
    WriteFile(fDir / "e.zip", RawZip("e.abo", c.method, c.packed, Crc(text), c.declared));
    auto z = CfxZipFileFactory::NewZipFile();
    z->Open(P("e.zip"), zfomRead);
    TBytes out;
    if (c.ok) {
      z->Read(0, out);
      EXPECT_TRUE(std::string(out.begin(), out.end()) == text) << c.what;
    } else {
      EXPECT_THROW(z->Read(0, out), EExtractZipFile) << c.what;
    }
  }
}

TEST_F(ZipFileTest, ReadIsBoundLikeExtraction) {
  std::string big(1 << 20, 'a');
  WriteFile(fDir / "big.zip", RawZip("big.txt", 8, RawDeflate(big), Crc(big), uint32_t(big.size())));
  TZipArchive a(P("big.zip"), TZipArchive::fmOpenRead);
  a.MaxTotalUncompressed = 1 << 19;
  a.Load();
  TBytes out;
  EXPECT_THROW(a.ExtractToBytes(0, out), EZipArchiveError);
  EXPECT_TRUE(out.empty());
  a.MaxTotalUncompressed = 1 << 20;
  EXPECT_TRUE(a.ExtractToBytes(0, out));
  EXPECT_EQ(out.size(), big.size());
}

TEST_F(ZipFileTest, ExtractionNeverWritesOutsideItsFolder) {
  // Names that would leave the folder, each in its own archive, extracted with folders
  // (the name as stored) and by name.
  const std::string names[] = {"/abs.txt",          "\\abs2.txt",        "../up.txt",    "..\\up.txt",
                               "a/../../up.txt",    "a\\..\\..\\up.txt", "a/..",         "..",
                               "C:up.txt",          std::string("ok\0/../../up.txt", 17)};
  fs::create_directories(fDir / "work" / "in");
  auto listing = [&] {
    std::set<std::string> all;
    for (const auto& e : fs::recursive_directory_iterator(fDir)) all.insert(e.path().string());
    return all;
  };
  for (const std::string& name : names) {
    WriteFile(fDir / "slip.zip", RawZip(name, 0, "x", Crc("x"), 1));
    const std::set<std::string> before = listing();
    auto z = CfxZipFileFactory::NewZipFile();
    z->Open(P("slip.zip"), zfomRead);
    ASSERT_EQ(z->FileCount(), 1) << name;
    EXPECT_THROW(z->ExtractAll(P("work/in"), true), EExtractZipFile) << name;
    // By name: refused, or (a backslash name that the lookup turns into another) not found.
    try {
      z->Extract(z->GetFileName(0), P("work/in"), true);
    } catch (const EExtractZipFile&) {
    }
    z->Close();
    EXPECT_EQ(before, listing()) << name;
  }
  EXPECT_FALSE(fs::exists(fs::path("/abs.txt")));
}

TEST_F(ZipFileTest, PasswordProtectedEntries) {
  {
    auto z = CfxZipFileFactory::NewZipFile();
    z->Open(P("p.zip"), zfomWrite);
    z->SetPassword(u"heslo");
    z->AddBytes(B("tajne"), u"t.txt");
    z->Close();
  }
  auto z = CfxZipFileFactory::NewZipFile();
  z->Open(P("p.zip"), zfomRead);
  TBytes out;
  EXPECT_THROW(z->Read(u"t.txt", out), EExtractZipFile);
  z->SetPassword(u"heslo");
  z->Read(u"t.txt", out);
  EXPECT_EQ(std::string(out.begin(), out.end()), "tajne");
}

TEST_F(ZipFileTest, Bzip2Entries) {
  std::string text = "074 bzip2 vypis\r\n";
  std::string packed(text.size() * 2 + 600, '\0');
  unsigned int len = unsigned(packed.size());
  ASSERT_EQ(BZ2_bzBuffToBuffCompress(packed.data(), &len, text.data(), unsigned(text.size()), 9, 0, 0), BZ_OK);
  packed.resize(len);
  WriteFile(fDir / "bz.zip", RawZip("v.abo", 12, packed, Crc(text), uint32_t(text.size())));
  auto z = CfxZipFileFactory::NewZipFile();
  z->Open(P("bz.zip"), zfomRead);
  TBytes out;
  z->Read(0, out);
  EXPECT_EQ(std::string(out.begin(), out.end()), text);
}

int WavWrite(void* id, void* data, int32_t n) {
  static_cast<std::string*>(id)->append(static_cast<char*>(data), size_t(n));
  return 1;
}

TEST_F(ZipFileTest, WavPackEntries) {
  // A small 16-bit mono WAV file.
  std::vector<int16_t> samples(200);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t((i * 97) % 2000 - 1000);
  std::string wav;
  auto p16 = [&](uint16_t v) { wav += char(v & 0xFF), wav += char(v >> 8); };
  auto p32 = [&](uint32_t v) { p16(uint16_t(v)), p16(uint16_t(v >> 16)); };
  uint32_t dataBytes = uint32_t(samples.size() * 2);
  wav += "RIFF";
  p32(36 + dataBytes);
  wav += "WAVEfmt ";
  p32(16), p16(1), p16(1), p32(8000), p32(16000), p16(2), p16(16);
  wav += "data";
  p32(dataBytes);
  std::string header = wav;
  for (int16_t s : samples) p16(uint16_t(s));

  std::string packed;
  WavpackContext* wpc = WavpackOpenFileOutput(WavWrite, &packed, nullptr);
  WavpackConfig cfg{};
  cfg.bytes_per_sample = 2, cfg.bits_per_sample = 16, cfg.num_channels = 1, cfg.channel_mask = 4;
  cfg.sample_rate = 8000;
  ASSERT_TRUE(WavpackSetConfiguration64(wpc, &cfg, int64_t(samples.size()), nullptr));
  WavpackAddWrapper(wpc, header.data(), uint32_t(header.size()));
  ASSERT_TRUE(WavpackPackInit(wpc));
  std::vector<int32_t> buf(samples.begin(), samples.end());
  ASSERT_TRUE(WavpackPackSamples(wpc, buf.data(), uint32_t(buf.size())));
  ASSERT_TRUE(WavpackFlushSamples(wpc));
  WavpackCloseFile(wpc);

  WriteFile(fDir / "wv.zip", RawZip("zvuk.wav", 97, packed, Crc(wav), uint32_t(wav.size())));
  auto z = CfxZipFileFactory::NewZipFile();
  z->Open(P("wv.zip"), zfomRead);
  TBytes out;
  z->Read(0, out);
  EXPECT_EQ(std::string(out.begin(), out.end()), wav);
}

// The entry at an index is that entry, also where another entry carries its name: the
// fuzz target's archive (two entries whose names both read as empty, the second declaring
// 0 bytes) handed the first entry's byte out as the second's.
TEST_F(ZipFileTest, ReadByIndexReadsThatEntryNotTheFirstOfItsName) {
  const TBytes found = ZUDBase64::DecodeBase64(
      u"UEsDBBQAAAAIAI9SZVglSt2YAwAAAAEAAAAOAAAAd2luXHBhdGhcZC50eHRLAQBQSwMEFAAAAAgAh1JlWFp62u8DAAAAAQAAAAgAAAAuLlxl"
      u"LnR4dEsFAFBLAQIUAxQAAAAIAI9SZVjMSt2YAwAAAAEAAAAAAA4AAAAAAAAAAACAAQAAAAB3aW5ccGF0aFxkLnR4dFBLAQIUAxQAegAACABj"
      u"AGVYWnpYQsMAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
      u"AAAAAAAAAAAAAAAAAAAAAIp4NAAAADwAAAAFAAAAYn5tF34AAA6ZgEAAEAAQIEAQIAAgpUMgwGppcHNNTU+LuSKcKEiaNou/AFBLAQIuAy4A"
      u"AAAMAP//////////////////////////////////////////////j1JlWELDing0AAAAPAAAAAUAAAAAKwAAAAAAAACAAQAAAABiLnR4dFBL"
      u"BQYAAAAAAQgBADPa7wMAAAABAAAACAAAAAAAAAAAAAAAgAEvACoALi5cZS50eHRQSwUGAAAAAAIAAgByAAAAWAAAAAAA");
  auto fuzzed = CfxZipFileFactory::NewZipFile();
  fuzzed->OpenBytes(found);
  ASSERT_EQ(fuzzed->FileCount(), 2);
  for (int32_t i = 0; i < fuzzed->FileCount(); ++i) {
    TBytes out;
    try {
      fuzzed->Read(i, out);
      EXPECT_LE(int64_t(out.size()), fuzzed->GetUncompressSize(i)) << i;
    } catch (const EExtractZipFile&) {
      EXPECT_TRUE(out.empty()) << i;
    }
  }

  // Two sound entries of one name: each index reads its own.
  const std::string first = "074 prvy\r\n", second = "074 druhy vypis\r\n";
  auto same = CfxZipFileFactory::NewZipFile();
  const std::string bytes = RawZipOf({RawEntry("vypis.abo", 0, first, Crc(first), uint32_t(first.size())),
                                      RawEntry("VYPIS.abo", 8, RawDeflate(second), Crc(second), uint32_t(second.size()))});
  same->OpenBytes(TBytes(bytes.begin(), bytes.end()));
  TBytes out;
  same->Read(1, out);
  EXPECT_EQ(std::string(out.begin(), out.end()), second);
  same->Read(0, out);
  EXPECT_EQ(std::string(out.begin(), out.end()), first);
}

// An entry is read only when its local header, its data descriptor (when it has one), its
// data and its CRC all tell what the central directory tells; otherwise reading and
// extracting it fail with the reader's own error and nothing is written for it.
TEST_F(ZipFileTest, EntriesAreReadOnlyWhenHeadersDataAndCrcAgree) {
  const std::string text = "074 hlavicka\r\n075 polozka vypisu\r\n075 dalsia polozka\r\n";
  const uint32_t crc = Crc(text), size = uint32_t(text.size());
  const std::string deflated = RawDeflate(text);
  auto deflate = [&] { return RawEntry("vypis.abo", 8, deflated, crc, size); };
  auto stored = [&] { return RawEntry("vypis.abo", 0, text, crc, size); };
  // Sizes and CRC after the data; the local header leaves them 0.
  auto described = [&](const std::string& ADescriptor) {
    TRawZipEntry e = deflate();
    e.Flags = 8;
    e.LocalCrc = 0, e.LocalCompressedSize = 0, e.LocalUncompressedSize = 0;
    e.Descriptor = ADescriptor;
    return e;
  };
  auto with = [](TRawZipEntry AEntry, const std::function<void(TRawZipEntry&)>& AChange) {
    AChange(AEntry);
    return AEntry;
  };
  // The zip64 form: the sizes in the extra fields, the headers holding the marker.
  auto zip64 = [&] {
    TRawZipEntry e = deflate();
    std::string extra("\x01\x00\x10\x00", 4);
    for (uint64_t v : {uint64_t(size), uint64_t(deflated.size())})
      for (int i = 0; i < 8; ++i) extra += char((v >> (8 * i)) & 0xFF);
    e.CompressedSize = e.UncompressedSize = 0xFFFFFFFFu;
    e.LocalExtra = e.CentralExtra = extra;
    return e;
  };
  struct TCase {
    const char* what;
    TRawZipEntry entry;
    bool ok;
  } cases[] = {
      {"deflate, headers agree", deflate(), true},
      {"stored, headers agree", stored(), true},
      {"zip64 sizes in both headers", zip64(), true},
      {"stored data holds more than declared",
       with(stored(), [&](TRawZipEntry& e) { e.Data = text + "navyse", e.CompressedSize = uint32_t(e.Data.size()); }), false},
      {"stored data holds less than declared",
       with(stored(), [&](TRawZipEntry& e) { e.Data = text.substr(0, 20), e.CompressedSize = 20; }), false},
      {"deflate data yields more than declared", with(deflate(), [&](TRawZipEntry& e) { e.UncompressedSize = size - 1; }),
       false},
      {"deflate data yields less than declared", with(deflate(), [&](TRawZipEntry& e) { e.UncompressedSize = size + 1; }),
       false},
      {"local compressed size differs", with(deflate(), [&](TRawZipEntry& e) { e.LocalCompressedSize = 3; }), false},
      {"local uncompressed size differs", with(deflate(), [&](TRawZipEntry& e) { e.LocalUncompressedSize = 1u << 20; }),
       false},
      {"local method differs", with(deflate(), [&](TRawZipEntry& e) { e.LocalMethod = 0; }), false},
      {"local CRC differs", with(deflate(), [&](TRawZipEntry& e) { e.LocalCrc = crc ^ 1; }), false},
      {"CRC wrong in both headers", with(deflate(), [&](TRawZipEntry& e) { e.Crc = crc ^ 0x100; }), false},
      {"data descriptor with its signature", described(nx_test::DataDescriptor(crc, deflated.size(), size)), true},
      {"data descriptor without signature", described(nx_test::DataDescriptor(crc, deflated.size(), size, false)), true},
      {"data descriptor of zip64 sizes", described(nx_test::DataDescriptor(crc, deflated.size(), size, true, true)), true},
      {"data descriptor and the values in the local header too",
       with(described(nx_test::DataDescriptor(crc, deflated.size(), size)),
            [&](TRawZipEntry& e) { e.LocalCrc = crc, e.LocalCompressedSize = e.CompressedSize, e.LocalUncompressedSize = size; }),
       true},
      {"data descriptor telling another size", described(nx_test::DataDescriptor(crc, deflated.size(), size + 7)), false},
      {"data descriptor telling another CRC", described(nx_test::DataDescriptor(crc ^ 1, deflated.size(), size)), false},
      {"data descriptor missing", described(""), false},
      {"data descriptor flag with a wrong local size",
       with(described(nx_test::DataDescriptor(crc, deflated.size(), size)),
            [&](TRawZipEntry& e) { e.LocalUncompressedSize = size + 1; }),
       false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(fDir / "case.zip", RawZipOf({c.entry}));
    fs::remove_all(fDir / "out");
    fs::create_directories(fDir / "out");
    auto z = CfxZipFileFactory::NewZipFile();
    z->Open(P("case.zip"), zfomRead);
    ASSERT_EQ(z->FileCount(), 1);
    TBytes out;
    if (c.ok) {
      EXPECT_NO_THROW(z->Read(0, out));
      EXPECT_TRUE(std::string(out.begin(), out.end()) == text);
      EXPECT_NO_THROW(z->ExtractAll(P("out"), false));
      EXPECT_TRUE(ReadFile(fDir / "out" / "vypis.abo") == text);
    } else {
      EXPECT_THROW(z->Read(0, out), EExtractZipFile);
      EXPECT_TRUE(out.empty());
      EXPECT_THROW(z->ExtractAll(P("out"), false), EExtractZipFile);
      EXPECT_TRUE(fs::is_empty(fDir / "out"));
    }
  }
}

// Folder entries as Windows tools write them: a name ending in a backslash, or the DOS
// directory attribute on a name without a separator at its end. They are folders; a name's
// bare name is its part after the last slash or backslash.
TEST_F(ZipFileTest, FolderEntriesByTheirSeparatorOrTheirAttribute) {
  const std::string x = "074 x\r\n", y = "074 y\r\n";
  TRawZipEntry byAttribute = RawEntry("d2", 0, "", 0, 0);
  byAttribute.ExternalAttributes = TZipItem::kDirectoryAttribute;
  WriteFile(fDir / "win.zip", RawZipOf({RawEntry("dir\\", 0, "", 0, 0), RawEntry("dir\\x.abo", 0, x, Crc(x), 7), byAttribute,
                                        RawEntry("d2/y.abo", 0, y, Crc(y), 7)}));
  auto z = CfxZipFileFactory::NewZipFile();
  z->Open(P("win.zip"), zfomRead);
  ASSERT_EQ(z->FileCount(), 4);
  EXPECT_EQ((std::vector<bool>{true, false, true, false}),
            (std::vector<bool>{z->IsFolder(0), z->IsFolder(1), z->IsFolder(2), z->IsFolder(3)}));
  EXPECT_FALSE(z->IsFolder(4));
  EXPECT_FALSE(z->IsFolder(-1));
  EXPECT_EQ(z->GetFileName(1), u"dir/x.abo");
  EXPECT_EQ(z->IndexOf(u"dir\\x.abo"), 1);
  EXPECT_EQ(z->IndexOf(u"dir/x.abo"), 1);
  fs::create_directories(fDir / "flat");
  z->ExtractAll(P("flat"), false);
  std::set<std::string> flat;
  for (const auto& e : fs::directory_iterator(fDir / "flat")) flat.insert(e.path().filename().string());
  EXPECT_EQ((std::set<std::string>{"x.abo", "y.abo"}), flat);
  EXPECT_EQ(ReadFile(fDir / "flat" / "x.abo"), x);
  z->Extract(u"dir\\", P("flat"), false);  // a folder by name, without subfolders: nothing
  EXPECT_EQ(2, std::distance(fs::directory_iterator(fDir / "flat"), fs::directory_iterator()));
  fs::create_directories(fDir / "tree");
  z->ExtractAll(P("tree"), true);
  EXPECT_EQ(ReadFile(fDir / "tree" / "dir" / "x.abo"), x);
  EXPECT_EQ(ReadFile(fDir / "tree" / "d2" / "y.abo"), y);
  EXPECT_EQ(TZipArchive::BareName(u"a\\b/c\\vypis.abo"), u"vypis.abo");
  EXPECT_EQ(TZipArchive::BareName(u"vypis.abo"), u"vypis.abo");
  EXPECT_EQ(TZipArchive::BareName(u"dir\\"), u"");
}

// An entry never replaces the archive being read, whatever its name: the entry fails and
// the archive keeps its bytes. Elsewhere the entry is extracted as any other.
TEST_F(ZipFileTest, AnEntryNeverOverwritesItsOwnArchive) {
  const std::string inner = RawZip("vypis.abo", 0, "074\r\n", Crc("074\r\n"), 5);
  for (const char* name : {"same.zip", "sub/same.zip", "sub\\same.zip"}) {
    SCOPED_TRACE(name);
    fs::remove_all(fDir / "in");
    fs::create_directories(fDir / "in");
    fs::create_directories(fDir / "other");
    WriteFile(fDir / "in" / "same.zip", RawZip(name, 0, inner, Crc(inner), uint32_t(inner.size())));
    const std::string archive = ReadFile(fDir / "in" / "same.zip");
    auto z = CfxZipFileFactory::NewZipFile();
    z->Open(P("in/same.zip"), zfomRead);
    EXPECT_THROW(z->ExtractAll(P("in"), false), EExtractZipFile);
    EXPECT_THROW(z->Extract(z->GetFileName(0), P("in"), false), EExtractZipFile);
    z->Close();
    EXPECT_EQ(ReadFile(fDir / "in" / "same.zip"), archive);
    auto again = CfxZipFileFactory::NewZipFile();
    again->Open(P("in/same.zip"), zfomRead);
    again->ExtractAll(P("other"), false);
    EXPECT_EQ(ReadFile(fDir / "other" / "same.zip"), inner);
  }
}

// A sound entry that cannot be written is the file system's failure, with its reason,
// not a damaged entry.
TEST_F(ZipFileTest, AnEntryThatCannotBeWrittenRaisesTheSystemsReason) {
  WriteFile(fDir / "a.zip", RawZip("vypis.abo", 0, "x", Crc("x"), 1));
  auto z = CfxZipFileFactory::NewZipFile();
  z->Open(P("a.zip"), zfomRead);
  try {
    z->ExtractAll(P("missing"), false);
    FAIL() << "no error";
  } catch (const EZipArchiveError& e) {
    EXPECT_NE(e.Message().find(u"No such file or directory"), String::npos) << StringToUtf8(e.Message());
  }
}

// Extraction replaces no file: an entry whose file is there already with other bytes (or is
// a link to nowhere) raises EZipTargetExists naming it and leaves it as it was; a file with
// the entry's very bytes is no change. Entries of several pieces arrive whole, by every
// method, and nothing beside them is left in the folder.
TEST_F(ZipFileTest, ExtractionReplacesNoFile) {
  std::string text;
  for (int i = 0; text.size() < 700 * 1024; ++i) text += "075 riadok " + std::to_string(i * 7919) + "\r\n";
  std::string changed = text;
  changed[changed.size() / 2] = '#';
  struct TMethod {
    const char* what;
    uint16_t method;
    std::string packed;
  } methods[] = {{"stored", 0, text}, {"deflate", 8, RawDeflate(text)}, {"bzip2", 12, BzipCompress(text)}};
  struct TCase {
    const char* what;
    std::optional<std::string> there;  // the file there before; none: nothing is there
    bool link;                         // a link to a missing file stands there instead
    bool refused;
  } cases[] = {
      {"nothing there", std::nullopt, false, false},
      {"the same bytes there", text, false, false},
      {"other bytes of the same length there", changed, false, true},
      {"a shorter file there", text.substr(1), false, true},
      {"an empty file there", std::string(), false, true},
      {"a link to nowhere there", std::nullopt, true, true},
  };
  for (const TMethod& m : methods) {
    WriteFile(fDir / "e.zip", RawZip("e.abo", m.method, m.packed, Crc(text), uint32_t(text.size())));
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(m.what) + ": " + c.what);
      fs::remove_all(fDir / "out");
      fs::create_directories(fDir / "out");
      if (c.there) WriteFile(fDir / "out" / "e.abo", *c.there);
      if (c.link) fs::create_symlink(fDir / "nowhere.abo", fDir / "out" / "e.abo");
      auto z = CfxZipFileFactory::NewZipFile();
      z->Open(P("e.zip"), zfomRead);
      if (c.refused) {
        try {
          z->ExtractAll(P("out"), false);
          ADD_FAILURE() << "replaced";
        } catch (const EZipTargetExists& e) {
          EXPECT_EQ(P("out/e.abo"), e.Message());
        }
        if (c.link) {
          EXPECT_TRUE(fs::is_symlink(fDir / "out" / "e.abo"));
          EXPECT_FALSE(fs::exists(fDir / "nowhere.abo"));
        } else {
          EXPECT_TRUE(ReadFile(fDir / "out" / "e.abo") == *c.there);
        }
      } else {
        z->ExtractAll(P("out"), false);
        EXPECT_TRUE(ReadFile(fDir / "out" / "e.abo") == text);
      }
      std::set<std::string> names;
      for (const auto& e : fs::directory_iterator(fDir / "out")) names.insert(e.path().filename().string());
      EXPECT_EQ(std::set<std::string>{"e.abo"}, names);
    }
  }
}

TEST(ZipArchive, MasksAndDosTimes) {
  EXPECT_TRUE(TZipArchive::MatchesMask(u"vypis.abo", u"*.*"));
  EXPECT_TRUE(TZipArchive::MatchesMask(u"noext", u"*.*"));
  EXPECT_TRUE(TZipArchive::MatchesMask(u"VYPIS.ABO", u"*.abo"));
  EXPECT_FALSE(TZipArchive::MatchesMask(u"vypis.txt", u"*.abo"));
  EXPECT_TRUE(TZipArchive::MatchesMask(u"v1.abo", u"v?.abo"));
  // 2024-03-15 13:45:30 = serial 45366 + time
  TDateTime dt = 45366 + (13 * 3600 + 45 * 60 + 30) / 86400.0;
  uint32_t dos = TZipArchive::DateTimeToDos(dt);
  EXPECT_EQ(dos >> 16, uint32_t((2024 - 1980) << 9 | 3 << 5 | 15));
  EXPECT_NEAR(TZipArchive::DosToDateTime(dos), dt, 1e-9);
}

// The entry's time is handed back in the packed DOS form it is stored in: date and time,
// two-second steps included. Dates no calendar holds give no crash.
TEST_F(ZipFileTest, ModifiedTimesComeBackInTheirPackedForm) {
  struct Case {
    uint16_t time, date;
    bool valid;
  } cases[] = {
      {0x0000, 0x5421, true},  // 2022-01-01 00:00:00
      {uint16_t(13 << 11 | 45 << 5 | 15), uint16_t((2024 - 1980) << 9 | 3 << 5 | 15), true},  // 13:45:30
      {uint16_t(23 << 11 | 59 << 5 | 29), uint16_t((2107 - 1980) << 9 | 12 << 5 | 31), true},  // the last one
      {0x0000, 0x0000, false},  // month and day 0
      {0xFFFF, 0xFFFF, false},  // hour 31, month 15
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    std::string zip = RawZip("t.abo", 0, "x", Crc("x"), 1);
    auto put16 = [&](size_t at, uint16_t v) {
      zip[at] = char(v & 0xFF);
      zip[at + 1] = char(v >> 8);
    };
    put16(10, c.time), put16(12, c.date);  // the local header
    const size_t central = zip.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    put16(central + 12, c.time), put16(central + 14, c.date);
    WriteFile(fDir / "t.zip", zip);
    auto z = CfxZipFileFactory::NewZipFile();
    z->Open(P("t.zip"), zfomRead);
    ASSERT_EQ(z->FileCount(), 1);
    const int32_t packed = z->GetModifiedDateTime(0);
    if (c.valid) EXPECT_EQ(uint32_t(packed), uint32_t(c.date) << 16 | c.time);
    z->Close();
  }
}

// The open modes on an archive that is there: reading and writing keeps its entries and
// adds to them; writing makes the file anew. Reading and extracting by a name written with
// backslashes finds the slash entry, and extracting it with subfolders creates them.
TEST_F(ZipFileTest, OpenModesOnAnExistingArchiveAndNamesWithBackslashes) {
  {
    auto z = CfxZipFileFactory::NewZipFile();
    z->Open(P("m.zip"), zfomWrite);
    z->AddBytes(B("prvy"), u"x/y/a.abo");
    z->Close();
  }
  {
    auto z = CfxZipFileFactory::NewZipFile();
    z->Open(P("m.zip"), zfomReadWrite);
    ASSERT_EQ(z->FileCount(), 1);
    z->AddBytes(B("druhy"), u"b.abo");
    z->Close();
  }
  {
    auto z = CfxZipFileFactory::NewZipFile();
    z->Open(P("m.zip"), zfomRead);
    ASSERT_EQ(z->FileCount(), 2);
    TBytes data;
    z->Read(u"x\\y\\a.abo", data);
    EXPECT_EQ(data, B("prvy"));
    z->Read(u"b.abo", data);
    EXPECT_EQ(data, B("druhy"));
    fs::create_directories(fDir / "flat");
    z->Extract(u"x\\y\\a.abo", P("flat"), false);
    EXPECT_EQ(ReadFile(fDir / "flat" / "a.abo"), "prvy");
    // With subfolders the name's backslashes separate the folders it creates.
    fs::create_directories(fDir / "deep");
    z->Extract(u"x\\y\\a.abo", P("deep"), true);
    EXPECT_EQ(ReadFile(fDir / "deep" / "x" / "y" / "a.abo"), "prvy");
    EXPECT_EQ(std::distance(fs::directory_iterator(fDir / "deep"), fs::directory_iterator()), 1);
  }
  {
    auto z = CfxZipFileFactory::NewZipFile();
    z->Open(P("m.zip"), zfomWrite);
    EXPECT_EQ(z->FileCount(), 0);
    z->AddBytes(B("novy"), u"c.abo");
    z->Close();
  }
  auto z = CfxZipFileFactory::NewZipFile();
  z->Open(P("m.zip"), zfomRead);
  ASSERT_EQ(z->FileCount(), 1);
  EXPECT_EQ(z->GetFileName(0), u"c.abo");
}

}  // namespace
