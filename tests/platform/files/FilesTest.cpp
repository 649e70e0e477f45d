#include "platform/files/Files.h"

#include "platform/runtime/SysUtils.h"
#include "platform/files/Trash.h"
#include "tests/platform/PlatformTestHelpers.h"
#include "tests/support/RefusingFileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace fs = std::filesystem;
using platform_test::ReadAll;
using platform_test::TOtherFileSystemDir;
using platform_test::TTempDir;
using platform_test::WriteAll;

namespace {

String FileS(const std::string& s) { return Utf8ToString(s); }

TEST(Files, MoveFileNoReplaceNeverReplacesAnEntry) {
  struct Case {
    const char* name;
    bool source;
    const char* target;  // what stands at the new name: "", "file", "link", "folder"
    bool moved;
    int error;
  };
  const Case cases[] = {
      {"free name", true, "", true, 0},
      {"a file in the way", true, "file", false, EEXIST},
      {"a dangling link in the way", true, "link", false, EEXIST},
      {"a folder in the way", true, "folder", false, EEXIST},
      {"no source", false, "", false, ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    const std::string from = dir / "a.txt", to = dir / "b.txt";
    if (c.source) WriteAll(from, "source");
    if (std::string(c.target) == "file") WriteAll(to, "target");
    if (std::string(c.target) == "link") fs::create_symlink(dir / "nowhere", to);
    if (std::string(c.target) == "folder") fs::create_directory(to);
    errno = 0;
    EXPECT_EQ(MoveFileNoReplace(FileS(from), FileS(to)), c.moved);
    if (c.moved) {
      EXPECT_FALSE(fs::exists(from));
      EXPECT_EQ(ReadAll(to), "source");
    } else {
      EXPECT_EQ(errno, c.error);
      if (c.source) {
        EXPECT_EQ(ReadAll(from), "source");
      }
      if (std::string(c.target) == "file") {
        EXPECT_EQ(ReadAll(to), "target");
      }
    }
  }
}

TEST(Files, MoveFileNoReplaceAcrossFileSystems) {
  TTempDir here;
  TOtherFileSystemDir other(here);
  if (other.Empty()) GTEST_SKIP() << "no second file system";
  const std::string& pattern = other.Path();
  const std::string from = here / "a.txt", to = pattern + "/a.txt";
  WriteAll(from, "across");
  EXPECT_TRUE(MoveFileNoReplace(FileS(from), FileS(to)));
  EXPECT_FALSE(fs::exists(from));
  EXPECT_EQ(ReadAll(to), "across");
  WriteAll(from, "again");
  EXPECT_FALSE(MoveFileNoReplace(FileS(from), FileS(to)));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(ReadAll(to), "across");
  EXPECT_EQ(ReadAll(from), "again");
}

// A move made as a link or a copy and a removal of the old name: when the removal fails,
// the move fails with its error and the new name goes again, so the file stands once, at
// its old place; the trash, which moves this way, says it did not take the file.
TEST(Files, MoveThatCannotRemoveTheOldNameFails) {
  struct Case {
    const char* name;
    int renameError;  // what the rename without replacing answers: the way taken next
  } cases[] = {{"by a link", EINVAL}, {"by a copy", EXDEV}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    const std::string from = dir / "a.txt", to = dir / "b.txt";
    WriteAll(from, "source");
    {
      nx_test::TRefusingFileSystem refusing([&](nx_test::TFsCall call, const std::string& path) {
        if (call == nx_test::TFsCall::Rename) return c.renameError;
        return call == nx_test::TFsCall::Unlink && path == from ? EACCES : 0;
      });
      errno = 0;
      EXPECT_FALSE(MoveFileNoReplace(FileS(from), FileS(to)));
      EXPECT_EQ(errno, EACCES);
      EXPECT_GE(refusing.Refused(), 2u);
    }
    EXPECT_EQ(ReadAll(from), "source");
    EXPECT_FALSE(fs::exists(to));
    // Without the fault the same way moves the file.
    {
      nx_test::TRefusingFileSystem refusing([&](nx_test::TFsCall call, const std::string&) {
        return call == nx_test::TFsCall::Rename ? c.renameError : 0;
      });
      EXPECT_TRUE(MoveFileNoReplace(FileS(from), FileS(to)));
    }
    EXPECT_FALSE(fs::exists(from));
    EXPECT_EQ(ReadAll(to), "source");

    // The trash: the file stays where it was, with no record of it in the trash.
    TTempDir data;
    platform_test::TEnvVars env;
    env.Set("XDG_DATA_HOME", data.Path().string());
    {
      nx_test::TRefusingFileSystem refusing([&](nx_test::TFsCall call, const std::string& path) {
        if (call == nx_test::TFsCall::Rename) return c.renameError;
        return call == nx_test::TFsCall::Unlink && path == to ? EACCES : 0;
      });
      EXPECT_FALSE(MoveFileToTrash(FileS(to)));
    }
    EXPECT_EQ(ReadAll(to), "source");
    EXPECT_TRUE(fs::is_empty(data.Path() / "Trash" / "files"));
    EXPECT_TRUE(fs::is_empty(data.Path() / "Trash" / "info"));
  }
}

TEST(Files, AppendToFile) {
  TTempDir dir;
  const std::string file = dir / "log.txt";
  // A new file is made exclusively, readable by its user only.
  EXPECT_EQ(AppendToFile(FileS(file), "one ", true), 0);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Appending tells the size before.
  EXPECT_EQ(AppendToFile(FileS(file), "two", false), 4);
  EXPECT_EQ(ReadAll(file), "one two");
  struct Case {
    const char* name;
    std::function<std::string()> prepare;
    bool createNew;
  };
  const std::string victim = dir / "victim";
  WriteAll(victim, "secret");
  const Case failures[] = {
      {"a new file where one exists", [&] { return file; }, true},
      {"an existing file that is missing", [&] { return dir / "missing.txt"; }, false},
      {"a link in place of the file",
       [&] {
         fs::create_symlink(victim, dir / "link.txt");
         return dir / "link.txt";
       },
       false},
      {"a link in place of a new file", [&] { return dir / "link.txt"; }, true},
  };
  for (const Case& c : failures) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(AppendToFile(FileS(c.prepare()), "x", c.createNew), EOSError);
  }
  EXPECT_EQ(ReadAll(file), "one two");
  EXPECT_EQ(ReadAll(victim), "secret");
}

TEST(Files, ForceDirectoriesAndEntryExists) {
  TTempDir dir;
  const std::string deep = dir / "a/b/c";
  EXPECT_TRUE(ForceDirectories(FileS(deep + "/"), 0700));
  EXPECT_TRUE(DirectoryExists(FileS(deep)));
  EXPECT_TRUE(ForceDirectories(FileS(deep)));  // already there
  WriteAll(dir / "file", "x");
  EXPECT_FALSE(ForceDirectories(FileS(dir / "file/sub")));
  EXPECT_FALSE(ForceDirectories(u""));
  fs::create_symlink(dir / "nowhere", dir / "dangling");
  EXPECT_TRUE(EntryExists(FileS(dir / "dangling")));  // a link is not followed
  EXPECT_FALSE(FileExists(FileS(dir / "dangling")));
  EXPECT_FALSE(EntryExists(FileS(dir / "none")));
}

}  // namespace
