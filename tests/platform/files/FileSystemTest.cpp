#include "platform/files/FileSystem.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/FileInBuf.h"
#include "platform/os/DialogServices.h"
#include "platform/files/Files.h"
#include "platform/classes/Streams.h"
#include "platform/runtime/SysUtils.h"
#include "tests/support/FaultCountdown.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <set>

namespace fs = std::filesystem;

namespace {

using nx_test::NamesIn;

TEST(FileSystemSeam, DefaultCallsTheSystemAndAReplacementSeesEveryCall) {
  EXPECT_EQ(&SystemFileSystem(), &FileSystem());
  nx_test::TTempFolder temp("seam");
  // A table of our own that counts the calls and passes them on.
  static unsigned sOpens, sWrites, sRenames, sFsyncs, sCloses;
  sOpens = sWrites = sRenames = sFsyncs = sCloses = 0;
  TFileSystemCalls counting = SystemFileSystem();
  counting.open = [](const char* p, int f, mode_t m) { ++sOpens; return SystemFileSystem().open(p, f, m); };
  counting.mkostemp = [](char* p, int f) { ++sOpens; return SystemFileSystem().mkostemp(p, f); };
  counting.write = [](int fd, const void* b, size_t n) { ++sWrites; return SystemFileSystem().write(fd, b, n); };
  counting.rename = [](const char* a, const char* b) { ++sRenames; return SystemFileSystem().rename(a, b); };
  counting.fsync = [](int fd) { ++sFsyncs; return SystemFileSystem().fsync(fd); };
  counting.close = [](int fd) { ++sCloses; return SystemFileSystem().close(fd); };
  const TFileSystemCalls* previous = SetFileSystem(&counting);
  WriteFileAtomically(temp.PathOf("a.txt"), std::string("abc"));
  { TFileStream s(temp.PathOf("b.txt"), fmCreate); s.WriteBuffer("xy", 2); }
  EXPECT_EQ(&counting, SetFileSystem(previous));
  EXPECT_EQ(&SystemFileSystem(), &FileSystem());
  // The atomic write: temporary file, folder; the stream: its file.
  EXPECT_EQ(3u, sOpens);
  EXPECT_EQ(2u, sWrites);
  EXPECT_EQ(1u, sRenames);
  EXPECT_EQ(2u, sFsyncs);  // the file and, after the rename, its folder
  EXPECT_EQ(3u, sCloses);
  EXPECT_EQ("abc", nx_test::ReadFile(temp.Root() / "a.txt"));
}

TEST(FileSystemSeam, InjectorFailsTheNthCallOnceOrFromThereOn) {
  nx_test::TTempFolder temp("seam");
  const std::string name = temp.File("f");
  {
    TFileFaultInjector fault(2, EACCES);
    EXPECT_EQ(0, FsMkdir(temp.File("d1").c_str(), 0700));
    struct stat st {};
    EXPECT_EQ(0, FsStat(temp.File("d1").c_str(), &st));  // existence checks are not counted
    EXPECT_EQ(-1, FsMkdir(temp.File("d2").c_str(), 0700));
    EXPECT_EQ(EACCES, errno);
    EXPECT_EQ(0, FsMkdir(temp.File("d3").c_str(), 0700));
    EXPECT_EQ(3u, fault.Calls());
    EXPECT_EQ(1u, fault.Failures());
  }
  EXPECT_EQ((std::set<std::string>{"d1", "d3"}), NamesIn(temp.Root()));
  {
    TFileFaultInjector fault(2, ENOSPC, true);
    int fd = FsOpen(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(-1, FsWrite(fd, "x", 1));
    EXPECT_EQ(ENOSPC, errno);
    EXPECT_EQ(-1, FsWrite(fd, "x", 1));
    // A failing close still frees the handle, as the system's does.
    EXPECT_EQ(-1, FsClose(fd));
    EXPECT_EQ(3u, fault.Failures());
  }
  EXPECT_EQ(&SystemFileSystem(), &FileSystem());
  EXPECT_EQ(0, FileSizeOf(Utf8ToString(name)));
  {
    TFileFaultInjector fault(1, EIO, false, false);  // every call counts, stat included
    EXPECT_FALSE(FileExists(Utf8ToString(name)));
    EXPECT_TRUE(FileExists(Utf8ToString(name)));
  }
}

// Interrupted calls are retried where the code must retry: the result is as without them.
TEST(FileSystemSeam, InterruptedCallsAreRetried) {
  nx_test::TTempFolder temp("seam");
  temp.Write("src", std::string(100000, 'q'));
  for (unsigned n = 1;; ++n) {
    unsigned failures;
    std::string read;
    {
      TFileFaultInjector fault(n, EINTR);
      EXPECT_TRUE(ReadFileContent(temp.PathOf("src"), read)) << n;
      AppendToFile(temp.PathOf("log"), "line\n", n == 1);
      failures = fault.Failures();
    }
    if (failures == 0) break;
    EXPECT_EQ(100000u, read.size()) << n;
  }
  // Every append landed once, whichever call was interrupted.
  const std::string log = nx_test::ReadFile(temp.Root() / "log");
  EXPECT_EQ(0u, log.size() % 5);
  EXPECT_GE(log.size(), 5u * 5u);
}

// The atomic write under every failure, with each kind of error: the target holds the old
// or the complete new content and no temporary file is left.
TEST(FileSystemSeam, AtomicWriteCountdown) {
  for (int err : {ENOSPC, EIO, EACCES}) {
    for (bool everyAfter : {false, true}) {
      SCOPED_TRACE(testing::Message() << "errno " << err << (everyAfter ? " from the Nth on" : " once"));
      nx_test::TTempFolder temp("seam");
      temp.Write("t.txt", "old");
      const std::string fresh(70000, 'n');
      bool wrote = false;
      auto result = nx_test::CountdownFaults(
          err,
          [&] {
            try {
              WriteFileAtomically(temp.PathOf("t.txt"), fresh);
              wrote = true;
            } catch (const EFCreateError&) {
              wrote = false;
            } catch (const EWriteError&) {
              wrote = false;
            }
          },
          [&](unsigned) {
            const std::string now = nx_test::ReadFile(temp.Root() / "t.txt");
            EXPECT_TRUE(now == "old" || now == fresh) << now.size();
            if (!everyAfter) {
              EXPECT_EQ(std::set<std::string>{"t.txt"}, NamesIn(temp.Root()));
            }
            temp.Clear();
            temp.Write("t.txt", "old");
          },
          everyAfter);
      EXPECT_TRUE(wrote);
      EXPECT_EQ(fresh, nx_test::ReadFile(temp.Root() / "t.txt"));
      EXPECT_EQ(std::set<std::string>{"t.txt"}, NamesIn(temp.Root()));
      EXPECT_GE(result.Points, 6u);  // create, write, fsync, close, rename, folder open/fsync/close
    }
  }
}

// A file written in parts, the first ones set aside in a scratch file first: under every
// failure the target holds the old or the complete new content and nothing else is left;
// the failure, kept until the commit, names the target, never a temporary file. The
// scratch file has no name while it holds the bytes; a writer dropped without its commit,
// and a scratch file in a folder that is not there, leave nothing behind.
TEST(FileSystemSeam, AtomicWriterInParts) {
  nx_test::TTempFolder temp("seam");
  const std::string parts[] = {std::string(70000, 'a'), "", std::string(1, 'b'), std::string(65536, 'c')};
  const std::string whole = parts[0] + parts[1] + parts[2] + parts[3];
  const String target = temp.PathOf("t/t.txt");
  const unsigned points = nx_test::CountdownSave(temp.Root() / "t" / "t.txt", "old", whole, [&] {
    TScratchFile scratch(temp.File("t") + "/");
    scratch.Write(parts[0].data(), parts[0].size());
    scratch.Write(parts[1].data(), parts[1].size());
    TAtomicFileWriter writer(target);
    writer.Take(scratch);
    writer.Write(parts[2].data(), parts[2].size());
    writer.Write(parts[3].data(), parts[3].size());
    try {
      writer.Commit();
    } catch (const Exception& e) {
      const String message = e.Message();
      EXPECT_TRUE(message.find(u"file \"" + target + u"\"") != String::npos) << StringToUtf8(message);
      throw;
    }
  });
  EXPECT_GE(points, 6u * 8u);

  for (int err : {ENOSPC, EIO}) {  // the message of a failed part names the target
    TScratchFile scratch(temp.File("t") + "/");
    EXPECT_EQ(std::set<std::string>{"t.txt"}, NamesIn(temp.Root() / "t"));  // no name
    {
      TFileFaultInjector fault(1, err, false);
      scratch.Write(parts[0].data(), parts[0].size());
      EXPECT_EQ(1u, fault.Failures());
    }
    scratch.Write(parts[3].data(), parts[3].size());  // after a failure, nothing more is tried
    TAtomicFileWriter writer(target);
    writer.Take(scratch);
    try {
      writer.Commit();
      ADD_FAILURE() << "a failed write committed";
    } catch (const EWriteError& e) {
      EXPECT_EQ(Format(u"Cannot write file \"%s\". %s", {target, SysErrorMessage(err)}), e.Message());
    }
    EXPECT_EQ(std::set<std::string>{"t.txt"}, NamesIn(temp.Root() / "t"));
    EXPECT_EQ(whole, nx_test::ReadFile(temp.Root() / "t" / "t.txt"));
  }

  {
    TAtomicFileWriter dropped(target);
    dropped.Write(parts[0].data(), parts[0].size());
    EXPECT_EQ(2u, NamesIn(temp.Root() / "t").size());
  }
  EXPECT_EQ(std::set<std::string>{"t.txt"}, NamesIn(temp.Root() / "t"));

  TScratchFile nowhere(temp.File("gone") + "/");
  nowhere.Write(parts[0].data(), parts[0].size());
  TAtomicFileWriter writer(target);
  writer.Take(nowhere);
  EXPECT_THROW(writer.Commit(), EFCreateError);
  EXPECT_FALSE(fs::exists(temp.Root() / "gone"));
  EXPECT_EQ(whole, nx_test::ReadFile(temp.Root() / "t" / "t.txt"));
  EXPECT_EQ(std::set<std::string>{"t.txt"}, NamesIn(temp.Root() / "t"));
}

}  // namespace


namespace {

// The file input of std::istream readers: what it reads and where it stands match the
// file's bytes whatever the buffer size; a refused read or seek raises EReadError through
// an istream that asks for badbit, and is remembered.
TEST(FileSystemSeam, FileInputBufferReadsSeeksAndReportsFailures) {
  nx_test::TTempFolder temp("seam");
  std::string bytes;
  for (int i = 0; i < 3000; ++i) bytes += char('a' + i % 26);
  const std::string name = temp.File("in.txt");
  WriteFileAtomically(temp.PathOf("in.txt"), bytes);
  for (size_t size : {1u, 7u, 1024u, 65536u}) {
    SCOPED_TRACE(size);
    TFileInBuf buffer(name, size);
    ASSERT_TRUE(buffer.Open());
    std::istream in(&buffer);
    char got[10] = {};
    in.read(got, 10);
    EXPECT_EQ(bytes.substr(0, 10), std::string(got, 10));
    EXPECT_EQ(10, in.tellg());
    in.seekg(2995);
    in.read(got, 10);
    EXPECT_EQ(5, in.gcount());
    EXPECT_EQ(bytes.substr(2995), std::string(got, 5));
    in.clear();
    in.seekg(-3, std::ios::end);
    EXPECT_EQ(2997, in.tellg());
    EXPECT_EQ(bytes[2997], in.get());
    EXPECT_EQ(0, buffer.Error());
  }
  EXPECT_FALSE(TFileInBuf(temp.File("missing")).Open());
  EXPECT_EQ(ENOENT, TFileInBuf(temp.File("missing")).Error());

  for (unsigned failAt : {1u, 2u}) {  // the first read; the seek that follows it
    TFileInBuf buffer(name, 16);
    std::istream in(&buffer);
    in.exceptions(std::ios::badbit);
    TFileFaultInjector fault(failAt, EIO, false, /*aChangesOnly=*/false);
    EXPECT_THROW(
        {
          in.get();
          in.seekg(100);
        },
        EReadError);
    EXPECT_EQ(EIO, buffer.Error());
    EXPECT_EQ(1u, fault.Failures());
  }
}

// Folder listings go through the seam: a listing that breaks off leaves the folder and
// tells so, and listings are not counted among the calls that change data.
TEST(FileSystemSeam, FolderListingsGoThroughTheSeam) {
  nx_test::TTempFolder temp("seam");
  fs::create_directories(temp.Root() / "d" / "sub");
  WriteFileAtomically(temp.PathOf("d/a"), std::string("a"));
  {
    TFileFaultInjector fault(1, EIO);
    EXPECT_EQ(2u, ListFolder(temp.PathOf("d")).size());
    EXPECT_EQ(0u, fault.Calls());
  }
  // Every call of a listing failing in turn: a folder that cannot be opened lists
  // nothing, a listing that breaks off raises (never part of the folder), a failed close
  // loses nothing; so does the selection of files (the statement dialog's list).
  for (bool selection : {false, true}) {
    SCOPED_TRACE(selection ? "file selection" : "listing");
    unsigned raised = 0;
    auto result = nx_test::CountdownFaults(
        EIO,
        [&] {
          try {
            const size_t n = selection ? GatherSelectableFiles(temp.PathOf("d"), String()).size()
                                       : ListFolder(temp.PathOf("d")).size();
            EXPECT_TRUE(n == 0 || n == (selection ? 1u : 2u)) << n;
          } catch (const EOSError& e) {
            ++raised;
            EXPECT_NE(e.Message().find(temp.PathOf("d")), String::npos);
          }
        },
        [](unsigned) {}, false, 1, 50, /*aChangesOnly=*/false);
    EXPECT_GE(raised, 1u);
    EXPECT_GE(result.Points, 3u);  // open, a read, close at least
  }
  for (unsigned failAt = 1;; ++failAt) {
    unsigned failures;
    std::vector<int> errors;
    bool ok;
    {
      TFileFaultInjector fault(failAt, EIO, false, /*aChangesOnly=*/false);
      ok = RemoveFolderContents(temp.PathOf("d"), [&](const String&, int e) {
        errors.push_back(e);
        return true;
      });
      failures = fault.Failures();
    }
    if (failures == 0) {
      EXPECT_TRUE(ok);
      break;
    }
    SCOPED_TRACE(failAt);
    // A failed close of a listing loses nothing; any other failure is told.
    if (!ok) {
      EXPECT_EQ(std::vector<int>{EIO}, errors);
    }
    fs::create_directories(temp.Root() / "d" / "sub");
    WriteFileAtomically(temp.PathOf("d/a"), std::string("a"));
    ASSERT_LT(failAt, 50u);
  }
  EXPECT_TRUE(fs::is_empty(temp.Root() / "d"));
}

}  // namespace
