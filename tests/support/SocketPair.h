// A connected pair of local stream sockets and length-prefixed frames over them, for
// tests that carry bytes from a "client" to a "server" end for real.
#pragma once

#include <cstddef>

#include "platform/runtime/Types.h"

namespace nx_test {

class TSocketPair {
 public:
  TSocketPair();
  ~TSocketPair();
  TSocketPair(const TSocketPair&) = delete;
  TSocketPair& operator=(const TSocketPair&) = delete;

  int Client() const { return fFds[0]; }
  int Server() const { return fFds[1]; }
  // Closes one end; reading at the other then sees the end of the stream.
  void CloseClient();
  void CloseServer();

 private:
  int fFds[2] = {-1, -1};
};

// Writes a 4-byte little-endian length, then the frame (EOSError on failure).
void SendFrame(int AFd, const TBytes& AFrame);
// Reads one frame; false when the stream ended before a frame began. A frame longer
// than AMaxSize, or one cut short, raises EOSError; the bytes are read as they come,
// never reserved for the announced length.
bool ReceiveFrame(int AFd, TBytes& AFrame, size_t AMaxSize = size_t(64) << 20);

}  // namespace nx_test
