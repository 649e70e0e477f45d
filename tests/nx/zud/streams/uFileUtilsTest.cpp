#include "nx/zud/streams/uFileUtils.h"

#include "tests/support/EnvGuard.h"
#include "tests/support/RefusingFileSystem.h"
#include "tests/support/TempFolder.h"
#include "platform/files/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

String U(const std::string& s) { return Utf8ToString(s); }

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

size_t EntryCount(const std::string& folder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

}  // namespace

TEST(CFxFile, NameHelpers) {
  struct Case {
    const char16_t* name;
    const char16_t* replacement;
    const char16_t* expected;
  };
  for (const Case& c : {Case{u"a/b:c?.txt", u"_", u"a_b_c_.txt"}, Case{u"a/b:c?.txt", u"", u"abc.txt"},
                        Case{u"x\\y*\"<>|z", u"--", u"x--y----------z"}, Case{u"plain.txt", u"_", u"plain.txt"}})
    EXPECT_EQ(CFxFile::ReplaceNotAllowedChars(c.name, c.replacement), c.expected) << StringToUtf8(c.name);

  EXPECT_EQ(CFxFile::ExtractFileNameWithoutExt(u"/dir.old/file.tar.gz"), u"file.tar");
  EXPECT_EQ(CFxFile::ExtractFileNameWithoutExt(u"/dir.old/file"), u"file");
  EXPECT_EQ(CFxFile::ExtractFileNameWithoutExt(u"file.txt"), u"file");
}

// The forbidden characters are handled one after another, each replaced everywhere before
// the next is looked for; so a replacement holding a character later in the row is
// replaced again, one holding an earlier character stays.
TEST(CFxFile, ReplaceNotAllowedCharsTreatsTheCharactersInTurn) {
  const String order = u"\\/:*?\"<>|";
  auto reference = [&](String name, const String& replacement) {
    for (char16_t c : order) {
      String out;
      for (char16_t x : name) {
        if (x == c) out += replacement;
        else out += x;
      }
      name = out;
    }
    return name;
  };
  EXPECT_EQ(CFxFile::ReplaceNotAllowedChars(u"a/b", u"_?"), u"a__?b");
  EXPECT_EQ(CFxFile::ReplaceNotAllowedChars(u"a?b", u"_/"), u"a_/b");
  EXPECT_EQ(CFxFile::ReplaceNotAllowedChars(u"\\", u"|:"), u"|:|::");
  EXPECT_EQ(CFxFile::ReplaceNotAllowedChars(u"", u"_"), u"");

  std::mt19937 rnd(1167);
  const String pool = order + u"ab.\u017D\u00FA \U0001F600" + u'\0';
  auto text = [&](size_t max) {
    String t;
    for (size_t n = rnd() % (max + 1); n > 0; --n) t += pool[rnd() % pool.size()];
    return t;
  };
  for (int round = 0; round < 5000; ++round) {
    const String name = round % 100 == 0 ? text(20000) : text(24);
    const String replacement = text(3);
    ASSERT_EQ(CFxFile::ReplaceNotAllowedChars(name, replacement), reference(name, replacement))
        << StringToUtf8(name) << " / " << StringToUtf8(replacement);
  }
}

TEST(CFxFile, CopyOverwritesOnlyWhenAllowedAndNeverLeavesPartialFiles) {
  nx_test::TTempFolder dir;
  const std::string src = dir.File("src.txt"), dst = dir.File("dst.txt");
  Write(src, "new content");
  Write(dst, "old");
  EXPECT_THROW(CFxFile::Copy(U(src), U(dst), false), EOSError);
  EXPECT_EQ(Read(dst), "old");
  CFxFile::Copy(U(src), U(dst), true);
  EXPECT_EQ(Read(dst), "new content");
  EXPECT_EQ(Read(src), "new content");
  CFxFile::Copy(U(src), U(dir.File("fresh.txt")), false);
  EXPECT_EQ(Read(dir.File("fresh.txt")), "new content");
  // A source that cannot be read leaves the target as it was.
  EXPECT_THROW(CFxFile::Copy(U(dir.File("missing.txt")), U(dst), true), EOSError);
  EXPECT_EQ(Read(dst), "new content");
  // Into a folder that does not exist.
  EXPECT_THROW(CFxFile::Copy(U(src), U(dir.File("no/such.txt")), true), EOSError);
  EXPECT_EQ(EntryCount(dir.Root().string()), 3u);  // src, dst, fresh: no temporary copies left over
}

