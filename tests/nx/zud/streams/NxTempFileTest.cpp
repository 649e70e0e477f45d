/*
 * Checks how temporary files and folders are named, created and removed. The name format is tested
 * on its own with fixed and random GUIDs; everything else runs inside a private folder that
 * $TMPDIR points to, so leftovers can be found by counting its entries. An INxTempFile reference
 * owns its path: when the last reference goes, the file and the folders made for it must go too.
 * Tests therefore copy the path out first, drop the reference by scope or by assigning nullptr,
 * and only then look at the disk.
 */
#include "nx/zud/streams/NxTempFile.h"
#include "nx/zud/streams/ZUDTempFunc.h"

#include "tests/support/EnvGuard.h"
#include "tests/support/TempFolder.h"
#include "platform/files/Files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

String U(const std::string& s) { return Utf8ToString(s); }
std::string N(const String& s) { return StringToUtf8(s); }

// A temporary folder of the test's own, put in $TMPDIR for the time of the test.
class TempFolderTest : public testing::Test {
 protected:
  // This must happen before a test asks for a temporary file, because the code under test finds
  // its folder through the environment.
  void SetUp() override { fEnv.Set("TMPDIR", fTemp.Root().string()); }
  std::string TempPath() const { return fTemp.Root().string() + "/"; }
  // Counts only direct children, so a new folder counts as one entry whatever it holds.
  size_t EntryCount() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(fTemp.Root().string()), fs::directory_iterator()));
  }
  nx_test::TTempFolder fTemp;
  nx_test::TEnvGuard fEnv;
};

// The mask keeps the permission and special bits and drops the file type. Since st starts zeroed,
// a failed stat gives 0, which matches none of the expected modes.
unsigned Mode(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

}  // namespace

// Each field is upper-case hexadecimal, padded on the left with blanks to 8, 4, 4 and 16
// characters. The last eight GUID bytes are read as one number with the lowest byte first, so 01
// to 08 print as 807060504030201 after one blank. With "File_" and "_~NXT" the length is
// 5+8+4+4+16+5 = 42.
TEST(ZUDTempFunc, GeneratedNamesHaveTheFixedForm) {
  TGUID g = TGUID::Parse("{00ABCDEF-0001-0A0B-0102-030405060708}");
  const String name = ZUDTempFunc::GeneratedFileName(g);
  EXPECT_EQ(name, u"File_  ABCDEF   1 A0B 807060504030201_~NXT");
  EXPECT_EQ(name.size(), 42u);
}

// The name for random GUIDs against the format written out field by field; fields with
// leading zero digits (the small ones are drawn often) leave blanks.
TEST(ZUDTempFunc, GeneratedNamesAgreeWithTheFormatForRandomGuids) {
  std::mt19937_64 rng(1166);
  for (int round = 0; round < 4000; ++round) {
    TGUID g;
    // About a third of the draws keep only a random number of low bits, between 0 and bits - 1;
    // uniform draws would seldom produce the leading zeros that become blanks.
    auto pick = [&](int bits) { return rng() % 3 == 0 ? rng() & ((1ULL << (rng() % bits)) - 1) : rng(); };
    g.D1 = uint32_t(pick(32));
    g.D2 = uint16_t(pick(16));
    g.D3 = uint16_t(pick(16));
    // The first two rounds force the extremes of the 64-bit field: zero gives 15 blanks and one
    // "0", the maximum gives sixteen F.
    const uint64_t last = round == 0 ? 0 : round == 1 ? UINT64_MAX : pick(64);
    // The lowest byte goes into D4[0], the order in which GeneratedFileName must read it back.
    for (int i = 0; i < 8; ++i) g.D4[i] = uint8_t(last >> (8 * i));
    char expected[64];
    std::snprintf(expected, sizeof expected, "File_%8X%4X%4X%16llX_~NXT", unsigned(g.D1), unsigned(g.D2),
                  unsigned(g.D3), static_cast<unsigned long long>(last));
    ASSERT_EQ(ZUDTempFunc::GeneratedFileName(g), U(expected)) << expected;
  }
}

