// The one door through which the module's file code reaches the operating system: every
// open, read, write, seek, truncate, fsync, rename, link, unlink, mkdir, stat, close, lock and
// folder listing of the file helpers, the atomic writer, the file streams and the XML
// parser's file input goes through the table here. The
// default table calls the system; a test puts in its own to make a chosen call fail.
#pragma once

#include <cerrno>
#include <cstddef>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

struct TFileSystemCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  int (*openat)(int dirFd, const char* path, int flags, mode_t mode);
  int (*mkostemp)(char* pattern, int flags);
  ssize_t (*read)(int fd, void* buffer, size_t count);
  ssize_t (*write)(int fd, const void* buffer, size_t count);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
  int (*renameat2)(int fromDir, const char* from, int toDir, const char* to, unsigned flags);
  int (*link)(const char* from, const char* to);
  int (*unlink)(const char* path);
  int (*unlinkat)(int dirFd, const char* path, int flags);
  int (*mkdir)(const char* path, mode_t mode);
  int (*rmdir)(const char* path);
  int (*stat)(const char* path, struct stat* st);
  int (*lstat)(const char* path, struct stat* st);
  int (*fstat)(int fd, struct stat* st);
  int (*fstatat)(int dirFd, const char* path, struct stat* st, int flags);
  int (*fchmod)(int fd, mode_t mode);
  off_t (*lseek)(int fd, off_t offset, int whence);
  int (*ftruncate)(int fd, off_t length);
  DIR* (*opendir)(const char* path);
  DIR* (*fdopendir)(int fd);
  // Null at the end of the folder (errno untouched) or on an error (errno set).
  struct dirent* (*readdir)(DIR* dir);
  int (*closedir)(DIR* dir);
  int (*flock)(int fd, int operation);
};

// The table in force (the system's unless replaced).
const TFileSystemCalls& FileSystem();
// The table that calls the operating system.
const TFileSystemCalls& SystemFileSystem();
// Puts a table in force and returns the one it replaces; nullptr restores the system's.
// The table must outlive its use. Not meant to be switched while other threads do I/O.
const TFileSystemCalls* SetFileSystem(const TFileSystemCalls* aCalls);

// Makes calls through the seam fail, for tests: while it lives, the Nth call counted
// (1-based; 0 never) fails with the chosen errno, and with aEveryAfter every call from
// the Nth on. Only calls that change or read data count when aChangesOnly (open, mkostemp,
// read, write, ftruncate, fsync, close, rename, renameat2, link, unlink, mkdir, rmdir,
// fchmod), so that existence checks (stat), seeks and folder listings do not shift the
// count; otherwise every call counts. A failing fdopendir leaves the handle open, as the
// system's does; a failing closedir frees the listing all the same.
// The failing call does nothing (a close closes the handle and then reports the failure,
// as the system's close does).
class TFileFaultInjector {
 public:
  explicit TFileFaultInjector(unsigned aFailAt, int aErrno, bool aEveryAfter = false, bool aChangesOnly = true);
  ~TFileFaultInjector();
  TFileFaultInjector(const TFileFaultInjector&) = delete;
  TFileFaultInjector& operator=(const TFileFaultInjector&) = delete;

  // How many counted calls went through so far.
  unsigned Calls() const;
  // How many calls were made to fail.
  unsigned Failures() const;

 private:
  const TFileSystemCalls* fPrevious;
};

// The calls of the table in force, as the file code makes them.
inline int FsOpen(const char* p, int f, mode_t m = 0) { return FileSystem().open(p, f, m); }
inline int FsOpenat(int d, const char* p, int f, mode_t m = 0) { return FileSystem().openat(d, p, f, m); }
inline int FsMkostemp(char* p, int f) { return FileSystem().mkostemp(p, f); }
inline ssize_t FsRead(int fd, void* b, size_t n) { return FileSystem().read(fd, b, n); }
inline ssize_t FsWrite(int fd, const void* b, size_t n) { return FileSystem().write(fd, b, n); }
inline int FsFsync(int fd) { return FileSystem().fsync(fd); }
inline int FsClose(int fd) { return FileSystem().close(fd); }
inline int FsRename(const char* a, const char* b) { return FileSystem().rename(a, b); }
inline int FsRenameat2(int da, const char* a, int db, const char* b, unsigned f) {
  return FileSystem().renameat2(da, a, db, b, f);
}
inline int FsLink(const char* a, const char* b) { return FileSystem().link(a, b); }
inline int FsUnlink(const char* p) { return FileSystem().unlink(p); }
inline int FsUnlinkat(int d, const char* p, int f) { return FileSystem().unlinkat(d, p, f); }
inline int FsMkdir(const char* p, mode_t m) { return FileSystem().mkdir(p, m); }
inline int FsRmdir(const char* p) { return FileSystem().rmdir(p); }
inline int FsStat(const char* p, struct stat* s) { return FileSystem().stat(p, s); }
inline int FsLstat(const char* p, struct stat* s) { return FileSystem().lstat(p, s); }
inline int FsFstat(int fd, struct stat* s) { return FileSystem().fstat(fd, s); }
inline int FsFstatat(int d, const char* p, struct stat* s, int f) { return FileSystem().fstatat(d, p, s, f); }
inline int FsFchmod(int fd, mode_t m) { return FileSystem().fchmod(fd, m); }
inline off_t FsLseek(int fd, off_t o, int w) { return FileSystem().lseek(fd, o, w); }
inline int FsFtruncate(int fd, off_t n) { return FileSystem().ftruncate(fd, n); }
inline DIR* FsOpendir(const char* p) { return FileSystem().opendir(p); }
inline DIR* FsFdopendir(int fd) { return FileSystem().fdopendir(fd); }
inline struct dirent* FsReaddir(DIR* d) { return FileSystem().readdir(d); }
inline int FsClosedir(DIR* d) { return FileSystem().closedir(d); }
inline int FsFlock(int fd, int op) { return FileSystem().flock(fd, op); }
// Closes a handle that was written through and reports a failure that may have lost
// data. An interrupted close has still closed the handle on Linux (repeating it could
// close another thread's new handle) and loses nothing, so it counts as done.
inline int FsCloseWritten(int fd) {
  const int r = FsClose(fd);
  return r != 0 && errno == EINTR ? 0 : r;
}
// Writes all of the bytes, going on after an interruption or a short write; false (errno
// set) when a write fails.
inline bool FsWriteAll(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = FsWrite(fd, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}
// Copies what is left of the handle in, from where it stands to its end, into out; false
// (errno set) when a read or a write fails.
inline bool FsCopyAll(int in, int out) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = FsRead(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0;
    if (!FsWriteAll(out, buffer, static_cast<size_t>(n))) return false;
  }
}