TEST(CFxFile, MoveRenameAndDelete) {
  nx_test::TTempFolder dir;
  const std::string a = dir.File("a.txt"), b = dir.File("b.txt");
  Write(a, "A");
  Write(b, "B");
  fs::permissions(b, fs::perms::owner_read | fs::perms::group_read);  // read-only target
  CFxFile::Move(U(a), U(b));
  EXPECT_FALSE(fs::exists(a));
  EXPECT_EQ(Read(b), "A");

  // A move that cannot happen keeps the source.
  EXPECT_THROW(CFxFile::Move(U(b), U(dir.File("none/b.txt"))), EOSError);
  EXPECT_EQ(Read(b), "A");

  CFxFile::Rename(U(b), U(dir.File("c.txt")));
  EXPECT_EQ(Read(dir.File("c.txt")), "A");
  EXPECT_THROW(CFxFile::Rename(U(b), U(dir.File("d.txt"))), EOSError);

  CFxFile::Delete(U(dir.File("c.txt")), false);
  EXPECT_FALSE(fs::exists(dir.File("c.txt")));
  try {
    CFxFile::Delete(U(dir.File("c.txt")), false);
    FAIL() << "no error for a missing file";
  } catch (const EOSError& e) {
    EXPECT_EQ(e.ErrorCode, static_cast<uint32_t>(ENOENT));
  }
  EXPECT_NO_THROW(CFxFile::Delete(U(dir.File("c.txt")), true));
}

// A rename is the system's move: a file already under the new name makes it fail, and
// both files stay as they were (only Move replaces the target).
TEST(CFxFile, RenameNeverReplacesAnExistingFile) {
  nx_test::TTempFolder dir;
  const std::string a = dir.File("a.txt"), b = dir.File("b.txt");
  Write(a, "A");
  Write(b, "B");
  try {
    CFxFile::Rename(U(a), U(b));
    ADD_FAILURE() << "the existing file was replaced";
  } catch (const EOSError& e) {
    EXPECT_EQ(e.ErrorCode, static_cast<uint32_t>(EEXIST));
  }
  EXPECT_EQ(Read(a), "A");
  EXPECT_EQ(Read(b), "B");
  fs::create_directory(dir.File("sub"));
  EXPECT_THROW(CFxFile::Rename(U(a), U(dir.File("sub"))), EOSError);
  EXPECT_EQ(Read(a), "A");
  CFxFile::Move(U(a), U(b));
  EXPECT_FALSE(fs::exists(a));
  EXPECT_EQ(Read(b), "A");
}

TEST(CFxDirectory, CreateMakesEveryMissingLevel) {
  nx_test::TTempFolder dir;
  const std::string deep = dir.File("a/b/c");
  fs::create_directory(dir.File("a"));
  CFxDirectory::Create(U(deep));
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_NO_THROW(CFxDirectory::Create(U(deep)));  // an existing folder is no failure
  Write(dir.File("file"), "x");
  EXPECT_THROW(CFxDirectory::Create(U(dir.File("file/sub"))), EOSError);
}

