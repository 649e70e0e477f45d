/*
 * Keeps two tables of file-system calls and an atomic pointer to the one in force, which the
 * inline wrappers fetch through FileSystem() at the time of the call. One table passes calls
 * straight to the operating system; the other first asks Fails() whether this call is to be
 * refused and otherwise hands it to the first. An injector fills the shared fault state, switches
 * the pointer to the second table and puts the previous one back when it is destroyed. Its
 * counters live in that shared state, so injectors must not overlap.
 */
#include "platform/files/FileSystem.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The entries are matched to the fields of TFileSystemCalls by position alone. Several fields
// share a signature (unlink and rmdir, for one), so a swapped pair would still compile; keep both
// tables in the order of the struct.
const TFileSystemCalls kSystem = {
    [](const char* p, int f, mode_t m) { return ::open(p, f, m); },
    [](int d, const char* p, int f, mode_t m) { return ::openat(d, p, f, m); },
    [](char* p, int f) { return ::mkostemp(p, f); },
    [](int fd, void* b, size_t n) { return ::read(fd, b, n); },
    [](int fd, const void* b, size_t n) { return ::write(fd, b, n); },
    [](int fd) { return ::fsync(fd); },
    [](int fd) { return ::close(fd); },
    [](const char* a, const char* b) { return ::rename(a, b); },
    [](int da, const char* a, int db, const char* b, unsigned f) { return ::renameat2(da, a, db, b, f); },
    [](const char* a, const char* b) { return ::link(a, b); },
    [](const char* p) { return ::unlink(p); },
    [](int d, const char* p, int f) { return ::unlinkat(d, p, f); },
    [](const char* p, mode_t m) { return ::mkdir(p, m); },
    [](const char* p) { return ::rmdir(p); },
    [](const char* p, struct stat* s) { return ::stat(p, s); },
    [](const char* p, struct stat* s) { return ::lstat(p, s); },
    [](int fd, struct stat* s) { return ::fstat(fd, s); },
    [](int d, const char* p, struct stat* s, int f) { return ::fstatat(d, p, s, f); },
    [](int fd, mode_t m) { return ::fchmod(fd, m); },
    [](int fd, off_t o, int w) { return ::lseek(fd, o, w); },
    [](int fd, off_t n) { return ::ftruncate(fd, n); },
    [](const char* p) { return ::opendir(p); },
    [](int fd) { return ::fdopendir(fd); },
    [](DIR* d) { return ::readdir(d); },
    [](DIR* d) { return ::closedir(d); },
    [](int fd, int op) { return ::flock(fd, op); },
};

// Never null: it starts at the system's table, and SetFileSystem turns nullptr into that table.
std::atomic<const TFileSystemCalls*> gCalls{&kSystem};

// The state of the one injector in force.
struct TFault {
  // Counted from 1; 0 lets the calls through but still counts them.
  unsigned failAt = 0;
  int error = 0;
  bool everyAfter = false;
  bool changesOnly = true;
  unsigned calls = 0;
  unsigned failures = 0;
};
TFault gFault;

// Counts a call and tells whether it is to fail (errno set then).
bool Fails(bool aChanges) {
  // Leaves before counting, so a stat between two writes does not move the number of the second
  // write.
  if (gFault.changesOnly && !aChanges) return false;
  const unsigned n = ++gFault.calls;
  // With failAt 3 calls 1 and 2 pass and call 3 fails; call 4 passes again unless everyAfter is
  // set, when it fails too.
  if (gFault.failAt == 0 || n < gFault.failAt || (n > gFault.failAt && !gFault.everyAfter)) return false;
  ++gFault.failures;
  errno = gFault.error;
  return true;
}