// An empty name, a bare separator, a name ending in a separator, non-ASCII text and dot parts must
// all give a path below the temporary folder, with nothing left once the object is gone.
TEST_F(TempFolderTest, OddFileNamesStayInsideTheirNewFolder) {
  for (const String& name :
       {String(), String(u"/"), String(u"a/"), String(u"\U0001F600 \u017e.txt"), String(u"./../x.txt")}) {
    SCOPED_TRACE(N(name));
    {
      TIntfPtr<INxTempFile> t = CFxTempFile::NewWithFileNameWithSubdir(name, true, false);
      const std::string path = N(t->GetPath());
      EXPECT_EQ(path.rfind(TempPath(), 0), 0u) << path;
      EXPECT_EQ(path.find("/../"), std::string::npos) << path;
    }
    EXPECT_EQ(EntryCount(), 0u);
  }
}

TEST_F(TempFolderTest, CreateTempFileMakesAPrivateEmptyFile) {
  String a, b;
  ASSERT_TRUE(ZUDTempFunc::CreateTempFile(a));
  ASSERT_TRUE(ZUDTempFunc::CreateTempFile(b));
  EXPECT_NE(a, b);
  EXPECT_EQ(ExtractFilePath(a), U(TempPath()));
  EXPECT_EQ(ExtractFileName(a).substr(0, 5), u"File_");
  EXPECT_EQ(ExtractFileName(a).size(), 42u);
  EXPECT_EQ(fs::file_size(N(a)), 0u);
  // Only the owner may read or write the file.
  EXPECT_EQ(Mode(N(a)), 0600u);

  String c;
  EXPECT_FALSE(ZUDTempFunc::CreateTempFileEx(U(TempPath() + "missing"), c));
  // A folder no path can name is a failure, not an exception, and creates nothing.
  String d;
  // The embedded null character would cut the path short for the system, so the name has to be
  // refused before a file is created in the folder in front of it.
  EXPECT_FALSE(ZUDTempFunc::CreateTempFileEx(U(TempPath()) + String(1, u'\0') + u"x", d));
  // Only a and b exist; neither failed call left an entry.
  EXPECT_EQ(EntryCount(), 2u);
}

TEST_F(TempFolderTest, CreateTempDirNamesTheFolderByAPackedGuid) {
  String path = u"unchanged";
  ASSERT_TRUE(ZUDTempFunc::CreateTempDir(path));
  EXPECT_TRUE(fs::is_directory(N(path)));
  // Folder names have 26 characters, unlike the 42 of generated file names.
  EXPECT_EQ(ExtractFileName(path).size(), 26u);
  EXPECT_EQ(Mode(N(path)), 0700u);

  fEnv.Set("TMPDIR", TempPath() + "missing");
  String other = u"unchanged";
  EXPECT_FALSE(ZUDTempFunc::CreateTempDir(other));
  // On failure the output argument keeps its former value.
  EXPECT_EQ(other, u"unchanged");
}

TEST_F(TempFolderTest, NewCreatesTheFileAndTheLastReferenceDeletesIt) {
  std::string path;
  {
    TIntfPtr<INxTempFile> t = CFxTempFile::New();
    path = N(t->GetPath());
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::path(path).parent_path().string() + "/", TempPath());
  }
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(EntryCount(), 0u);
}

// Only the name is handed out, so the caller creates the file. The object still deletes whatever
// exists under that name at the end, here the file written by the test.
TEST_F(TempFolderTest, NewWithExtReservesANameOnly) {
  for (const char16_t* ext : {u"xml", u".xml"}) {
    TIntfPtr<INxTempFile> t = CFxTempFile::NewWithExt(ext);
    const String path = t->GetPath();
    // The extension may come with or without its dot and the result has exactly one. Nine
    // characters cover "_~NXT" and ".xml".
    EXPECT_EQ(path.substr(path.size() - 9), u"_~NXT.xml") << StringToUtf8(ext);
    EXPECT_FALSE(fs::exists(N(path)));
    EXPECT_EQ(EntryCount(), 0u);  // the generated file without extension is gone
    std::ofstream(N(path)) << "data";
    t = nullptr;
    EXPECT_FALSE(fs::exists(N(path)));
  }
}

