/*
 * Feeds a standard input stream from a file descriptor through one buffer. A failed open is only
 * stored in fError, and reads then give end of file; a failed system read or reposition is stored
 * and thrown as EReadError.
 */
#include "platform/files/FileInBuf.h"

#include "platform/runtime/SysUtils.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Files.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// Size 0 becomes 1: a read of zero bytes returns 0, which underflow would take for end of file.
TFileInBuf::TFileInBuf(const std::string& aPath, size_t aBufferSize) : fBuffer(aBufferSize ? aBufferSize : 1) {
  do fFd = FsOpen(aPath.c_str(), O_RDONLY | O_CLOEXEC);
  while (fFd < 0 && errno == EINTR);
  if (fFd < 0) fError = errno;
  setg(fBuffer.data(), fBuffer.data(), fBuffer.data());
}

TFileInBuf::~TFileInBuf() {
  if (fFd >= 0) FsClose(fFd);
}

TFileInBuf::int_type TFileInBuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (fFd < 0) return traits_type::eof();
  ssize_t n;
  do n = FsRead(fFd, fBuffer.data(), fBuffer.size());
  while (n < 0 && errno == EINTR);
  if (n < 0) {
    fError = errno;
    setg(fBuffer.data(), fBuffer.data(), fBuffer.data());
    throw EReadError(SysErrorMessage(fError));
  }
  setg(fBuffer.data(), fBuffer.data(), fBuffer.data() + n);
  return n == 0 ? traits_type::eof() : traits_type::to_int_type(*gptr());
}

TFileInBuf::pos_type TFileInBuf::seekoff(off_type aOff, std::ios_base::seekdir aDir, std::ios_base::openmode aMode) {
  if (fFd < 0 || !(aMode & std::ios_base::in)) return pos_type(off_type(-1));
  // The file's position is past what the buffer holds and has not been read yet.
  off_t to = FsLseek(fFd, 0, SEEK_CUR);
  if (to >= 0) {
    // With the descriptor at 4096 and 96 bytes unread, the reader stands at 4000.
    const off_type here = off_type(to) - (egptr() - gptr());
    // A mere position query keeps the buffer and moves nothing.
    if (aDir == std::ios_base::cur && aOff == 0) return pos_type(here);
    if (aDir == std::ios_base::end) {
      to = FsLseek(fFd, off_t(aOff), SEEK_END);
    } else {
      const off_type target = (aDir == std::ios_base::cur ? here : 0) + aOff;
      if (target < 0) return pos_type(off_type(-1));
      to = FsLseek(fFd, off_t(target), SEEK_SET);
    }
  }
  // The buffered bytes belong to the old position; emptying the buffer makes the next read refill
  // from the descriptor's new offset.
  setg(fBuffer.data(), fBuffer.data(), fBuffer.data());
  if (to < 0) {
    fError = errno;
    throw EReadError(SysErrorMessage(fError));
  }
  return pos_type(off_type(to));
}

TFileInBuf::pos_type TFileInBuf::seekpos(pos_type aPos, std::ios_base::openmode aMode) {
  return seekoff(off_type(aPos), std::ios_base::beg, aMode);
}
