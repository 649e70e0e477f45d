#include "platform/files/AtomicFile.h"

#include "platform/runtime/DateUtils.h"
#include "platform/files/Files.h"
#include "platform/files/FileSystem.h"
#include "platform/runtime/SysUtils.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace {

[[noreturn]] void RaiseCreate(const String& aFileName, int aError) {
  throw EFCreateError(Format(u"Cannot create file \"%s\". %s", {aFileName, SysErrorMessage(aError)}));
}

[[noreturn]] void RaiseWrite(const String& aFileName, int aError) {
  throw EWriteError(Format(u"Cannot write file \"%s\". %s", {aFileName, SysErrorMessage(aError)}));
}

void WriteAtomically(const String& aFileName, const uint8_t* aData, size_t aSize, Cardinal aRights,
                     const std::function<void()>& aBeforeReplace = nullptr) {
  TAtomicFileWriter writer(aFileName, aRights);
  writer.Write(aData, aSize);
  writer.Commit(aBeforeReplace);
}

}  // namespace

TAtomicFileWriter::TAtomicFileWriter(const String& aFileName, Cardinal aRights) : fFileName(aFileName) {
  const std::string target = StringToUtf8(aFileName);
  const size_t slash = target.rfind('/');
  fFolder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  fTemp = fFolder + "." + (slash == std::string::npos ? target : target.substr(slash + 1)) + ".XXXXXX";
  fFd = FsMkostemp(fTemp.data(), O_CLOEXEC);
  if (fFd < 0) {
    fTemp.clear();
    Fail(errno, true);
    return;
  }
  // Held while the writer lives (the process's end lets it go): the mark of a file that
  // is still being written. A file system without locks leaves the file unmarked, and the
  // clean-up cannot lock it either, so it stays.
  FsFlock(fFd, LOCK_EX | LOCK_NB);
  mode_t mode;
  if (aRights != 0) {
    mode = static_cast<mode_t>(aRights & 07777);
  } else {  // the usual permissions (0666 less the umask), not mkstemp's 0600
    mode = 0666 & ~static_cast<mode_t>(ProcessUmask());
  }
  if (FsFchmod(fFd, mode) != 0) Fail(errno);
}

TAtomicFileWriter::~TAtomicFileWriter() {
  // The name goes before the lock, so no other process finds the file unheld.
  if (!fTemp.empty()) FsUnlink(fTemp.c_str());
  if (fFd >= 0) FsClose(fFd);
}

void TAtomicFileWriter::Fail(int aError, bool aCreate) {
  if (!fTemp.empty()) FsUnlink(fTemp.c_str());
  fTemp.clear();
  if (fFd >= 0) FsClose(fFd);
  fFd = -1;
  if (fError == 0) {
    fError = aError;
    fCreateFailed = aCreate;
  }
}

void TAtomicFileWriter::Write(const void* aData, size_t aSize) {
  if (fFlushed) Fail(EBADF);  // nothing is added once the content is on disk
  if (fFd >= 0 && !FsWriteAll(fFd, aData, aSize)) Fail(errno);
}

void TAtomicFileWriter::Take(TScratchFile& aScratch) {
  if (aScratch.fError != 0) {
    Fail(aScratch.fError, aScratch.fCreateFailed);
    return;
  }
  if (fFlushed) Fail(EBADF);
  if (fFd >= 0 && (FsLseek(aScratch.fFd, 0, SEEK_SET) != 0 || !FsCopyAll(aScratch.fFd, fFd))) Fail(errno);
}

void TAtomicFileWriter::Flush() {
  if (!fFlushed && fFd >= 0 && FsFsync(fFd) != 0) Fail(errno);
  fFlushed = true;
  if (fError != 0) {
    const int error = fError;
    const bool create = fCreateFailed;
    fError = EBADF;  // a second commit fails as well
    fCreateFailed = false;
    if (create) RaiseCreate(fFileName, error);
    RaiseWrite(fFileName, error);
  }
}

void TAtomicFileWriter::Placed() {
  fTemp.clear();
  fError = EBADF;
  // The content was on disk before it took its name: a close that fails now loses nothing.
  if (fFd >= 0) FsCloseWritten(fFd);
  fFd = -1;
  // The rename itself lasts only once the folder is on disk too. The new content is in
  // place by now, so a folder that cannot be synced no longer fails the write: reporting
  // a failure over a file that stands complete would have the caller count it unwritten.
  int dir = FsOpen(fFolder.empty() ? "." : fFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    FsFsync(dir);
    FsClose(dir);
  }
}

void TAtomicFileWriter::Commit(const std::function<void()>& aBeforeReplace) {
  Flush();
  if (aBeforeReplace) {
    try {
      aBeforeReplace();
    } catch (...) {
      Fail(EBADF);
      throw;
    }
  }
  if (FsRename(fTemp.c_str(), StringToUtf8(fFileName).c_str()) != 0) {
    const int error = errno;
    Fail(error);
    fError = EBADF;
    RaiseCreate(fFileName, error);
  }
  Placed();
}

bool TAtomicFileWriter::CommitNew(const String& aFileName) {
  Flush();
  if (MoveFileNoReplace(Utf8ToString(fTemp), aFileName)) {
    Placed();
    return true;
  }
  const int error = errno;
  if (error == EEXIST) return false;
  Fail(error);
  fError = EBADF;
  RaiseCreate(aFileName, error);
}

