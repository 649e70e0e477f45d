/*
 * Feeds a std::istream from a file descriptor: the constructor opens the file and attaches the
 * buffer, underflow refills it block by block, and the destructor closes the descriptor.
 */
#include "platform/FileInput.h"

#include "platform/FileSystem.h"
#include "platform/SysUtils.h"

#include <cerrno>
#include <fcntl.h>

namespace {

int OpenForReading(const String& FileName) {
  int fd;
  do {
    fd = FsOpen(StringToUtf8(FileName).c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

// A BlockSize of 0 becomes 1, since a read of zero bytes would look like the end of the file.
TFileInputStream::TFileInputStream(const String& FileName, size_t BlockSize)
    : std::istream(nullptr), fBuffer(OpenForReading(FileName), BlockSize ? BlockSize : 1) {
  const int err = errno;
  // Attaching the buffer also clears the stream state, so failbit has to be set after this.
  rdbuf(&fBuffer);
  if (fBuffer.Fd() < 0) {
    setstate(std::ios::failbit);
    errno = err;
  }
}

TFileInputStream::~TFileInputStream() {
  if (fBuffer.Fd() >= 0) FsClose(fBuffer.Fd());  // nothing was written: a failing close loses nothing
}

TFileInputStream::TBuffer::int_type TFileInputStream::TBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (fFd < 0 || fFailed) return traits_type::eof();
  ssize_t n;
  do {
    n = FsRead(fFd, fBlock.data(), fBlock.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    // Remembered so that later calls return the end without reading again.
    fFailed = true;
    return traits_type::eof();
  }
  if (n == 0) return traits_type::eof();
  setg(fBlock.data(), fBlock.data(), fBlock.data() + n);
  return traits_type::to_int_type(*gptr());
}
