/*
 * Checks the file and path helpers of ZUDFile and the package paths of ZUDUlvexEnv. The path and
 * mask tests are tables of literal inputs and expected results that need no files on disk. The
 * remaining tests use the real file system, mostly a temporary folder that environment variables
 * are pointed at through guards, so the order of setting variables, creating folders and calling
 * the helper matters. Native() supplies that folder as a narrow string for system calls and Path()
 * as a String for the helpers; names are appended to both without adding a separator.
 */
#include "nx/zud/streams/iZUDFile.h"

#include "platform/files/SpecialFolders.h"
#include "tests/nx/zud/TestStreams.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <unistd.h>

namespace {

// The stream closes when the function returns, so the full size is on disk before the caller asks
// for it.
void Touch(const std::string& name, size_t size) {
  std::ofstream out(name, std::ios::binary);
  out << std::string(size, 'x');
}

TEST(ZUDFile, GetFullPath) {
  // Dots resolve as if the path were first joined to the base: ./x/../../../a.txt on /base/sub
  // reaches /base/sub/x, climbs three levels to the root and gives /a.txt. An absolute path
  // ignores the base.
  struct Row {
    String path, base, expected;
  } rows[] = {
      {u"data/a.txt", u"/base", u"/base/data/a.txt"},
      {u"data/a.txt", u"/base/", u"/base/data/a.txt"},
      {u"/data/a.txt", u"/base/x", u"/data/a.txt"},
      {u"../a.txt", u"/base/sub", u"/base/a.txt"},
      {u"./x/../../../a.txt", u"/base/sub", u"/a.txt"},
      {u"", u"/base", u"/base/"},
      {u"/a//b/./c", u"", u"/a/b/c"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(ZUDFile::GetFullPath(row.path, row.base), row.expected) << StringToUtf8(row.path);
  // Without a base a relative path is taken from the current folder.
  EXPECT_EQ(ZUDFile::GetFullPath(u"a.txt", u""), IncludeTrailingPathDelimiter(GetCurrentDir()) + u"a.txt");
}

TEST(ZUDFile, SplitPathToParts) {
  // Outer spaces are dropped, and the three parts joined in order give back the rest: "/" +
  // "dir/sub/" + "file.txt".
  struct Row {
    String full, drive, path, file;
  } rows[] = {
      {u" /dir/sub/file.txt ", u"/", u"dir/sub/", u"file.txt"},
      {u"file.txt", u"", u"", u"file.txt"},
      {u"dir/file.txt", u"", u"dir/", u"file.txt"},
      {u"/file.txt", u"/", u"", u"file.txt"},
      {u"/dir/", u"/", u"dir/", u""},
      {u"", u"", u"", u""},
  };
  for (const auto& row : rows) {
    // The outputs start as "?" so that a part left unassigned shows up as a mismatch even where an
    // empty part is expected.
    String drive = u"?", path = u"?", file = u"?";
    ZUDFile::SplitPathToParts(row.full, drive, path, file);
    EXPECT_EQ(drive, row.drive) << StringToUtf8(row.full);
    EXPECT_EQ(path, row.path) << StringToUtf8(row.full);
    EXPECT_EQ(file, row.file) << StringToUtf8(row.full);
  }
}

TEST(ZUDFile, TrimPathWithEllipsis) {
  // The root, the ellipsis and the file name are kept whatever the count, here 1 + 3 + 8 = 12
  // characters; only the folder part is cut, to count - 12. A count of 15 leaves "dir" and 16
  // leaves "dir/", while 5 still gives all 12. Near INT32_MIN that subtraction would overflow a
  // 32-bit integer.
  struct Row {
    String path;
    Integer count;
    String expected;
  } rows[] = {
      {u"/dir/sub/file.txt", 15, u"/dir...file.txt"},
      {u"/dir/sub/file.txt", 16, u"/dir/...file.txt"},
      {u"/dir/sub/file.txt", 12, u"/...file.txt"},
      {u"/dir/sub/file.txt", 5, u"/...file.txt"},
      {u"/a/b.txt", 100, u"/a/...b.txt"},  // the ellipsis is always there
      // The extremes of the count: no room at all, or room for everything.
      {u"/dir/sub/file.txt", INT32_MIN, u"/...file.txt"},
      {u"/dir/sub/file.txt", -1, u"/...file.txt"},
      {u"/dir/sub/file.txt", INT32_MAX, u"/dir/sub/...file.txt"},
  };
  for (const auto& row : rows) EXPECT_EQ(ZUDFile::TrimPathWithEllipsis(row.path, row.count), row.expected);
}

TEST(ZUDFile, ExtractFileNameFromWindowsPath) {
  struct Row {
    String in, out;
  } rows[] = {{u"C:\\dir\\file.txt", u"file.txt"}, {u"C:file.txt", u"file.txt"}, {u"file.txt", u"file.txt"},
              {u"/dir/file.txt", u"file.txt"},   {u"dir\\", u""}};
  for (const auto& row : rows) EXPECT_EQ(ZUDFile::ExtractFileNameFromWindowsPath(row.in), row.out);
}

TEST(ZUDFile, MatchesMasks) {
  // Masks are separated by semicolons, stripped of surrounding spaces and tabs, and compared
  // without regard to case, beyond ASCII too. One match is enough, and a list of blanks matches
  // nothing.
  struct Row {
    String subject, masks;
    bool result;
  } rows[] = {
      {u"report.xml", u"*.txt; *.XML", true}, {u"report.xml", u" ; ", false}, {u"report.xml", u"", false},
      {u"report.xml", u"*.txt", false},       {u"a1.gpc", u"\t?[0-9].GPC\t", true}, {u"ab.gpc", u"?[0-9].gpc", false},
      {u"ab.gpc", u"?[!0-9].gpc", true},      {u"ŽLUŤ.TXT", u"žluť.*", true},      {u"vypis.abo", u"*", true},
  };
  for (const auto& row : rows)
    EXPECT_EQ(ZUDFile::MatchesMasks(row.subject, row.masks), row.result)
        << StringToUtf8(row.subject) << " / " << StringToUtf8(row.masks);
  // An unclosed set is an error in the mask, not a mask that fails to match.
  EXPECT_THROW(ZUDFile::MatchesMasks(u"a", u"[a"), Exception);
}

TEST(ZUDFile, ExistsAndFileSize) {
  nx_test::TTempFolder dir;
  Touch(dir.Native() + "b.dat", 7);
  Touch(dir.Native() + "a.dat", 3);
  EXPECT_TRUE(ZUDFile::Exists(dir.Path() + u"a.dat"));
  EXPECT_FALSE(ZUDFile::Exists(dir.Path()));  // a folder
  EXPECT_FALSE(ZUDFile::Exists(dir.Path() + u"none"));
  EXPECT_FALSE(ZUDFile::Exists(u""));
  EXPECT_EQ(ZUDFile::FileSize(dir.Path() + u"b.dat"), 7);
  // b.dat was created first, yet the size of a.dat is expected, so creation order does not decide
  // which entry counts as first.
  EXPECT_EQ(ZUDFile::FileSize(dir.Path() + u"*.dat"), 3);  // the first entry found
  EXPECT_EQ(ZUDFile::FileSize(dir.Path() + u"b.?at"), 7);
  EXPECT_EQ(ZUDFile::FileSize(dir.Path() + u"*.xml"), -1);
  EXPECT_EQ(ZUDFile::FileSize(dir.Path() + u"none"), -1);
}

TEST(ZUDFile, PathRelativePathTo) {
  // The base is a folder with or without its final slash. Each base folder not shared with the
  // target costs one "../": from /a/b to /x/y.txt both are left, giving ../../x/y.txt. A relative
  // base gives an empty result.
  struct Row {
    String abs, base, expected;
  } rows[] = {
      {u"/a/b/c.txt", u"/a/b", u"./c.txt"},      {u"/a/b/c.txt", u"/a/b/", u"./c.txt"},
      {u"/a/b/d/c.txt", u"/a/b", u"./d/c.txt"},  {u"/a/x.txt", u"/a/b", u"../x.txt"},
      {u"/x/y.txt", u"/a/b", u"../../x/y.txt"},  {u"/a/b/c.txt", u"b", u""},
      {u"", u"/a", u""},
  };
  for (const auto& row : rows) EXPECT_EQ(ZUDFile::PathRelativePathTo(row.abs, row.base), row.expected);
}

TEST(ZUDFile, SpecialFoldersFollowTheXDGVariables) {
  nx_test::TTempFolder dir;
  nx_test::TEnvGuard home("HOME", dir.Native() + "home");
  nx_test::TEnvGuard data("XDG_DATA_HOME", dir.Native() + "data");
  // The slash at the end must not reach the result, which is compared without one.
  nx_test::TEnvGuard config("XDG_CONFIG_HOME", dir.Native() + "config/");
  nx_test::TEnvGuard cache("XDG_CACHE_HOME", "relative/is/ignored");
  nx_test::TEnvGuard docs("XDG_DOCUMENTS_DIR", "");
  String root = ExcludeTrailingPathDelimiter(dir.Path());
  struct Row {
    Integer csidl;
    String expected;
  } rows[] = {
      {CSIDL_LOCAL_APPDATA, root + u"/data"}, {CSIDL_APPDATA, root + u"/config"},
      {CSIDL_INTERNET_CACHE, root + u"/home/.cache"}, {CSIDL_PERSONAL, root + u"/home/Documents"},
      {CSIDL_PROFILE, root + u"/home"}, {0x24 /* Windows folder */, u""},
  };
  for (const auto& row : rows) EXPECT_EQ(ZUDFile::GetSpecialFolderLocation(row.csidl), row.expected) << row.csidl;

  // user-dirs.dirs names the documents folder.
  ASSERT_EQ(mkdir((dir.Native() + "config").c_str(), 0700), 0);
  // The temporary stream is destroyed at the end of this statement, so the file is written and
  // closed before the lookup below reads it.
  std::ofstream(dir.Native() + "config/user-dirs.dirs") << "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumenty\"\n";
  EXPECT_EQ(ZUDFile::GetSpecialFolderLocation(CSIDL_PERSONAL), root + u"/home/Dokumenty");

  try {
    ZUDFile::GetSpecialFolderLocation(0x1234);
    FAIL() << "an unknown folder number must raise";
  } catch (const ENRLFile& e) {
    EXPECT_EQ(e.Message(), u"Chyba pri volaní winapi funkcie SHGetSpecialFolderLocation");
  }
}

TEST(ZUDFile, LocalDataFolderOfTheProductIsCreated) {
  nx_test::TTempFolder dir;
  nx_test::TEnvGuard data("XDG_DATA_HOME", dir.Native() + "data");
  ASSERT_EQ(mkdir((dir.Native() + "data").c_str(), 0700), 0);
  String expected = dir.Path() + u"data/Wexo Software/";
  EXPECT_EQ(ZUDFile::GetWexoLocalAppDataDir(), expected);
  EXPECT_TRUE(DirectoryExists(expected));
  // The second call meets an existing folder and must return the same path instead of failing.
  EXPECT_EQ(ZUDFile::GetWexoLocalAppDataDir(), expected);
}

TEST(ZUDUlvexEnv, PackagePathIsTheModuleFolder) {
  char exe[4096];
  // readlink adds no terminating zero, so the string below is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  String folder = ExtractFilePath(Utf8ToString(std::string(exe, size_t(n))));
  nx_test::TEnvGuard noPkg("NX_PACKAGE_DIR", std::nullopt);
  EXPECT_EQ(ZUDUlvexEnv::ZUDPackagePath(), folder);
  EXPECT_EQ(ZUDUlvexEnv::GetFilePath(u"ULVEX.CFG"), folder + u"ULVEX.CFG");

  nx_test::TTempFolder dir;
  // The value has no final slash and the folder is not created, yet the result must end in a
  // slash.
  nx_test::TEnvGuard pkg("NX_PACKAGE_DIR", dir.Native() + "pkg");
  EXPECT_EQ(ZUDUlvexEnv::ZUDPackagePath(), dir.Path() + u"pkg/");
}

}  // namespace
