/*
 * Opens, copies, moves, lists and removes files and folders, and takes path names apart as plain
 * text. Disk work goes mostly through the Fs calls, with names turned into UTF-8 on the way.
 * Failures mostly come back as false or an invalid handle with the reason in errno, which is why
 * clean-up steps save errno and restore it; a broken listing and a failed append raise instead.
 * Copying rests on one helper that creates its target exclusively: CopyFileTo and RenameFile let
 * it write a hidden file beside the target and then rename that into place, while
 * MoveFileNoReplace gives it the final name.
 */
#include "platform/files/Files.h"
#include "platform/files/FileSystem.h"

#include "platform/runtime/SecureRandom.h"
#include "platform/runtime/SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Native(const String& name) { return StringToUtf8(name); }

// Copies the file to a new name created exclusively; the copy is removed on failure.
bool CopyToNewFile(const std::string& from, const std::string& to) {
  int in = FsOpen(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st {};
  // Opening for reading also works on a folder, so the type is checked on the open handle; what is
  // not a regular file ends as EINVAL.
  int statErr = FsFstat(in, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
  if (statErr != 0) {
    FsClose(in);
    errno = statErr;
    return false;
  }
  // O_EXCL refuses a name already taken with EEXIST, on which CopyBeside tries another name. The
  // early return below removes nothing, since the entry found there is not ours.
  int out = FsOpen(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
  if (out < 0) {
    int err = errno;
    FsClose(in);
    errno = err;
    return false;
  }
  bool ok = FsCopyAll(in, out);
  int err = errno;
  // The data is forced to disk before success is reported, because callers then delete the source
  // or replace the target.
  if (ok && FsFsync(out) != 0) {
    ok = false;
    err = errno;
  }
  // The close runs in either case; the test of ok after it keeps the first error from being
  // replaced by a later one.
  if (FsCloseWritten(out) != 0 && ok) {
    ok = false;
    err = errno;
  }
  FsClose(in);
  if (!ok) {
    FsUnlink(to.c_str());
    errno = err;
  }
  return ok;
}

}  // namespace

THandle FileOpen(const String& FileName, Cardinal Mode) {
  int flags = O_CLOEXEC;
  // Only the low two bits choose the access: fmOpenReadWrite with fmShareDenyNone is 0x0042, and
  // 0x0042 & 3 is 2, read and write. The values 0 and 3 both open for reading.
  switch (Mode & 3) {
    case fmOpenWrite: flags |= O_WRONLY; break;
    case fmOpenReadWrite: flags |= O_RDWR; break;
    default: flags |= O_RDONLY; break;
  }
  int fd;
  do {
    fd = FsOpen(Native(FileName).c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return INVALID_HANDLE_VALUE;
  struct stat st;
  // The system lets a folder be opened for reading, so it has to be turned away here. If fstat
  // itself fails the handle is still returned.
  if (FsFstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    FsClose(fd);
    errno = EISDIR;
    return INVALID_HANDLE_VALUE;
  }
  return fd;
}

THandle FileCreate(const String& FileName, Cardinal Rights) {
  mode_t mode = Rights ? static_cast<mode_t>(Rights & 07777) : 0666;
  int fd;
  do {
    fd = FsOpen(Native(FileName).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? INVALID_HANDLE_VALUE : fd;
}

Cardinal ProcessUmask() {
  // "Umask:\t0022" in the process's status (Linux 4.7 and later).
  if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
    char line[256];
    // The blank in the scan pattern also matches the tab, and %o reads octal: "Umask:\t0022" gives
    // octal 022, which is 18 in decimal.
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f)) found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(f);
    if (found) return Cardinal(mask & 0777);
  }
  return 077;
}

void FileClose(THandle Handle) {
  if (Handle != INVALID_HANDLE_VALUE) FsClose(Handle);
}

int GetLastOSError() { return errno; }

String SysErrorMessage(int ErrorCode) {
  char buf[256];
  // This form of strerror_r returns the text's address, which may be a fixed string and not buf,
  // so msg is used and buf is not read directly.
  const char* msg = strerror_r(ErrorCode, buf, sizeof buf);
  return Utf8ToString(msg ? msg : "");
}

String GetCurrentDir() {
  std::string buf(4096, '\0');
  // ERANGE means the path did not fit, so the buffer doubles, 4096 to 8192 and so on; another
  // error gives an empty name.
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return String();
    buf.resize(buf.size() * 2);
  }
  return Utf8ToString(buf.c_str());
}

// Splits the absolute name at '/' and keeps a stack of parts. In the folder /home/u the name
// "../a//./b/" becomes "/home/u/../a//./b/": "u" is pushed and popped by "..", the empty part and
// "." are dropped, and the result is "/home/a/b/".
String ExpandFileName(const String& FileName) {
  if (FileName.empty()) return String();
  String full = FileName;
  if (full[0] != PathDelim) full = IncludeTrailingPathDelimiter(GetCurrentDir()) + full;
  bool trailing = full.back() == PathDelim;
  std::vector<String> parts;
  size_t i = 0;
  while (i < full.size()) {
    size_t j = full.find(PathDelim, i);
    if (j == String::npos) j = full.size();
    String part = full.substr(i, j - i);
    if (part == u"..") {
      // A ".." at the root has nothing to pop and is dropped, so "/../a" gives "/a".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(std::move(part));
    }
    i = j + 1;
  }
  String result;
  for (const auto& p : parts) result += PathDelim + p;
  // With no parts left the result is the root itself, "/".
  if (result.empty() || trailing) result += PathDelim;
  return result;
}

String IncludeTrailingPathDelimiter(const String& S) {
  if (!S.empty() && S.back() == PathDelim) return S;
  return S + PathDelim;
}

String ExcludeTrailingPathDelimiter(const String& S) {
  // Cuts a single delimiter: "a//" becomes "a/", and "/" becomes empty, which ForceDirectories and
  // RemoveFolderContents then handle as an empty path.
  if (!S.empty() && S.back() == PathDelim) return S.substr(0, S.size() - 1);
  return S;
}

String ExtractFilePath(const String& FileName) {
  size_t p = FileName.rfind(PathDelim);
  return p == String::npos ? String() : FileName.substr(0, p + 1);
}

String ExtractFileName(const String& FileName) {
  size_t p = FileName.rfind(PathDelim);
  return p == String::npos ? FileName : FileName.substr(p + 1);
}

bool FileExists(const String& FileName) {
  struct stat st;
  // Because stat follows links, a link whose target is missing counts as not existing here, while
  // EntryExists reports it.
  return !FileName.empty() && FsStat(Native(FileName).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const String& Name) {
  struct stat st;
  return !Name.empty() && FsStat(Native(Name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDir(const String& Name, Cardinal Rights) {
  return !Name.empty() && FsMkdir(Native(Name).c_str(), mode_t(Rights & 07777)) == 0;
}

Int64 FileSizeOf(const String& FileName) {
  struct stat st;
  if (FileName.empty() || FsStat(Native(FileName).c_str(), &st) != 0) return -1;
  return S_ISDIR(st.st_mode) ? 0 : static_cast<Int64>(st.st_size);
}

std::vector<String> ListFolder(const String& Folder) {
  std::vector<std::string> names;
  DIR* d = FsOpendir(Native(Folder.empty() ? String(u".") : Folder).c_str());
  if (!d) return {};
  // A null from readdir means either the end or an error, told apart only by errno. It is cleared
  // before each call so that a value left by earlier work is not taken for a broken listing.
  errno = 0;
  while (dirent* e = FsReaddir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    errno = 0;
  }
  // A listing that broke off is no list of the folder: its callers would take part of
  // the folder for all of it.
  const int error = errno;
  FsClosedir(d);
  if (error != 0) RaiseLastOSError(error, Folder);
  // Sorted while still UTF-8, since UTF-16 order differs: U+FF01 starts with byte EF and comes
  // before U+1F600 with F0, but as UTF-16 units FF01 would come after D83D.
  std::sort(names.begin(), names.end());
  std::vector<String> result;
  result.reserve(names.size());
  for (const auto& n : names) result.push_back(Utf8ToString(n));
  return result;
}

bool EntryExists(const String& Name) {
  struct stat st;
  return !Name.empty() && FsLstat(Native(Name).c_str(), &st) == 0;
}

bool ForceDirectories(const String& Folder, Cardinal Rights) {
  std::string path = Native(ExcludeTrailingPathDelimiter(Folder));
  if (path.empty()) return false;
  // Makes one level at a time from the top: for "/a/b" it creates "/a" at i = 2 and "/a/b" at i =
  // 4. Starting at 1 skips the empty name before a leading '/'. Results are ignored because
  // existing levels fail with EEXIST; the check at the end decides.
  for (size_t i = 1; i <= path.size(); ++i)
    if (i == path.size() || path[i] == '/') FsMkdir(path.substr(0, i).c_str(), mode_t(Rights & 07777));
  return DirectoryExists(Folder);
}

namespace {
// The second half of a move made as a new name and a removal: when the old name cannot
// be removed, the file is not moved; the new name is taken away again (if that fails too,
// the file stays under both names) and the removal's error is kept.
bool RemoveMovedSource(const std::string& from, const std::string& to) {
  if (FsUnlink(from.c_str()) == 0) return true;
  const int err = errno;
  FsUnlink(to.c_str());
  errno = err;
  return false;
}
}  // namespace

bool MoveFileNoReplace(const String& From, const String& To) {
  const std::string from = Native(From), to = Native(To);
  if (FsRenameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EINVAL || errno == ENOSYS) {
    // The file system cannot rename without replacing: a new link never replaces either.
    if (FsLink(from.c_str(), to.c_str()) == 0) return RemoveMovedSource(from, to);
  }
  // The errno tested here is that of the rename or, where a link was tried, of the link; either
  // may report two different file systems. EEXIST leaves through this line as well.
  if (errno != EXDEV) return false;
  if (!CopyToNewFile(from, to)) return false;
  return RemoveMovedSource(from, to);
}

Int64 AppendToFile(const String& FileName, const std::string& Bytes, bool CreateNew, Cardinal Rights) {
  // O_APPEND puts each write at the file's current end, and O_NOFOLLOW makes the open fail if the
  // last part of the name is a link.
  int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC;
  if (CreateNew) flags |= O_CREAT | O_EXCL;
  int fd;
  do {
    fd = FsOpen(Native(FileName).c_str(), flags, mode_t(Rights & 07777));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) RaiseLastOSError(errno, FileName);
  struct stat st {};
  // Taken before the first write; a file just created gives 0, and so does a failed fstat.
  Int64 sizeBefore = FsFstat(fd, &st) == 0 ? Int64(st.st_size) : 0;
  if (!FsWriteAll(fd, Bytes.data(), Bytes.size())) {
    // Raising leaves the function, so the handle is closed first and the write's error is carried
    // past that close.
    int err = errno;
    FsClose(fd);
    RaiseLastOSError(err, FileName);
  }
  if (FsCloseWritten(fd) != 0) RaiseLastOSError(errno, FileName);
  return sizeBefore;
}

THandle FileCreateExclusive(const String& FileName, Cardinal Rights) {
  int fd;
  do {
    fd = FsOpen(Native(FileName).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                static_cast<mode_t>(Rights & 07777));
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? INVALID_HANDLE_VALUE : fd;
}

namespace {

// Copies the file to a fresh hidden name in the folder of `to`; the name is returned.
bool CopyBeside(const std::string& from, const std::string& to, std::string& temp) {
  // Staying in the target's folder lets the later rename put the file in place without crossing
  // file systems. For "/d/a.txt" the parts are "/d/" and "a.txt", and the temporary name is
  // "/d/.a.txt." followed by 16 hex digits.
  const size_t slash = to.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : to.substr(0, slash + 1);
  const std::string bare = slash == std::string::npos ? to : to.substr(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    uint64_t r = 0;
    SecureRandomBytes(&r, sizeof r);
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%016llx", static_cast<unsigned long long>(r));
    temp = folder + "." + bare + suffix;
    if (CopyToNewFile(from, temp)) return true;
    // Only a name clash is worth another draw; after 100 of them the caller gets false with EEXIST
    // still in errno.
    if (errno != EEXIST) return false;
  }
  return false;
}

// Takes over dirFd: closedir closes it at the end, and it is closed by hand if fdopendir fails.
// The folder behind dirFd is emptied but not removed itself; the caller does that. The path serves
// only for messages, as the work is done relative to open handles.
bool RemoveTreeAt(int dirFd, const std::string& path, const TRemoveErrorFunc& onError, bool& stopped) {
  DIR* d = FsFdopendir(dirFd);
  if (!d) {
    int err = errno;
    FsClose(dirFd);
    stopped = !onError(Utf8ToString(path), err);
    return false;
  }
  // The names are gathered before anything is removed, so that deletions do not disturb the
  // listing being read.
  std::vector<std::string> names;
  errno = 0;
  while (dirent* e = FsReaddir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    errno = 0;
  }
  bool ok = true;
  if (errno != 0) {
    // The listing broke off: what it gave is removed, the folder itself then stays.
    ok = false;
    stopped = !onError(Utf8ToString(path), errno);
  }
  // This handle belongs to d and stays valid only until closedir, so the listing is kept open
  // through the whole loop.
  const int fd = ::dirfd(d);
  for (const auto& name : names) {
    if (stopped) break;
    const std::string child = path + "/" + name;
    struct stat st {};
    if (FsFstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // An entry that has gone since the listing is already what was wanted and is not reported.
      if (errno == ENOENT) continue;
      ok = false;
      stopped = !onError(Utf8ToString(child), errno);
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      // O_NOFOLLOW and O_DIRECTORY make the open fail if the entry was exchanged for a link after
      // the check above, so the walk does not leave the tree.
      int sub = FsOpenat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub < 0) {
        ok = false;
        stopped = !onError(Utf8ToString(child), errno);
        continue;
      }
      if (!RemoveTreeAt(sub, child, onError, stopped)) ok = false;
      // Checked before the folder's own removal, whose failure would assign stopped anew. Without
      // a stop the removal is tried even if something stayed inside; it then fails and the folder
      // is reported after its entry.
      if (stopped) break;
      if (FsUnlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0) {
        ok = false;
        stopped = !onError(Utf8ToString(child), errno);
      }
    } else if (FsUnlinkat(fd, name.c_str(), 0) != 0) {
      ok = false;
      stopped = !onError(Utf8ToString(child), errno);
    }
  }
  FsClosedir(d);
  return ok && !stopped;
}

}  // namespace

bool CopyFileTo(const String& From, const String& To, bool FailIfExists) {
  const std::string to = Native(To);
  std::string temp;
  if (!CopyBeside(Native(From), to, temp)) return false;
  bool placed;
  if (FailIfExists) {
    // An existing target is noticed only here, after the copy was made; the temporary file is then
    // removed below.
    placed = MoveFileNoReplace(Utf8ToString(temp), To);
  } else {
    placed = FsRename(temp.c_str(), to.c_str()) == 0;
  }
  if (!placed) {
    int err = errno;
    FsUnlink(temp.c_str());
    errno = err;
  }
  return placed;
}

bool RenameFile(const String& From, const String& To) {
  const std::string from = Native(From), to = Native(To);
  if (FsRename(from.c_str(), to.c_str()) == 0) return true;
  // Only a move between file systems is worth a copy; other errors go to the caller as they are.
  if (errno != EXDEV) return false;
  struct stat st {};
  if (FsLstat(from.c_str(), &st) != 0) return false;
  // Looked at with lstat, so a link is not copied as the file it points to. Folders, links and
  // devices keep the error of the failed rename, which lstat may have changed.
  if (!S_ISREG(st.st_mode)) {
    errno = EXDEV;
    return false;
  }
  std::string temp;
  if (!CopyBeside(from, to, temp)) return false;
  if (FsRename(temp.c_str(), to.c_str()) != 0) {
    int err = errno;
    FsUnlink(temp.c_str());
    errno = err;
    return false;
  }
  if (FsUnlink(from.c_str()) != 0) {
    int err = errno;
    FsUnlink(to.c_str());
    errno = err;
    return false;
  }
  return true;
}

bool RemoveDir(const String& Name) { return !Name.empty() && FsRmdir(Native(Name).c_str()) == 0; }

TEntryKind EntryKindOf(const String& Name) {
  struct stat st {};
  // A failing lstat gives ekNone whatever the reason, so an entry that cannot be reached looks
  // like a missing one.
  if (Name.empty() || FsLstat(Native(Name).c_str(), &st) != 0) return ekNone;
  if (S_ISLNK(st.st_mode)) return ekSymLink;
  if (S_ISDIR(st.st_mode)) return ekDirectory;
  if (S_ISREG(st.st_mode)) return ekFile;
  return ekOther;
}

bool RemoveFolderContents(const String& Folder, const TRemoveErrorFunc& OnError) {
  // With a '/' at the end the system would follow a link in the last place in spite of O_NOFOLLOW,
  // so it is cut off first.
  const std::string path = Native(ExcludeTrailingPathDelimiter(Folder));
  if (path.empty()) return true;
  int fd = FsOpen(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return true;  // missing, no folder or a link: nothing inside to remove
  bool stopped = false;
  return RemoveTreeAt(fd, path, OnError, stopped);
}

bool ReadFileContent(const String& FileName, std::string& Bytes) {
  Bytes.clear();
  int fd;
  do {
    fd = FsOpen(Native(FileName).c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  char buf[65536];
  for (;;) {
    ssize_t n = FsRead(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      FsClose(fd);
      // Drops what was read before the error, so a caller does not mistake part of the file for
      // its content.
      Bytes.clear();
      errno = err;
      return false;
    }
    if (n == 0) break;
    Bytes.append(buf, size_t(n));
  }
  FsClose(fd);  // nothing was written: a failing close loses nothing
  return true;
}