// Passes on to kSystem directly and not through FileSystem(), which would lead back here while
// this table is in force. The argument of Fails() sorts the call: true for those that count even
// with changesOnly, openat and unlinkat among them.
const TFileSystemCalls kFaulty = {
    [](const char* p, int f, mode_t m) { return Fails(true) ? -1 : kSystem.open(p, f, m); },
    [](int d, const char* p, int f, mode_t m) { return Fails(true) ? -1 : kSystem.openat(d, p, f, m); },
    [](char* p, int f) { return Fails(true) ? -1 : kSystem.mkostemp(p, f); },
    [](int fd, void* b, size_t n) { return Fails(true) ? ssize_t(-1) : kSystem.read(fd, b, n); },
    [](int fd, const void* b, size_t n) { return Fails(true) ? ssize_t(-1) : kSystem.write(fd, b, n); },
    [](int fd) { return Fails(true) ? -1 : kSystem.fsync(fd); },
    [](int fd) {
      if (!Fails(true)) return kSystem.close(fd);
      // The real close may overwrite errno, so the injected error is kept across it.
      const int err = errno;
      kSystem.close(fd);  // the system's close frees the handle even when it reports a failure
      errno = err;
      return -1;
    },
    [](const char* a, const char* b) { return Fails(true) ? -1 : kSystem.rename(a, b); },
    [](int da, const char* a, int db, const char* b, unsigned f) {
      return Fails(true) ? -1 : kSystem.renameat2(da, a, db, b, f);
    },
    [](const char* a, const char* b) { return Fails(true) ? -1 : kSystem.link(a, b); },
    [](const char* p) { return Fails(true) ? -1 : kSystem.unlink(p); },
    [](int d, const char* p, int f) { return Fails(true) ? -1 : kSystem.unlinkat(d, p, f); },
    [](const char* p, mode_t m) { return Fails(true) ? -1 : kSystem.mkdir(p, m); },
    [](const char* p) { return Fails(true) ? -1 : kSystem.rmdir(p); },
    [](const char* p, struct stat* s) { return Fails(false) ? -1 : kSystem.stat(p, s); },
    [](const char* p, struct stat* s) { return Fails(false) ? -1 : kSystem.lstat(p, s); },
    [](int fd, struct stat* s) { return Fails(false) ? -1 : kSystem.fstat(fd, s); },
    [](int d, const char* p, struct stat* s, int f) { return Fails(false) ? -1 : kSystem.fstatat(d, p, s, f); },
    [](int fd, mode_t m) { return Fails(true) ? -1 : kSystem.fchmod(fd, m); },
    [](int fd, off_t o, int w) { return Fails(false) ? off_t(-1) : kSystem.lseek(fd, o, w); },
    [](int fd, off_t n) { return Fails(true) ? -1 : kSystem.ftruncate(fd, n); },
    [](const char* p) { return Fails(false) ? nullptr : kSystem.opendir(p); },
    [](int fd) { return Fails(false) ? nullptr : kSystem.fdopendir(fd); },
    [](DIR* d) { return Fails(false) ? nullptr : kSystem.readdir(d); },
    [](DIR* d) {
      if (!Fails(false)) return kSystem.closedir(d);
      const int err = errno;
      // The listing is freed although a failure is reported, so a test of this failure leaks no
      // handle.
      kSystem.closedir(d);
      errno = err;
      return -1;
    },
    [](int fd, int op) { return Fails(false) ? -1 : kSystem.flock(fd, op); },
};

}  // namespace

// The acquire load pairs with the exchange in SetFileSystem, so a thread that sees a new table
// pointer also sees the contents written before it was set.
const TFileSystemCalls& FileSystem() { return *gCalls.load(std::memory_order_acquire); }

const TFileSystemCalls& SystemFileSystem() { return kSystem; }

const TFileSystemCalls* SetFileSystem(const TFileSystemCalls* aCalls) {
  return gCalls.exchange(aCalls ? aCalls : &kSystem, std::memory_order_acq_rel);
}

TFileFaultInjector::TFileFaultInjector(unsigned aFailAt, int aErrno, bool aEveryAfter, bool aChangesOnly) {
  // The fault state is filled before the table is switched, so the first call through kFaulty
  // already meets the new settings and counters at zero.
  gFault = TFault{aFailAt, aErrno, aEveryAfter, aChangesOnly, 0, 0};
  fPrevious = SetFileSystem(&kFaulty);
}

TFileFaultInjector::~TFileFaultInjector() {
  // The table goes first; resetting the state while kFaulty was still in force would let calls be
  // counted in a cleared state.
  SetFileSystem(fPrevious);
  gFault = TFault{};
}

unsigned TFileFaultInjector::Calls() const { return gFault.calls; }

unsigned TFileFaultInjector::Failures() const { return gFault.failures; }
