/*
 * Replaces a file's content through a temporary file that is renamed over the target, so the old
 * content stays in place until the new bytes are written, synced and closed. A failure on the way
 * removes the temporary file and throws. Small helpers delete a file and read its modification
 * time.
 */
#include "platform/AtomicFile.h"

#include "platform/DateUtils.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

String Reason(int aError) { return SysErrorMessage(aError); }

}  // namespace

void WriteFileAtomically(const String& aFileName, const TBytes& aBytes) {
  const std::string target = StringToUtf8(aFileName);
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string bare = slash == std::string::npos ? target : target.substr(slash + 1);
  // Placed in the target's own folder because rename cannot cross file systems: "/a/b.txt" gives
  // "/a/.b.txt.XXXXXX", and mkstemp fills in the X's.
  std::string temp = folder + "." + bare + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    int err = errno;
    throw EFCreateError(Format(u"Cannot create file \"%s\". %s", {aFileName, Reason(err)}));
  }
  // Takes the error by value, as close and unlink may change errno. It throws, so the code after a
  // call to it does not run.
  auto fail = [&](int err) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw EWriteError(Format(u"Cannot write file \"%s\". %s", {aFileName, Reason(err)}));
  };
  // The new file gets the usual permissions (0666 less the umask), not mkstemp's 0600.
  mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(fd, 0666 & ~mask) != 0) fail(errno);
  size_t done = 0;
  while (done < aBytes.size()) {
    ssize_t n = ::write(fd, aBytes.data() + done, aBytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    // write may take fewer bytes than asked; the next round goes on from here.
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) fail(errno);
  // Not routed through fail, which would close the descriptor a second time.
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    throw EWriteError(Format(u"Cannot write file \"%s\". %s", {aFileName, Reason(err)}));
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    throw EFCreateError(Format(u"Cannot create file \"%s\". %s", {aFileName, Reason(err)}));
  }
}

bool RemoveFile(const String& aFileName) { return ::unlink(StringToUtf8(aFileName).c_str()) == 0; }

bool FileModifiedTime(const String& aFileName, TDateTime& aModified) {
  struct stat st {};
  // On failure aModified keeps its old value.
  if (::stat(StringToUtf8(aFileName).c_str(), &st) != 0) return false;
  aModified = UniversalTimeToLocal(UnixMSecsToDateTime(static_cast<Int64>(st.st_mtime) * 1000));
  return true;
}
