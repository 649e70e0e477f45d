/*
 * Makes the socket pair and moves whole frames over it. Sending and receiving loop until the full
 * count has passed, because a stream socket may take or give fewer bytes than asked. Both loops go
 * on after a signal interrupts a call and turn other socket errors into exceptions.
 */
#include "tests/support/SocketPair.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/runtime/SysUtils.h"

namespace nx_test {

TSocketPair::TSocketPair() {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fFds) != 0) RaiseLastOSError();
}

TSocketPair::~TSocketPair() {
  CloseClient();
  CloseServer();
}

void TSocketPair::CloseClient() {
  if (fFds[0] >= 0) ::close(fFds[0]);
  // The -1 makes a second call, such as the destructor's, do nothing; closing the old number again
  // could hit a descriptor opened since.
  fFds[0] = -1;
}

void TSocketPair::CloseServer() {
  if (fFds[1] >= 0) ::close(fFds[1]);
  fFds[1] = -1;
}

namespace {

void WriteAll(int AFd, const Byte* AData, size_t ACount) {
  while (ACount > 0) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return, so the test gets an
    // exception instead of being ended by SIGPIPE.
    const ssize_t n = ::send(AFd, AData, ACount, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseLastOSError();
    }
    AData += n;
    ACount -= size_t(n);
  }
}

// The count of bytes read before the stream ended (ACount when it did not).
size_t ReadUpTo(int AFd, Byte* AData, size_t ACount) {
  size_t got = 0;
  while (got < ACount) {
    const ssize_t n = ::recv(AFd, AData + got, ACount - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseLastOSError();
    }
    if (n == 0) break;
    got += size_t(n);
  }
  return got;
}

}  // namespace

void SendFrame(int AFd, const TBytes& AFrame) {
  const uint32_t size = uint32_t(AFrame.size());
  // The lowest byte goes first: a size of 300 (0x12C) is sent as 2C 01 00 00.
  const Byte head[4] = {Byte(size), Byte(size >> 8), Byte(size >> 16), Byte(size >> 24)};
  WriteAll(AFd, head, sizeof head);
  WriteAll(AFd, AFrame.data(), AFrame.size());
}

bool ReceiveFrame(int AFd, TBytes& AFrame, size_t AMaxSize) {
  Byte head[4];
  const size_t got = ReadUpTo(AFd, head, sizeof head);
  if (got == 0) return false;
  if (got < sizeof head) RaiseLastOSError(EPROTO, u"a frame length cut short");
  const size_t size = size_t(head[0]) | size_t(head[1]) << 8 | size_t(head[2]) << 16 | size_t(head[3]) << 24;
  if (size > AMaxSize) RaiseLastOSError(EMSGSIZE, u"a frame longer than allowed");
  AFrame.clear();
  Byte chunk[4096];
  while (AFrame.size() < size) {
    // At most one chunk is asked for in a round: 10000 bytes come as 4096, 4096 and 1808.
    const size_t want = std::min(sizeof chunk, size - AFrame.size());
    const size_t n = ReadUpTo(AFd, chunk, want);
    AFrame.insert(AFrame.end(), chunk, chunk + n);
    if (n < want) RaiseLastOSError(EPROTO, u"a frame cut short");
  }
  return true;
}

}  // namespace nx_test
