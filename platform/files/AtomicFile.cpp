#include "platform/files/AtomicFile.h"

#include "platform/runtime/DateUtils.h"
#include "platform/files/Files.h"
#include "platform/files/FileSystem.h"
#include "platform/runtime/SysUtils.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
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
  const std::string target = StringToUtf8(aFileName);
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string bare = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temp = folder + "." + bare + ".XXXXXX";
  int fd = FsMkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) RaiseCreate(aFileName, errno);
  auto fail = [&](int err) {
    FsClose(fd);
    FsUnlink(temp.c_str());
    RaiseWrite(aFileName, err);
  };
  mode_t mode;
  if (aRights != 0) {
    mode = static_cast<mode_t>(aRights & 07777);
  } else {  // the usual permissions (0666 less the umask), not mkstemp's 0600
    mode = 0666 & ~static_cast<mode_t>(ProcessUmask());
  }
  if (FsFchmod(fd, mode) != 0) fail(errno);
  size_t done = 0;
  while (done < aSize) {
    ssize_t n = FsWrite(fd, aData + done, aSize - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    done += static_cast<size_t>(n);
  }
  if (FsFsync(fd) != 0) fail(errno);
  if (FsCloseWritten(fd) != 0) {
    int err = errno;
    FsUnlink(temp.c_str());
    RaiseWrite(aFileName, err);
  }
  if (aBeforeReplace) {
    try {
      aBeforeReplace();
    } catch (...) {
      FsUnlink(temp.c_str());
      throw;
    }
  }
  if (FsRename(temp.c_str(), target.c_str()) != 0) {
    int err = errno;
    FsUnlink(temp.c_str());
    RaiseCreate(aFileName, err);
  }
  // The rename itself lasts only once the folder is on disk too. The new content is in
  // place by now, so a folder that cannot be synced no longer fails the write: reporting
  // a failure over a file that stands complete would have the caller count it unwritten.
  int dir = FsOpen(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    FsFsync(dir);
    FsClose(dir);
  }
}

}  // namespace

void WriteFileAtomically(const String& aFileName, const TBytes& aBytes, Cardinal aRights) {
  WriteAtomically(aFileName, aBytes.data(), aBytes.size(), aRights);
}

void WriteFileAtomically(const String& aFileName, const std::string& aBytes, Cardinal aRights) {
  WriteAtomically(aFileName, reinterpret_cast<const uint8_t*>(aBytes.data()), aBytes.size(), aRights);
}

void WriteFileAtomically(const String& aFileName, const TBytes& aBytes, const std::function<void()>& aBeforeReplace) {
  WriteAtomically(aFileName, aBytes.data(), aBytes.size(), 0, aBeforeReplace);
}

bool RemoveFile(const String& aFileName) { return FsUnlink(StringToUtf8(aFileName).c_str()) == 0; }

bool FileModifiedTime(const String& aFileName, TDateTime& aModified) {
  struct stat st {};
  if (FsStat(StringToUtf8(aFileName).c_str(), &st) != 0) return false;
  aModified = UniversalTimeToLocal(UnixMSecsToDateTime(static_cast<Int64>(st.st_mtime) * 1000));
  return true;
}
