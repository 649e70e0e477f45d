/*
 * Runs exclusive creation, entry kinds, copying, renaming and folder emptying against real
 * temporary folders, and checks both the returned result and what is left on disk. Each test makes
 * its own folders, so nothing passes from one test to the next. Inside a test the steps build on
 * each other: the file made first is the entry that the second attempt has to refuse.
 */
#include "platform/files/Files.h"

#include "platform/runtime/SysUtils.h"
#include "tests/platform/PlatformTestHelpers.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace fs = std::filesystem;
using platform_test::ReadAll;
using platform_test::TOtherFileSystemDir;
using platform_test::TTempDir;
using platform_test::WriteAll;

namespace {

String S(const std::string& s) { return Utf8ToString(s); }

// Counts direct entries only, without descending; a folder that does not exist throws instead of
// giving 0.
size_t EntryCount(const fs::path& folder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(Files, FileCreateExclusiveNeverOpensAnExistingEntry) {
  TTempDir dir;
  const std::string name = dir / "new.tmp";
  THandle h = FileCreateExclusive(S(name));
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FileClose(h);
  struct stat st {};
  ::stat(name.c_str(), &st);
  // The mask 07777 takes in the setuid, setgid and sticky bits too, so the mode has to be exactly
  // 0600.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(FileCreateExclusive(S(name)), INVALID_HANDLE_VALUE);
  // errno belongs to the call just above; a system call put between the two lines could overwrite
  // it.
  EXPECT_EQ(errno, EEXIST);
  // A link planted at the name is not followed to create its target.
  fs::create_symlink(dir / "target", dir / "planted");
  EXPECT_EQ(FileCreateExclusive(S(dir / "planted")), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(fs::exists(dir / "target"));

  EXPECT_EQ(EntryKindOf(S(name)), ekFile);
  // The link dangles, so this answer can only come from looking at the link itself.
  EXPECT_EQ(EntryKindOf(S(dir / "planted")), ekSymLink);
  EXPECT_EQ(EntryKindOf(S(dir.Path().string())), ekDirectory);
  EXPECT_EQ(EntryKindOf(S(dir / "none")), ekNone);
}

TEST(Files, CopyAndRenameAcrossFileSystemsLeaveTheSourceOnFailure) {
  TTempDir here;
  TOtherFileSystemDir other(here);
  if (other.Empty()) GTEST_SKIP() << "no second file system";
  const std::string& pattern = other.Path();
  const std::string from = here / "a.txt", to = pattern + "/a.txt";
  WriteAll(from, "across");
  WriteAll(to, "old");
  // With true as the last argument an existing target is refused and keeps its content; with false
  // it is overwritten.
  EXPECT_FALSE(CopyFileTo(S(from), S(to), true));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(ReadAll(to), "old");
  EXPECT_TRUE(CopyFileTo(S(from), S(to), false));
  EXPECT_EQ(ReadAll(to), "across");
  EXPECT_EQ(ReadAll(from), "across");

  WriteAll(from, "moved");
  // A plain rename cannot cross file systems, so the content has to be copied and the source
  // removed.
  EXPECT_TRUE(RenameFile(S(from), S(to)));
  EXPECT_FALSE(fs::exists(from));
  EXPECT_EQ(ReadAll(to), "moved");
  EXPECT_EQ(EntryCount(pattern), 1u);  // no temporary copy left beside the target

  // A move into a folder that does not exist fails and keeps the source.
  WriteAll(from, "stays");
  EXPECT_FALSE(RenameFile(S(from), S(pattern + "/none/a.txt")));
  EXPECT_EQ(ReadAll(from), "stays");
}

TEST(Files, RemoveFolderContentsReportsAndStops) {
  TTempDir dir;
  fs::create_directories(dir / "tree/a/b");
  WriteAll(dir / "tree/a/b/f.txt", "x");
  WriteAll(dir / "tree/g.txt", "y");
  std::vector<String> failures;
  EXPECT_TRUE(RemoveFolderContents(S(dir / "tree"), [&](const String& p, int) {
    failures.push_back(p);
    return true;
  }));
  EXPECT_TRUE(failures.empty());
  // The folder itself stays: EntryCount would throw if it were gone.
  EXPECT_EQ(EntryCount(dir / "tree"), 0u);
  // A folder that is missing counts as already emptied.
  EXPECT_TRUE(RemoveFolderContents(S(dir / "missing"), [](const String&, int) { return true; }));
}

}  // namespace