// A bare file name gets a fresh folder of its own, which lets the name stay exactly as asked. The
// folder exists at once, the file does not, and both disappear with the reference.
TEST_F(TempFolderTest, NewWithFileNameInANewFolder) {
  TIntfPtr<INxTempFile> t = CFxTempFile::NewWithFileName(u"report.pdf", false);
  const std::string path = N(t->GetPath());
  const fs::path folder = fs::path(path).parent_path();
  EXPECT_EQ(folder.parent_path().string() + "/", TempPath());
  EXPECT_EQ(folder.filename().string().size(), 26u);
  EXPECT_EQ(fs::path(path).filename(), "report.pdf");
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_FALSE(fs::exists(path));
  std::ofstream(path) << "pdf";
  t = nullptr;
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(EntryCount(), 0u);
}

// A name that already has a folder is used unchanged and no new folder is made. The second
// argument decides about an existing file: false raises an error, true accepts the file and takes
// over its deletion.
TEST_F(TempFolderTest, NewWithFileNameWithAFolderUsesItAsGiven) {
  nx_test::TTempFolder out;
  const String given = U(out.File("report.pdf"));
  {
    TIntfPtr<INxTempFile> t = CFxTempFile::NewWithFileName(given, false);
    EXPECT_EQ(t->GetPath(), given);
    EXPECT_FALSE(fs::exists(out.File("report.pdf")));
  }
  std::ofstream(out.File("report.pdf")) << "x";
  try {
    CFxTempFile::NewWithFileName(given, false);
    FAIL() << "no error for an existing file";
  } catch (const ENxTempFile& e) {
    EXPECT_EQ(e.Message(), u"Nepodarilo sa vytvoriť dočasný súbor " + given + u":\r\nSúbor už existuje");
  }
  // The refused call must not delete the file that was already there.
  EXPECT_TRUE(fs::exists(out.File("report.pdf")));
  { EXPECT_EQ(CFxTempFile::NewWithFileName(given, true)->GetPath(), given); }
  EXPECT_FALSE(fs::exists(out.File("report.pdf")));  // the holder's path goes with the object
}

// With true as second argument the folders a and b are recreated below the new folder. Removal has
// to start at b, because a folder can only be removed once it is empty.
TEST_F(TempFolderTest, NewWithFileNameWithSubdirRemovesItsFoldersInnermostFirst) {
  {
    TIntfPtr<INxTempFile> t = CFxTempFile::NewWithFileNameWithSubdir(u"a/b/x.txt", true, false);
    const fs::path path = N(t->GetPath());
    EXPECT_EQ(path.filename(), "x.txt");
    EXPECT_EQ(path.parent_path().filename(), "b");
    EXPECT_EQ(path.parent_path().parent_path().filename(), "a");
    EXPECT_TRUE(fs::is_directory(path.parent_path()));
    std::ofstream(path) << "x";
  }
  EXPECT_EQ(EntryCount(), 0u);

  TIntfPtr<INxTempFile> flat = CFxTempFile::NewWithFileNameWithSubdir(u"a/b/x.txt", false, false);
  const fs::path flatPath = N(flat->GetPath());
  // With false only the last part of the name is kept, so the file lies directly in the new
  // folder, one level below the temporary one.
  EXPECT_EQ(flatPath.parent_path().parent_path().string() + "/", TempPath());
  flat = nullptr;
  EXPECT_EQ(EntryCount(), 0u);

  // Parts that would climb out of the new folder are left out.
  TIntfPtr<INxTempFile> climbing = CFxTempFile::NewWithFileNameWithSubdir(u"../../x.txt", true, false);
  EXPECT_EQ(fs::path(N(climbing->GetPath())).parent_path().parent_path().string() + "/", TempPath());
}

// The object's own file is deleted, but a folder that holds someone else's file stays, and so do
// the folders above it.
TEST_F(TempFolderTest, DestroyStopsAtAFolderThatIsNotEmpty) {
  fs::path folder;
  {
    TIntfPtr<INxTempFile> t = CFxTempFile::NewWithFileNameWithSubdir(u"a/x.txt", true, false);
    const fs::path path = N(t->GetPath());
    folder = path.parent_path();
    std::ofstream(path) << "mine";
    std::ofstream(folder / "other.txt") << "someone else's";
  }
  EXPECT_FALSE(fs::exists(folder / "x.txt"));
  EXPECT_TRUE(fs::exists(folder / "other.txt"));
}
