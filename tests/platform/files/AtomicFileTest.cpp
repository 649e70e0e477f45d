#include "platform/files/AtomicFile.h"

#include "platform/files/FileSystem.h"
#include "platform/files/Files.h"
#include "platform/runtime/SysUtils.h"
#include "tests/platform/PlatformTestHelpers.h"
#include "tests/support/FaultCountdown.h"
#include "tests/support/RefusingFileSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fcntl.h>
#include <functional>
#include <thread>
#include <optional>
#include <set>

namespace fs = std::filesystem;
using platform_test::ReadAll;
using platform_test::TTempDir;
using platform_test::WriteAll;

namespace {

mode_t CurrentUmask() { return static_cast<mode_t>(ProcessUmask()); }

mode_t ModeOf(const std::string& aFile) {
  struct stat st {};
  return ::stat(aFile.c_str(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

using nx_test::NamesIn;

TEST(AtomicFile, WritesTheWholeFileAndLeavesNoTemporaryFile) {
  struct Case {
    const char* name;
    std::optional<std::string> before;  // the target's content before, if it exists
    std::string bytes;
    Cardinal rights;
    mode_t mode;
  };
  const mode_t usual = 0666 & ~CurrentUmask();
  const Case cases[] = {
      {"new file", std::nullopt, "hello", 0, usual},
      {"replaces an existing file", std::string("old content that is longer"), "new", 0, usual},
      {"empty content", std::string("old"), "", 0, usual},
      {"own rights", std::nullopt, "secret", 0600, 0600},
      {"large content, rights as given", std::nullopt, std::string(3 << 20, 'x'), 0640, 0640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    const std::string target = dir / "out.dat";
    if (c.before) WriteAll(target, *c.before);
    WriteFileAtomically(Utf8ToString(target), c.bytes, c.rights);
    EXPECT_EQ(ReadAll(target), c.bytes);
    EXPECT_EQ(ModeOf(target), c.mode);
    EXPECT_EQ(NamesIn(dir.Path()), std::set<std::string>{"out.dat"});
  }
}

TEST(AtomicFile, TheTemporaryNameIsUniqueBesideTheTarget) {
  // Files with the names a fixed temporary name would take are never touched.
  TTempDir dir;
  const std::string target = dir / "out.dat";
  const std::vector<std::string> neighbours = {"out.dat.part", ".out.dat.tmp", "out.dat.tmp", ".out.dat.part"};
  for (const auto& n : neighbours) WriteAll(dir / n, "keep " + n);
  WriteFileAtomically(Utf8ToString(target), TBytes{'a', 'b'});
  EXPECT_EQ(ReadAll(target), "ab");
  for (const auto& n : neighbours) EXPECT_EQ(ReadAll(dir / n), "keep " + n);
  EXPECT_EQ(NamesIn(dir.Path()).size(), neighbours.size() + 1);
}

TEST(AtomicFile, AFailureLeavesTheTargetAndNoTemporaryFile) {
  struct Case {
    const char* name;
    std::function<std::string(const TTempDir&)> prepare;  // gives the target name
    bool readOnlyFolder;
  };
  const Case cases[] = {
      {"folder missing", [](const TTempDir& d) { return d / "missing/out.dat"; }, false},
      {"target is a folder that is not empty",
       [](const TTempDir& d) {
         fs::create_directories(d.Path() / "out.dat");
         WriteAll(d / "out.dat/inside", "inside");
         return d / "out.dat";
       },
       false},
      {"folder not writable",
       [](const TTempDir& d) {
         WriteAll(d / "out.dat", "old");
         return d / "out.dat";
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    const std::string target = c.prepare(dir);
    const std::set<std::string> before = NamesIn(dir.Path());
    {
      // A folder the user may not write to: the system refuses every change inside it
      // (refused through the file-system seam, so that the case binds the superuser too).
      std::optional<nx_test::TRefusingFileSystem> readOnly;
      if (c.readOnlyFolder)
        readOnly.emplace([&](nx_test::TFsCall, const std::string& path) {
          return nx_test::TRefusingFileSystem::IsIn(path, dir.Path().string()) ? EACCES : 0;
        });
      EXPECT_THROW(WriteFileAtomically(Utf8ToString(target), std::string("new")), EStreamError);
      if (readOnly) {
        EXPECT_GE(readOnly->Refused(), 1u);
      }
    }
    EXPECT_EQ(NamesIn(dir.Path()), before);
    if (c.readOnlyFolder) {
      EXPECT_EQ(ReadAll(target), "old");
    }
  }
}

}  // namespace

namespace {

// The step before the replacement runs only once the new content is complete on disk:
// it sees the old target still there, a write that fails never reaches it, and when it
// raises the target stays as it was with no temporary file left.
TEST(AtomicFile, TheStepBeforeReplacingRunsOnlyOverCompleteContent) {
  const TBytes bytes = {'n', 'e', 'w'};
  {
    TTempDir dir;
    const std::string target = dir / "out.dat";
    WriteAll(target, "old");
    std::string seen;
    WriteFileAtomically(Utf8ToString(target), bytes, [&] { seen = ReadAll(target); });
    EXPECT_EQ(seen, "old");
    EXPECT_EQ(ReadAll(target), "new");
    EXPECT_EQ(NamesIn(dir.Path()), std::set<std::string>{"out.dat"});
  }
  {
    TTempDir dir;
    const std::string target = dir / "out.dat";
    WriteAll(target, "old");
    EXPECT_THROW(WriteFileAtomically(Utf8ToString(target), bytes, [] { throw EAbort(u"no"); }), EAbort);
    EXPECT_EQ(ReadAll(target), "old");
    EXPECT_EQ(NamesIn(dir.Path()), std::set<std::string>{"out.dat"});
  }
  {
    TTempDir dir;
    const std::string target = dir / "out.dat";
    WriteAll(target, "old");
    bool ran = false;
    {
      TFileFaultInjector full(2, ENOSPC);  // the temporary file opens; its write fails
      EXPECT_THROW(WriteFileAtomically(Utf8ToString(target), bytes, [&] { ran = true; }), EWriteError);
    }
    EXPECT_FALSE(ran);
    EXPECT_EQ(ReadAll(target), "old");
    EXPECT_EQ(NamesIn(dir.Path()), std::set<std::string>{"out.dat"});
  }
}

}  // namespace

// Saving never opens the process's file-creation mask: files that another thread creates
// meanwhile get no more permissions than the mask allows.
TEST(AtomicFile, SavingLeavesTheMaskOfOtherThreadsFilesAlone) {
  const mode_t old = ::umask(077);
  EXPECT_EQ(ProcessUmask(), 077u);
  TTempDir dir;
  const std::string others = dir / "others";
  fs::create_directory(others);
  std::atomic<bool> stop{false};
  std::thread creator([&] {
    for (int i = 0; !stop.load() && i < 30000; ++i) {
      const std::string name = others + "/f" + std::to_string(i);
      const int fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
      if (fd >= 0) ::close(fd);
    }
  });
  const String target = Utf8ToString(dir / "saved.dat");
  for (int i = 0; i < 2000; ++i) WriteFileAtomically(target, std::string("content"));
  stop = true;
  creator.join();
  ::umask(old);
  EXPECT_EQ(ModeOf(dir / "saved.dat"), mode_t(0600));
  size_t wider = 0, seen = 0;
  for (const auto& e : fs::directory_iterator(others)) {
    ++seen;
    if (ModeOf(e.path().string()) & 077) ++wider;
  }
  EXPECT_GT(seen, 0u);
  EXPECT_EQ(wider, 0u) << wider << " of " << seen << " files got permissions the mask denies";
}

namespace {

// A writer puts its file in place only under a name no file has: of writers racing for the
// same names each gets its own, and nothing is replaced, not even through a link to
// nowhere; a writer whose name is taken keeps its content for the next name, and one that
// is given up leaves nothing behind.
TEST(AtomicFile, NewFilesTakeNamesNobodyHasInOneStep) {
  TTempDir dir;
  WriteAll(dir / "n0", "there before");
  ::symlink((dir / "nowhere").c_str(), (dir / "n1").c_str());
  constexpr int kWriters = 8, kNames = 2 + kWriters;
  std::vector<std::string> taken(kWriters);
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w)
    threads.emplace_back([&, w] {
      TAtomicFileWriter writer(Utf8ToString(dir / "n0"));
      writer.Write(("writer " + std::to_string(w)).data(), 8);
      for (int n = 0; n < kNames; ++n)
        if (writer.CommitNew(Utf8ToString(dir / ("n" + std::to_string(n))))) {
          taken[static_cast<size_t>(w)] = "n" + std::to_string(n);
          return;
        }
    });
  for (std::thread& t : threads) t.join();
  std::set<std::string> names(taken.begin(), taken.end());
  EXPECT_EQ(size_t(kWriters), names.size());
  EXPECT_EQ(0u, names.count("n0"));
  EXPECT_EQ(0u, names.count("n1"));
  for (int w = 0; w < kWriters; ++w) EXPECT_EQ("writer " + std::to_string(w), ReadAll(dir / taken[static_cast<size_t>(w)]));
  EXPECT_EQ("there before", ReadAll(dir / "n0"));
  EXPECT_FALSE(fs::exists(dir / "nowhere"));
  EXPECT_EQ(size_t(kWriters + 2), NamesIn(dir.Path()).size());

  // A writer that finds every name taken is given up: its temporary file goes.
  {
    TAtomicFileWriter writer(Utf8ToString(dir / "n0"));
    writer.Write("x", 1);
    EXPECT_FALSE(writer.CommitNew(Utf8ToString(dir / "n0")));
    EXPECT_FALSE(writer.SameContentAs(Utf8ToString(dir / "n0")));
  }
  EXPECT_EQ(size_t(kWriters + 2), NamesIn(dir.Path()).size());
}

}  // namespace