// A tree with files, sub-folders and links that point out of it: deleting the tree
// removes the links and never what they point to.
TEST(CFxDirectory, DeleteAndEmptyStayInsideTheTree) {
  nx_test::TTempFolder dir;
  const std::string outside = dir.File("outside"), tree = dir.File("tree");
  fs::create_directories(outside + "/keep");
  Write(outside + "/precious.txt", "keep me");
  Write(outside + "/keep/inner.txt", "keep me too");
  fs::create_directories(tree + "/sub/deeper");
  Write(tree + "/top.txt", "1");
  Write(tree + "/sub/mid.txt", "2");
  Write(tree + "/sub/deeper/low.txt", "3");
  fs::create_directory_symlink(outside, tree + "/sub/link-to-folder");
  fs::create_symlink(outside + "/precious.txt", tree + "/link-to-file");
  fs::create_symlink(tree + "/missing", tree + "/dangling");

  CFxDirectory::Empty(U(tree), false);
  EXPECT_TRUE(fs::is_directory(tree));
  EXPECT_EQ(EntryCount(tree), 0u);
  EXPECT_EQ(Read(outside + "/precious.txt"), "keep me");
  EXPECT_EQ(Read(outside + "/keep/inner.txt"), "keep me too");

  fs::create_directories(tree + "/again");
  fs::create_directory_symlink(outside, tree + "/again/out");
  CFxDirectory::Delete(U(tree), false);
  EXPECT_FALSE(fs::exists(tree));
  EXPECT_EQ(Read(outside + "/keep/inner.txt"), "keep me too");

  // The tree given as a link is not followed either.
  fs::create_directory_symlink(outside, dir.File("alias"));
  CFxDirectory::Empty(U(dir.File("alias")), false);
  EXPECT_EQ(Read(outside + "/precious.txt"), "keep me");
  EXPECT_THROW(CFxDirectory::Delete(U(dir.File("alias")), false), EOSError);
  EXPECT_EQ(Read(outside + "/precious.txt"), "keep me");
}

TEST(CFxDirectory, MissingFolders) {
  nx_test::TTempFolder dir;
  EXPECT_NO_THROW(CFxDirectory::Empty(U(dir.File("none")), false));
  EXPECT_THROW(CFxDirectory::Delete(U(dir.File("none")), false), EOSError);
  EXPECT_NO_THROW(CFxDirectory::Delete(U(dir.File("none")), true));
  // A file in place of the folder: nothing to empty, and it is no folder to remove.
  Write(dir.File("file"), "x");
  EXPECT_NO_THROW(CFxDirectory::Empty(U(dir.File("file")), false));
  EXPECT_THROW(CFxDirectory::Delete(U(dir.File("file")), false), EOSError);
  EXPECT_NO_THROW(CFxDirectory::Delete(U(dir.File("file")), true));
  EXPECT_EQ(Read(dir.File("file")), "x");
}

// A folder whose content cannot be removed (the system refuses every change inside it, as
// for a folder the user may not write to; refused through the file-system seam, so that
// the test binds the superuser too): with AIgnoreError the rest goes and the locked part
// stays; without it the failure is raised.
TEST(CFxDirectory, LockedEntriesAreSkippedOrRaised) {
  nx_test::TTempFolder dir;
  const std::string tree = dir.File("tree");
  fs::create_directories(tree + "/locked");
  Write(tree + "/locked/file.txt", "x");
  Write(tree + "/free.txt", "y");
  nx_test::TRefusingFileSystem locked([&](nx_test::TFsCall, const std::string& path) {
    return nx_test::TRefusingFileSystem::IsIn(path, tree + "/locked") ? EACCES : 0;
  });
  EXPECT_NO_THROW(CFxDirectory::Delete(U(tree), true));
  EXPECT_FALSE(fs::exists(tree + "/free.txt"));
  EXPECT_TRUE(fs::exists(tree + "/locked/file.txt"));
  EXPECT_GE(locked.Refused(), 1u);
  try {
    CFxDirectory::Delete(U(tree), false);
    ADD_FAILURE() << "no EOSError";
  } catch (const EOSError& e) {
    EXPECT_NE(e.Message().find(U(tree + "/locked/file.txt")), String::npos) << StringToUtf8(e.Message());
  }
}