bool TAtomicFileWriter::SameContentAs(const String& aFileName) {
  Flush();
  const int other = FsOpen(StringToUtf8(aFileName).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (other < 0) return false;
  struct stat mine {}, theirs {};
  bool same = FsFstat(fFd, &mine) == 0 && FsFstat(other, &theirs) == 0 && S_ISREG(theirs.st_mode) &&
              mine.st_size == theirs.st_size && FsLseek(fFd, 0, SEEK_SET) == 0;
  char a[32768], b[sizeof a];
  auto readAll = [](int aFd, char* aBuffer, size_t aSize) {
    size_t done = 0;
    while (done < aSize) {
      const ssize_t n = FsRead(aFd, aBuffer + done, aSize - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    return done;
  };
  while (same) {
    const size_t n = readAll(fFd, a, sizeof a);
    same = readAll(other, b, sizeof b) == n && std::memcmp(a, b, n) == 0;
    if (n < sizeof a) break;
  }
  FsClose(other);
  return same;
}

bool TAtomicFileWriter::TargetOfTemporaryName(const std::string& aName, std::string& aTarget) {
  // "." + target + "." + six characters of mkstemp's alphabet.
  constexpr size_t kRandom = 6;
  if (aName.size() < kRandom + 3 || aName[0] != '.' || aName[aName.size() - kRandom - 1] != '.') return false;
  for (size_t i = aName.size() - kRandom; i < aName.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(aName[i]))) return false;
  aTarget = aName.substr(1, aName.size() - kRandom - 2);
  return true;
}

bool TScratchFile::IsScratchName(const std::string& aName) {
  std::string target;
  return TAtomicFileWriter::TargetOfTemporaryName(aName, target) && target == "scratch";
}

TScratchFile::TScratchFile(const std::string& aFolder) : fName(aFolder + ".scratch.XXXXXX") {
  fFd = FsMkostemp(fName.data(), O_CLOEXEC);
  if (fFd < 0) {
    fError = errno;
    fCreateFailed = true;
    fName.clear();
    return;
  }
  if (FsUnlink(fName.c_str()) != 0) {
    Fail(errno);
    return;
  }
  fName.clear();
}

TScratchFile::~TScratchFile() {
  if (fFd >= 0) FsClose(fFd);
  if (!fName.empty()) FsUnlink(fName.c_str());
}

void TScratchFile::Fail(int aError) {
  if (fFd >= 0) FsClose(fFd);
  fFd = -1;
  if (!fName.empty() && FsUnlink(fName.c_str()) == 0) fName.clear();
  if (fError == 0) fError = aError;
}

void TScratchFile::Write(const void* aData, size_t aSize) {
  if (fFd >= 0 && !FsWriteAll(fFd, aData, aSize)) Fail(errno);
}

void WriteFileAtomically(const String& aFileName, const TBytes& aBytes, Cardinal aRights) {
  WriteAtomically(aFileName, aBytes.data(), aBytes.size(), aRights);
}

void WriteFileAtomically(const String& aFileName, const std::string& aBytes, Cardinal aRights) {
  WriteAtomically(aFileName, reinterpret_cast<const uint8_t*>(aBytes.data()), aBytes.size(), aRights);
}

void WriteFileAtomically(const String& aFileName, const void* aData, size_t aSize, Cardinal aRights) {
  WriteAtomically(aFileName, static_cast<const uint8_t*>(aData), aSize, aRights);
}

void WriteFileAtomically(const String& aFileName, const TBytes& aBytes, const std::function<void()>& aBeforeReplace) {
  WriteAtomically(aFileName, aBytes.data(), aBytes.size(), 0, aBeforeReplace);
}

size_t RemoveStaleTemporaryFiles(const std::string& aFolder,
                                 const std::function<bool(const std::string&)>& aIsOwnTarget) {
  std::vector<String> names;
  try {
    names = ListFolder(Utf8ToString(aFolder));
  } catch (const Exception&) {
    return 0;  // nothing is removed on the strength of part of a listing
  }
  // A writer locks its file the moment it has made it; the scratch file loses its name as
  // soon: a file nobody wrote to for this long is past both.
  constexpr time_t kQuietSeconds = 60;
  const time_t now = std::time(nullptr);
  size_t removed = 0;
  for (const String& entry : names) {
    const std::string name = StringToUtf8(entry);
    std::string target;
    if (!TScratchFile::IsScratchName(name) &&
        !(TAtomicFileWriter::TargetOfTemporaryName(name, target) && aIsOwnTarget(target)))
      continue;
    const std::string path = aFolder + name;
    const int fd = FsOpen(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {}, named {};
    // Removed only while this process holds the file, and only the file it holds (the name
    // still names it).
    if (FsFstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_mtime + kQuietSeconds <= now &&
        FsFlock(fd, LOCK_EX | LOCK_NB) == 0 && FsLstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino && FsUnlink(path.c_str()) == 0)
      ++removed;
    FsClose(fd);
  }
  return removed;
}

bool RemoveFile(const String& aFileName) { return FsUnlink(StringToUtf8(aFileName).c_str()) == 0; }

bool FileModifiedTime(const String& aFileName, TDateTime& aModified) {
  struct stat st {};
  if (FsStat(StringToUtf8(aFileName).c_str(), &st) != 0) return false;
  aModified = UniversalTimeToLocal(UnixMSecsToDateTime(static_cast<Int64>(st.st_mtime) * 1000));
  return true;
}
